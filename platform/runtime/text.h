#pragma once
// Fixed-width texts and the string functions of the program.
//
// Every text variable and record field has a fixed width, is padded on the right with blanks and
// holds one byte per character in the file's character set (Windows-1252, see charset.h).
// Assignment cuts or pads; comparison ignores trailing blanks and orders by character code.

#include <algorithm>
#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace rt {

// Compares two texts ignoring trailing blanks, byte by byte as unsigned character codes.
std::strong_ordering compareText(std::string_view a, std::string_view b);

// Length without trailing blanks.
std::size_t len(std::string_view s);

// A text as numbers that, compared one after another, order like compareText: its bytes
// without trailing blanks, zeros up to the width, then that length in two bytes, read as
// big-endian words. `words` has room for (width + 2 + 7) / 8 of them.
template <std::size_t N>
void orderWords(std::string_view text, std::uint64_t* words) {
    static_assert(N < 65536);
    constexpr std::size_t kWords = (N + 2 + 7) / 8;
    unsigned char bytes[kWords * 8] = {};
    const std::size_t n = std::min(len(text), N);
    if (n > 0) std::memcpy(bytes, text.data(), n);
    bytes[kWords * 8 - 2] = static_cast<unsigned char>(n >> 8);
    bytes[kWords * 8 - 1] = static_cast<unsigned char>(n);
    for (std::size_t w = 0; w < kWords; ++w) {
        std::uint64_t word = 0;
        for (std::size_t k = 0; k < 8; ++k) word = (word << 8) | bytes[w * 8 + k];
        words[w] = word;
    }
}

// Trailing blanks removed.
std::string_view clip(std::string_view s);
// Leading blanks removed (the rest is kept, trailing blanks included).
std::string_view left(std::string_view s);
// Upper and lower case of the file's character set (accented letters included).
std::string upper(std::string_view s);
std::string lower(std::string_view s);
// Windows-1252 letters: a-z, the Latin-1 range (except the multiplication and division signs and
// the sharp s, which has no capital) and the four letters of the 0x80 block.
constexpr std::array<char, 256> upperCaseTable() {
    std::array<char, 256> map{};
    for (int c = 0; c < 256; ++c) {
        int u = c;
        if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7)) u = c - 32;
        if (c == 0x9A) u = 0x8A;  // s caron
        if (c == 0x9C) u = 0x8C;  // oe
        if (c == 0x9E) u = 0x8E;  // z caron
        if (c == 0xFF) u = 0x9F;  // y diaeresis
        map[static_cast<std::size_t>(c)] = static_cast<char>(static_cast<unsigned char>(u));
    }
    return map;
}
inline constexpr std::array<char, 256> kUpperCase = upperCaseTable();
inline char upper(char c) {
    return kUpperCase[static_cast<unsigned char>(c)];
}
char lower(char c);
// Where `needle` first occurs in `haystack` when the haystack's letters are taken in upper case,
// as if haystack were upper-cased whole and then searched; std::string_view::npos if nowhere.
// `needle` is expected in upper case already (a lower-case letter in it matches nothing).
// Both cases of the needle's first letter are looked for with memchr, the rest compared
// through the upper-case table, so nothing is copied.
std::size_t findIgnoringCase(std::string_view haystack, std::string_view needle);
// Characters start..start+length-1, counted from 1; the part outside s is left out.
std::string_view sub(std::string_view s, std::size_t start, std::size_t length);
// First position (from 1) at or after start where needle occurs in s; 0 if none or needle is empty.
std::size_t instring(std::string_view needle, std::string_view s, std::size_t start = 1);
// Whether the text is empty or all blanks.
bool isBlank(std::string_view s);

template <std::size_t N>
class Text {
public:
    static_assert(N > 0);
    static constexpr std::size_t width = N;

    Text() { std::memset(bytes_, ' ', N); }
    Text(std::string_view s) { assign(s); }  // NOLINT: a text converts like the language's strings
    Text(const char* s) { assign(s); }       // NOLINT
    Text(const std::string& s) { assign(s); }  // NOLINT
    template <std::size_t M>
    Text(const Text<M>& other) {  // NOLINT
        assign(other.view());
    }

    Text(const Text&) = default;
    Text& operator=(const Text&) = default;
    Text& operator=(std::string_view s) {
        assign(s);
        return *this;
    }
    Text& operator=(const char* s) {
        assign(s);
        return *this;
    }
    Text& operator=(const std::string& s) {
        assign(s);
        return *this;
    }
    template <std::size_t M>
    Text& operator=(const Text<M>& other) {
        assign(other.view());
        return *this;
    }

    // Cuts s to N characters or pads it with blanks.
    void assign(std::string_view s) {
        const std::size_t n = s.size() < N ? s.size() : N;
        if (n > 0) std::memcpy(bytes_, s.data(), n);  // an empty view may have no data at all
        std::memset(bytes_ + n, ' ', N - n);
    }
    void clear() { std::memset(bytes_, ' ', N); }

    std::string_view view() const { return {bytes_, N}; }  // the full width
    std::string_view clipped() const { return clip(view()); }
    std::string str() const { return std::string(clipped()); }
    bool blank() const { return isBlank(view()); }

    char* data() { return bytes_; }
    const char* data() const { return bytes_; }
    char& operator[](std::size_t i) { return bytes_[i]; }
    char operator[](std::size_t i) const { return bytes_[i]; }

private:
    char bytes_[N];
};

template <std::size_t N, std::size_t M>
bool operator==(const Text<N>& a, const Text<M>& b) {
    // Texts of one width are padded alike, so their bytes decide.
    if constexpr (N == M)
        return std::memcmp(a.data(), b.data(), N) == 0;
    else
        return compareText(a.view(), b.view()) == 0;
}
template <std::size_t N>
bool operator==(const Text<N>& a, std::string_view b) {
    return compareText(a.view(), b) == 0;
}
template <std::size_t N, std::size_t M>
std::strong_ordering operator<=>(const Text<N>& a, const Text<M>& b) {
    return compareText(a.view(), b.view());
}
template <std::size_t N>
std::strong_ordering operator<=>(const Text<N>& a, std::string_view b) {
    return compareText(a.view(), b);
}

}  // namespace rt
