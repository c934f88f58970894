/*
 * Turns records with fixed field places into byte strings that memcmp can order: encodeKey() for a
 * key, encodeTies() for the ties of a view. Both walk the declared components in order and append
 * each one's bytes. The packed codec shares appendNumberTie() and encodeInt32(), so a change to
 * their bytes changes its keys and ties too. The rest describes a declaration's keys as text and
 * hashes a text.
 */
#include "platform/driver/internal/key_codec.h"

#include <algorithm>

#include "platform/runtime/text.h"

namespace driver {
namespace {

using Kind = FieldDeclaration::Kind;

// Builds the number byte by byte, so the machine's own byte order does not matter: 2C 01 00 00
// gives 300.
std::int32_t readLittleEndian(const unsigned char* p) {
    std::uint32_t u = 0;
    for (int i = 0; i < 4; ++i) u |= static_cast<std::uint32_t>(p[i]) << (8 * i);
    return static_cast<std::int32_t>(u);
}

const FieldDeclaration& fieldOf(const Fields& fields, int n) {
    return fields[static_cast<std::size_t>(n)];
}

// A Text is blank when it is all spaces, the other kinds when all their bytes are zero.
bool componentBlank(const FieldDeclaration& c, const unsigned char* stored) {
    const unsigned char* p = stored + c.storedOffset;
    if (c.kind == Kind::Text) {
        for (int i = 0; i < c.storedWidth; ++i)
            if (p[i] != ' ') return false;
        return true;
    }
    for (int i = 0; i < c.storedWidth; ++i)
        if (p[i] != 0) return false;
    return true;
}

// Adds exactly `width` bytes, provided upperBytes() keeps the length: "AB  " of width 4 becomes 41
// 42 00 00. The fixed width keeps the next component at the same place in every value.
void appendText(std::string& out, const unsigned char* p, int width, bool caseInsensitive) {
    std::size_t n = static_cast<std::size_t>(width);
    while (n > 0 && p[n - 1] == ' ') --n;
    const std::string_view text(reinterpret_cast<const char*>(p), n);
    out += caseInsensitive ? rt::upperBytes(text) : std::string(text);
    out.append(static_cast<std::size_t>(width) - n, '\0');
}

}  // namespace

// Digits in a field of blanks: their count without leading zeros, then those digits, so that
// memcmp orders numbers of any length by value.
void appendNumberTie(std::string& out, std::string_view field) {
    // Blanks may surround the digits but not split them: "  42 " is a number, while "4 2" and a
    // field of blanks are not.
    const std::size_t begin = field.find_first_not_of(' ');
    const std::size_t end = field.find_last_not_of(' ');
    bool number = begin != std::string_view::npos;
    std::string_view digits = number ? field.substr(begin, end - begin + 1) : field;
    for (char c : digits) number = number && c >= '0' && c <= '9';
    if (!number) {
        // Numbers begin with 0x00, so this byte sorts every other field after them, and all such
        // fields compare equal.
        out += '\x01';
        return;
    }
    // For a field of zeros the search gives npos, which min() turns into the whole length: "000"
    // becomes count 0 without digits and sorts below "7". "0042" becomes 00 02 34 32.
    digits.remove_prefix(std::min(digits.find_first_not_of('0'), digits.size()));
    out += '\0';
    out += static_cast<char>(digits.size());
    out += digits;
}

namespace {}  // namespace

std::string encodeTies(const std::vector<View::Tie>& ties, const Fields& fields,
                       bool caseInsensitive, const unsigned char* stored) {
    std::string out;
    for (const View::Tie& tie : ties) {
        const FieldDeclaration& f = fieldOf(fields, tie.field);
        if (tie.as == View::Tie::As::Number)
            appendNumberTie(out,
                            std::string_view(reinterpret_cast<const char*>(stored + f.storedOffset),
                                             static_cast<std::size_t>(f.storedWidth)));
        else
            appendText(out, stored + f.storedOffset, f.storedWidth, caseInsensitive);
    }
    return out;
}

// Flipping the sign bit moves the negative numbers below the others: -1 becomes 7F FF FF FF, 0
// becomes 80 00 00 00 and 1 becomes 80 00 00 01.
std::string encodeInt32(std::int32_t v) {
    const std::uint32_t u = static_cast<std::uint32_t>(v) ^ 0x80000000u;
    std::string out(4, '\0');
    for (int i = 0; i < 4; ++i) out[i] = static_cast<char>(u >> (8 * (3 - i)));
    return out;
}

int keyWidth(const KeyDeclaration& key, const Fields& fields) {
    int w = 0;
    for (const KeyComponent& c : key.components) {
        const FieldDeclaration& f = fieldOf(fields, c.field);
        w += f.kind == Kind::Int32 ? 4 : f.storedWidth;
    }
    return w;
}

std::optional<std::string> encodeKey(const KeyDeclaration& key, const Fields& fields,
                                     const unsigned char* stored) {
    // One component that is not blank is enough to give the record a value. A key that is not
    // optional gets a value even when all are blank.
    if (key.optional) {
        bool blank = true;
        for (const KeyComponent& c : key.components)
            blank = blank && componentBlank(fieldOf(fields, c.field), stored);
        if (blank) return std::nullopt;
    }
    std::string out;
    out.reserve(static_cast<std::size_t>(keyWidth(key, fields)));
    for (const KeyComponent& c : key.components) {
        const FieldDeclaration& f = fieldOf(fields, c.field);
        const unsigned char* p = stored + f.storedOffset;
        switch (f.kind) {
            case Kind::Text:
                appendText(out, p, f.storedWidth, key.caseInsensitive);
                break;
            case Kind::Int32:
                out += encodeInt32(readLittleEndian(p));
                break;
            case Kind::Byte:
                out.append(reinterpret_cast<const char*>(p),
                           static_cast<std::size_t>(f.storedWidth));
                break;
        }
    }
    return out;
}

std::string keyDescription(const FileDeclaration& declaration) {
    std::string out;
    for (const KeyDeclaration& key : declaration.keys) {
        out += key.name;
        out += key.duplicates ? " dup" : " unique";
        out += key.caseInsensitive ? " nocase" : " case";
        out += key.optional ? " opt" : " req";
        // The stored places: a file keeps its fingerprint whatever the buffer's layout.
        for (const KeyComponent& c : key.components) {
            const FieldDeclaration& f = fieldOf(declaration.fields, c.field);
            out += f.kind == Kind::Text ? " T@" : f.kind == Kind::Int32 ? " I@" : " B@";
            out += std::to_string(f.storedOffset) + "+" + std::to_string(f.storedWidth);
        }
        out += '\n';
    }
    return out;
}

// An empty text gives the starting value, cbf29ce484222325. The digits are filled from the right,
// so leading zeros stay.
std::string fingerprint(std::string_view text) {
    std::uint64_t h = 14695981039346656037ull;
    for (unsigned char ch : text) {
        h ^= ch;
        h *= 1099511628211ull;
    }
    static const char* digits = "0123456789abcdef";
    std::string out(16, '0');
    for (int i = 15; i >= 0; --i, h >>= 4) out[static_cast<std::size_t>(i)] = digits[h & 15];
    return out;
}

}  // namespace driver
