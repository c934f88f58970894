#include "platform/runtime/text.h"

#include <algorithm>

namespace rt {

std::strong_ordering compareText(std::string_view a, std::string_view b) {
    a = clip(a);
    b = clip(b);
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto x = static_cast<unsigned char>(a[i]);
        const auto y = static_cast<unsigned char>(b[i]);
        if (x != y) return x <=> y;
    }
    return a.size() <=> b.size();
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

// Windows-1252 letters: a-z, the Latin-1 range (except the multiplication and division signs and
// the sharp s, which has no capital) and the four letters of the 0x80 block.
char upper(char c) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 'a' && u <= 'z') return static_cast<char>(u - 32);
    if (u >= 0xE0 && u <= 0xFE && u != 0xF7) return static_cast<char>(u - 32);
    switch (u) {
        case 0x9A:
            return static_cast<char>(0x8A);  // s caron
        case 0x9C:
            return static_cast<char>(0x8C);  // oe
        case 0x9E:
            return static_cast<char>(0x8E);  // z caron
        case 0xFF:
            return static_cast<char>(0x9F);  // y diaeresis
        default:
            return c;
    }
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
