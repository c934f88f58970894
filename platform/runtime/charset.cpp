#include "platform/runtime/charset.h"

#include <array>
#include <cctype>
#include <cstddef>
#include <utility>

namespace rt {
namespace {

// The characters of the bytes 0x80..0x9F. The five bytes the character set leaves unassigned
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) stand for the C1 controls of the same value, so that any byte
// read from a file converts to Unicode and back unchanged.
constexpr std::array<char32_t, 32> kHighBlock{{
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 0x80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 0x88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 0x90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 0x98
}};

constexpr char32_t kReplacement = 0xFFFD;

char32_t toCodePoint(unsigned char byte) {
    if (byte >= 0x80 && byte <= 0x9F) return kHighBlock[byte - 0x80];
    return byte;
}

// The byte of a code point, or -1 when the character set has none.
int toByte(char32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<int>(c);
    for (std::size_t i = 0; i < kHighBlock.size(); ++i)
        if (kHighBlock[i] == c) return static_cast<int>(0x80 + i);
    return -1;
}

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

char32_t nextCharacter(std::string_view s, std::size_t& i) {
    const auto b0 = static_cast<unsigned char>(s[i++]);
    if (b0 < 0x80) return b0;
    int extra;
    char32_t c;
    char32_t min;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        extra = 1, c = b0 & 0x1F, min = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        extra = 2, c = b0 & 0x0F, min = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        extra = 3, c = b0 & 0x07, min = 0x10000;
    } else {
        return kReplacement;
    }
    for (int k = 0; k < extra; ++k) {
        if (i >= s.size()) return kReplacement;
        const auto b = static_cast<unsigned char>(s[i]);
        if ((b & 0xC0) != 0x80) return kReplacement;
        const char32_t next = (c << 6) | (b & 0x3F);
        // Overlong forms, surrogates and values past U+10FFFF show in the second byte; that
        // byte is then left to be read again on its own.
        if (k == 0) {
            const char32_t lowest = next << (6 * (extra - 1));
            const char32_t highest = lowest | ((char32_t{1} << (6 * (extra - 1))) - 1);
            if (highest < min || (lowest >= 0xD800 && highest <= 0xDFFF) || lowest > 0x10FFFF)
                return kReplacement;
        }
        c = next;
        ++i;
    }
    return c;
}

void appendCharacter(char32_t c, std::string& out) {
    appendUtf8(out, c);
}

std::uint32_t listedCode(char32_t c) {
    const int byte = toByte(c);
    return byte >= 0 ? static_cast<std::uint32_t>(byte) : 0x100 + static_cast<std::uint32_t>(c);
}

bool isStorable(char32_t c) {
    return toByte(c) >= 0;
}

std::string toUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    appendUtf8(bytes, out);
    return out;
}

void appendUtf8(std::string_view bytes, std::string& out) {
    for (char b : bytes) appendUtf8(out, toCodePoint(static_cast<unsigned char>(b)));
}

std::u32string toUtf32(std::string_view utf8) {
    std::u32string out;
    for (std::size_t i = 0; i < utf8.size();) out += nextCharacter(utf8, i);
    return out;
}

bool isUtf8(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        if (static_cast<unsigned char>(bytes[i]) < 0x80) {
            ++i;
            continue;
        }
        const std::size_t start = i;
        // A malformed sequence decodes to the replacement character; the character itself is
        // written EF BF BD.
        if (nextCharacter(bytes, i) == kReplacement &&
            bytes.substr(start, i - start) != "\xEF\xBF\xBD")
            return false;
    }
    return true;
}

bool fromUtf8(std::string_view utf8, std::string& out, std::string* leftOut) {
    std::string stored;
    std::string refused;
    stored.reserve(utf8.size());
    bool all = true;
    for (std::size_t i = 0; i < utf8.size();) {
        // A malformed sequence decodes to U+FFFD, which has no byte, so it is left out too.
        const char32_t c = nextCharacter(utf8, i);
        const int byte = toByte(c);
        if (byte >= 0) {
            stored += static_cast<char>(byte);
        } else {
            all = false;
            appendUtf8(refused, c);
        }
    }
    out = std::move(stored);
    if (leftOut) *leftOut = std::move(refused);
    return all;
}

std::size_t characterCount(std::string_view utf8) {
    std::size_t n = 0;
    for (char b : utf8) n += (static_cast<unsigned char>(b) & 0xC0) != 0x80;
    return n;
}

namespace {
FieldCharacters fieldsTake = FieldCharacters::Windows1252;
}  // namespace

void setFieldCharacters(FieldCharacters characters) {
    fieldsTake = characters;
}

FieldCharacters fieldCharacters() {
    return fieldsTake;
}

bool fieldTakes(char32_t c) {
    if (rt::isStorable(c)) return true;
    return fieldsTake == FieldCharacters::Unicode && c > 0x9F && c != 0xFFFD &&
           !(c >= 0xD800 && c <= 0xDFFF) && c <= 0x10FFFF;
}

std::string unstorable(std::string_view utf8) {
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        if (static_cast<unsigned char>(utf8[i]) < 0x80) {
            ++i;
            continue;
        }
        const char32_t c = nextCharacter(utf8, i);
        if (!fieldTakes(c)) appendUtf8(out, c);
    }
    return out;
}

}  // namespace rt
