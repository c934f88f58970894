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

namespace {

bool continuation(char b) {
    return (static_cast<unsigned char>(b) & 0xC0) == 0x80;
}

// Where the character that holds byte i begins.
std::size_t characterStart(std::string_view s, std::size_t i) {
    std::size_t back = 0;
    while (i > 0 && back < 3 && continuation(s[i])) --i, ++back;
    return i;
}

// The byte offset of character `n` (from 0), or s.size() when s has fewer characters.
std::size_t offsetOf(std::string_view s, std::size_t n) {
    std::size_t i = 0;
    for (; i < s.size() && n > 0; --n) nextCharacter(s, i);
    return i;
}

}  // namespace

std::size_t asciiPrefix(std::string_view s) {
    constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
    std::size_t i = 0;
    for (; i + 8 <= s.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, s.data() + i, 8);
        if (word & kHighBits) break;
    }
    while (i < s.size() && static_cast<unsigned char>(s[i]) < 0x80) ++i;
    return i;
}

std::strong_ordering compareListed(std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    std::size_t i = 0;
    while (i < n && a[i] == b[i]) ++i;
    if (i < n) {
        const auto x = static_cast<unsigned char>(a[i]);
        const auto y = static_cast<unsigned char>(b[i]);
        if (x == ' ' && isBlank(a.substr(i))) return std::strong_ordering::less;
        if (y == ' ' && isBlank(b.substr(i))) return std::strong_ordering::greater;
        // Both ASCII: the bytes are the codes. Otherwise the two characters that differ, which
        // begin at the same place, since everything before them is the same.
        if (x < 0x80 && y < 0x80) return x <=> y;
        std::size_t from = characterStart(a, i);
        std::size_t to = from;
        const std::uint32_t p = listedCode(nextCharacter(a, from));
        const std::uint32_t q = listedCode(nextCharacter(b, to));
        if (p != q) return p <=> q;
        return x <=> y;  // two malformed sequences: by their bytes
    }
    return compareText(a.substr(n), b.substr(n));
}

std::uint32_t firstLetterCode(std::string_view s) {
    if (s.empty()) return 0;
    std::size_t i = 0;
    const std::string first = upper(s.substr(0, std::min<std::size_t>(s.size(), 4)));
    return listedCode(nextCharacter(first, i));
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

namespace {

// Each character mapped through `map`, a case of Windows-1252's letters; a character that code
// has no byte for is kept as it is, and so is a malformed sequence, byte for byte.
std::string changeCase(std::string_view s, char (*map)(char)) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        if (b < 0x80) {
            out += map(s[i++]);
            continue;
        }
        const std::size_t from = i;
        const char32_t c = nextCharacter(s, i);
        const std::uint32_t code = listedCode(c);
        if (code >= 0x100 || c == 0xFFFD) {
            out.append(s.substr(from, i - from));
            continue;
        }
        std::string byte(1, map(static_cast<char>(code)));
        appendUtf8(byte, out);
    }
    return out;
}

}  // namespace

std::string upperBytes(std::string_view windows1252) {
    std::string out(windows1252);
    for (char& c : out) c = upper(c);
    return out;
}

std::string upper(std::string_view s) {
    return changeCase(s, [](char c) { return upper(c); });
}

std::string lower(std::string_view s) {
    return changeCase(s, [](char c) { return lower(c); });
}

std::string_view sub(std::string_view s, std::size_t start, std::size_t length) {
    if (start == 0) return {};
    const std::size_t from = offsetOf(s, start - 1);
    if (from >= s.size()) return {};
    const std::string_view rest = s.substr(from);
    return rest.substr(0, offsetOf(rest, length));
}

std::size_t instring(std::string_view needle, std::string_view s, std::size_t start) {
    if (needle.empty() || start == 0) return 0;
    const std::size_t from = offsetOf(s, start - 1);
    if (from >= s.size()) return 0;
    // A match begins a character: the needle's first byte is never a continuation byte of a
    // well-formed needle, so the place found is where a character of s begins.
    const std::size_t at = s.find(needle, from);
    return at == std::string_view::npos ? 0 : characterCount(s.substr(0, at)) + 1;
}

std::size_t len(std::string_view s) {
    return clip(s).size();
}

bool isBlank(std::string_view s) {
    // From the front: a text that is not blank says so at once, whatever room it has.
    constexpr std::uint64_t kEightBlanks = 0x2020202020202020ULL;
    std::size_t i = 0;
    for (; i + 8 <= s.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, s.data() + i, 8);
        if (word != kEightBlanks) return false;
    }
    for (; i < s.size(); ++i)
        if (s[i] != ' ') return false;
    return true;
}

void assignText(char* to, std::size_t room, std::size_t characters, std::string_view s) {
    // Most texts are ASCII: a byte a character, up to the first that is not.
    std::size_t n = std::min({s.size(), characters, room});
    const std::size_t k = asciiPrefix(s.substr(0, n));
    if (k < n) {
        std::size_t count = k;
        n = k;
        while (n < s.size() && count < characters) {
            std::size_t next = n;
            nextCharacter(s, next);
            if (next > room) break;
            n = next;
            ++count;
        }
    }
    if (n > 0) std::memcpy(to, s.data(), n);  // an empty view may have no data at all
    std::memset(to + n, ' ', room - n);
}

}  // namespace rt
