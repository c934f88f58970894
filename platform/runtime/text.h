#pragma once
// Fixed-width texts and the string functions of the program.
//
// The program's texts are UTF-8. Every text variable and record field holds up to a fixed number
// of characters (code points), N, in room for four bytes a character, and is padded on the right
// with blanks to its whole room, so that records copy and compare as blocks: two texts of one
// width holding the same characters hold the same bytes. Assignment cuts at N characters, never
// inside one, or pads; comparison ignores trailing blanks.
//
// Which functions count bytes and which characters: clip, left, len and isBlank work on bytes
// (a blank is one byte and never part of another character); sub, instring, and a Text's width
// count characters, as a person counts them; upper and lower change letters character by
// character. The single-byte upper(char), kUpperCase and findIgnoringCase work on the bytes of a
// stored record of the first version (Windows-1252).

#include <algorithm>
#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/runtime/charset.h"

namespace rt {

// Compares two texts ignoring trailing blanks, byte by byte as unsigned character codes: for
// UTF-8, the order of their code points.
std::strong_ordering compareText(std::string_view a, std::string_view b);

// Compares two texts in the order the program lists them: ignoring trailing blanks, character by
// character by its Windows-1252 code, the order a class file of the first version keeps its keys
// in (so "Šimek" comes before "Émile" there, as U+0160 does not before U+00E9); a character that
// code has none for comes after all that it has, by code point. Equal exactly when compareText
// says equal. The queues keep their rows in this order.
std::strong_ordering compareListed(std::string_view a, std::string_view b);

// Length in bytes without trailing blanks.
std::size_t len(std::string_view s);

// The code the letter bar files a text under: the listed code of the upper case of its first
// character; 0 for an empty text.
std::uint32_t firstLetterCode(std::string_view s);

// How many bytes at the start of s are ASCII (below 0x80), looked at eight at a time.
std::size_t asciiPrefix(std::string_view s);

// A text as numbers that, compared one after another, order like compareListed for a text of
// at most N characters that Windows-1252 can hold: its characters' codes without trailing blanks,
// zeros up to the width, then their count in two bytes, read as big-endian words. `words` has
// room for (N + 2 + 7) / 8 of them. Returns false when a character has no such code: it is then
// written as 0xFF, so the words still order such texts at or after the others, and equal words
// need compareListed to tell them apart.
template <std::size_t N>
bool orderWords(std::string_view text, std::uint64_t* words) {
    static_assert(N < 65536);
    constexpr std::size_t kWords = (N + 2 + 7) / 8;
    unsigned char bytes[kWords * 8] = {};
    // Read from the front, N characters at most: a text's room past them is blank, and its
    // trailing blanks are dropped as they are met.
    std::size_t n = 0, kept = 0;
    bool exact = true;
    // Most keys are ASCII: then their first N bytes are their N characters.
    const std::size_t ascii = std::min(text.size(), N);
    n = asciiPrefix(text.substr(0, ascii));
    if (n == ascii) {
        std::memcpy(bytes, text.data(), n);
        kept = n;
        while (kept > 0 && bytes[kept - 1] == ' ') bytes[--kept] = 0;
        n = N;  // nothing more to read
    } else {
        n = 0;
    }
    for (std::size_t i = 0; i < text.size() && n < N;) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b < 0x80) {
            bytes[n++] = b;
            ++i;
        } else {
            const std::uint32_t code = listedCode(nextCharacter(text, i));
            exact = exact && code < 0x100;
            bytes[n++] = static_cast<unsigned char>(code < 0x100 ? code : 0xFF);
        }
        if (bytes[n - 1] != ' ') kept = n;
    }
    for (std::size_t k = kept; k < n; ++k) bytes[k] = 0;
    bytes[kWords * 8 - 2] = static_cast<unsigned char>(kept >> 8);
    bytes[kWords * 8 - 1] = static_cast<unsigned char>(kept);
    for (std::size_t w = 0; w < kWords; ++w) {
        std::uint64_t word = 0;
        for (std::size_t k = 0; k < 8; ++k) word = (word << 8) | bytes[w * 8 + k];
        words[w] = word;
    }
    return exact;
}

