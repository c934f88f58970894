#include "platform/runtime/text.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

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
    // Fixed-width fields are mostly padding: eight blanks at a time from the end, then bytes.
    constexpr std::uint64_t kEightBlanks = 0x2020202020202020ULL;
    std::size_t n = s.size();
    while (n >= 8) {
        std::uint64_t word;
        std::memcpy(&word, s.data() + n - 8, 8);
        if (word != kEightBlanks) break;
        n -= 8;
    }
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

namespace {

// For each upper-case letter, the one small letter that turns into it; the byte itself for the
// rest.
constexpr std::array<unsigned char, 256> otherCaseTable() {
    std::array<unsigned char, 256> other{};
    for (int c = 0; c < 256; ++c)
        other[static_cast<std::size_t>(c)] = static_cast<unsigned char>(c);
    for (int c = 0; c < 256; ++c) {
        const auto u = static_cast<unsigned char>(kUpperCase[static_cast<std::size_t>(c)]);
        if (u != c) other[u] = static_cast<unsigned char>(c);
    }
    return other;
}
constexpr std::array<unsigned char, 256> kOtherCase = otherCaseTable();

}  // namespace

std::size_t findIgnoringCase(std::string_view haystack, std::string_view needle) {
    if (needle.empty()) return 0;
    if (needle.size() > haystack.size()) return std::string_view::npos;
    const char* const begin = haystack.data();
    const char* const last = begin + (haystack.size() - needle.size());  // last possible start
    const auto first = static_cast<unsigned char>(needle[0]);
    const unsigned char firstOther = kOtherCase[first];
    // A byte matches the needle's first byte when its upper case is that byte: the byte itself
    // or its small letter; a byte whose upper case differs from itself (a small letter in the
    // needle) matches nothing.
    if (static_cast<unsigned char>(kUpperCase[first]) != first) return std::string_view::npos;
    const auto span = static_cast<std::size_t>(last - begin) + 1;
    const char* a = static_cast<const char*>(std::memchr(begin, first, span));
    const char* b = firstOther == first
                        ? nullptr
                        : static_cast<const char*>(std::memchr(begin, firstOther, span));
    while (a || b) {
        const char* at = !b || (a && a < b) ? a : b;
        std::size_t k = 1;
        while (k < needle.size() && kUpperCase[static_cast<unsigned char>(at[k])] == needle[k]) ++k;
        if (k == needle.size()) return static_cast<std::size_t>(at - begin);
        const auto rest = static_cast<std::size_t>(last - at);
        if (at == a)
            a = rest == 0 ? nullptr : static_cast<const char*>(std::memchr(at + 1, first, rest));
        else
            b = rest == 0 ? nullptr
                          : static_cast<const char*>(std::memchr(at + 1, firstOther, rest));
    }
    return std::string_view::npos;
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
