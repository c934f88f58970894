#include "platform/runtime/text.h"

#include <algorithm>

namespace rt {

std::strong_ordering compareText(std::string_view a, std::string_view b) {
    // Compared up to the first difference; only a difference that meets a run of trailing blanks
    // needs a look at the rest, so keys are not clipped first.
    const std::size_t n = std::min(a.size(), b.size());
    std::size_t i = 0;
    while (i < n && a[i] == b[i]) ++i;
    if (i < n) {
        const auto x = static_cast<unsigned char>(a[i]);
        const auto y = static_cast<unsigned char>(b[i]);
        if (x == ' ' && isBlank(a.substr(i))) return std::strong_ordering::less;
        if (y == ' ' && isBlank(b.substr(i))) return std::strong_ordering::greater;
        return x <=> y;
    }
    if (a.size() > n)
        return isBlank(a.substr(n)) ? std::strong_ordering::equal : std::strong_ordering::greater;
    if (b.size() > n)
        return isBlank(b.substr(n)) ? std::strong_ordering::equal : std::strong_ordering::less;
    return std::strong_ordering::equal;
}

std::string_view clip(std::string_view s) {
    std::size_t n = s.size();
    while (n > 0 && s[n - 1] == ' ') --n;
    return s.substr(0, n);
}

std::string_view left(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    return s.substr(i);
}

char lower(char c) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 'A' && u <= 'Z') return static_cast<char>(u + 32);
    if (u >= 0xC0 && u <= 0xDE && u != 0xD7) return static_cast<char>(u + 32);
    switch (u) {
        case 0x8A:
            return static_cast<char>(0x9A);
        case 0x8C:
            return static_cast<char>(0x9C);
        case 0x8E:
            return static_cast<char>(0x9E);
        case 0x9F:
            return static_cast<char>(0xFF);
        default:
            return c;
    }
}

std::string upper(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = upper(c);
    return out;
}

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = lower(c);
    return out;
}

std::string_view sub(std::string_view s, std::size_t start, std::size_t length) {
    if (start == 0 || start > s.size()) return {};
    return s.substr(start - 1, length);
}

std::size_t instring(std::string_view needle, std::string_view s, std::size_t start) {
    if (needle.empty() || start == 0 || start > s.size()) return 0;
    const std::size_t at = s.find(needle, start - 1);
    return at == std::string_view::npos ? 0 : at + 1;
}

std::size_t len(std::string_view s) {
    return clip(s).size();
}

bool isBlank(std::string_view s) {
    return clip(s).empty();
}

}  // namespace rt