// Trailing blanks removed.
std::string_view clip(std::string_view s);
// Leading blanks removed (the rest is kept, trailing blanks included).
std::string_view left(std::string_view s);
// Upper and lower case, character by character, of the letters Windows-1252 holds (accented
// letters included); every other character is left as it is.
std::string upper(std::string_view s);
std::string lower(std::string_view s);
// The same for one Windows-1252 byte. Windows-1252 letters: a-z, the Latin-1 range (except the
// multiplication and division signs and the sharp s, which has no capital) and the four letters of
// the 0x80 block.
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
// Windows-1252 bytes (a stored record's) in upper case, byte by byte.
std::string upperBytes(std::string_view windows1252);
// Where `needle` first occurs in `haystack`, both Windows-1252 bytes (a stored record of the first
// version), when the haystack's letters are taken in upper case,
// as if haystack were upper-cased whole and then searched; std::string_view::npos if nowhere.
// `needle` is expected in upper case already (a lower-case letter in it matches nothing).
// Both cases of the needle's first letter are looked for with memchr, the rest compared
// through the upper-case table, so nothing is copied.
std::size_t findIgnoringCase(std::string_view haystack, std::string_view needle);
// Characters start..start+length-1, counted from 1; the part outside s is left out.
std::string_view sub(std::string_view s, std::size_t start, std::size_t length);
// First position (from 1, in characters) at or after character `start` where needle occurs in s;
// 0 if none or needle is empty.
std::size_t instring(std::string_view needle, std::string_view s, std::size_t start = 1);
// Whether the text is empty or all blanks.
bool isBlank(std::string_view s);

// Writes s into `room` bytes at `to`: at most `characters` characters of it and no more bytes
// than the room has, cut before a character, never inside one, then blanks up to the end of the
// room. What a Text's assignment and a control's write into its variable do. A byte that begins
// no well-formed character counts as a character of its own.
void assignText(char* to, std::size_t room, std::size_t characters, std::string_view s);

template <std::size_t N>
class Text {
public:
    static_assert(N > 0);
    static constexpr std::size_t width = N;         // characters
    static constexpr std::size_t capacity = 4 * N;  // bytes

    Text() { std::memset(bytes_, ' ', capacity); }
    Text(std::string_view s) { assign(s); }  // NOLINT: a text converts like the language's strings
    Text(const char* s) { assign(s); }       // NOLINT
    Text(const std::string& s) { assign(s); }  // NOLINT
    template <std::size_t M>
    Text(const Text<M>& other) {  // NOLINT
        assignFrom(other);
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
        assignFrom(other);
        return *this;
    }

    // Cuts s to N characters or pads it with blanks.
    void assign(std::string_view s) { assignText(bytes_, capacity, N, s); }
    void clear() { std::memset(bytes_, ' ', capacity); }

    // The text as wide as its width: its characters, then blanks up to N characters (a part of
    // its room, which is padded with blanks).
    std::string_view view() const {
        const std::string_view kept = clip(room());
        return {bytes_, kept.size() + (N - std::min(N, characterCount(kept)))};
    }
    std::string_view room() const { return {bytes_, capacity}; }  // every byte of it
    std::string_view clipped() const { return clip(room()); }
    std::string str() const { return std::string(clipped()); }
    bool blank() const { return isBlank(room()); }

    char* data() { return bytes_; }
    const char* data() const { return bytes_; }
    char& operator[](std::size_t i) { return bytes_[i]; }
    char operator[](std::size_t i) const { return bytes_[i]; }

private:
    // Of another text only as many bytes as this one has room for can matter, and its padding
    // is blanks as this one's is: copied without clipping it first.
    template <std::size_t M>
    void assignFrom(const Text<M>& other) {
        assign(other.room().substr(0, std::min(Text<M>::capacity, capacity)));
    }

    char bytes_[capacity];
};

template <std::size_t N, std::size_t M>
bool operator==(const Text<N>& a, const Text<M>& b) {
    // Texts of one width are padded alike, so their bytes decide.
    if constexpr (N == M)
        return std::memcmp(a.data(), b.data(), Text<N>::capacity) == 0;
    else
        return compareText(a.room(), b.room()) == 0;
}
template <std::size_t N>
bool operator==(const Text<N>& a, std::string_view b) {
    return compareText(a.room(), b) == 0;
}
template <std::size_t N, std::size_t M>
std::strong_ordering operator<=>(const Text<N>& a, const Text<M>& b) {
    return compareText(a.room(), b.room());
}
template <std::size_t N>
std::strong_ordering operator<=>(const Text<N>& a, std::string_view b) {
    return compareText(a.room(), b);
}

}  // namespace rt
