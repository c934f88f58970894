#include "platform/driver/internal/key_codec.h"

#include "platform/runtime/text.h"

namespace driver {
namespace {

using Kind = KeyComponent::Kind;

std::int32_t readLittleEndian(const unsigned char* p) {
    std::uint32_t u = 0;
    for (int i = 0; i < 4; ++i) u |= static_cast<std::uint32_t>(p[i]) << (8 * i);
    return static_cast<std::int32_t>(u);
}

bool componentBlank(const KeyComponent& c, const unsigned char* record) {
    const unsigned char* p = record + c.offset;
    if (c.kind == Kind::Text) {
        for (int i = 0; i < c.width; ++i)
            if (p[i] != ' ') return false;
        return true;
    }
    for (int i = 0; i < c.width; ++i)
        if (p[i] != 0) return false;
    return true;
}

}  // namespace

std::string encodeInt32(std::int32_t v) {
    const std::uint32_t u = static_cast<std::uint32_t>(v) ^ 0x80000000u;
    std::string out(4, '\0');
    for (int i = 0; i < 4; ++i) out[i] = static_cast<char>(u >> (8 * (3 - i)));
    return out;
}

int keyWidth(const KeyDeclaration& key) {
    int w = 0;
    for (const KeyComponent& c : key.components) w += c.kind == Kind::Int32 ? 4 : c.width;
    return w;
}

std::optional<std::string> encodeKey(const KeyDeclaration& key, const unsigned char* record) {
    if (key.optional) {
        bool blank = true;
        for (const KeyComponent& c : key.components) blank = blank && componentBlank(c, record);
        if (blank) return std::nullopt;
    }
    std::string out;
    out.reserve(static_cast<std::size_t>(keyWidth(key)));
    for (const KeyComponent& c : key.components) {
        const unsigned char* p = record + c.offset;
        switch (c.kind) {
            case Kind::Text: {
                std::size_t n = static_cast<std::size_t>(c.width);
                while (n > 0 && p[n - 1] == ' ') --n;
                const std::string_view text(reinterpret_cast<const char*>(p), n);
                out += key.caseInsensitive ? rt::upper(text) : std::string(text);
                out.append(static_cast<std::size_t>(c.width) - n, '\0');
                break;
            }
            case Kind::Int32:
                out += encodeInt32(readLittleEndian(p));
                break;
            case Kind::Byte:
                out.append(reinterpret_cast<const char*>(p), static_cast<std::size_t>(c.width));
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
        for (const KeyComponent& c : key.components) {
            out += c.kind == Kind::Text ? " T@" : c.kind == Kind::Int32 ? " I@" : " B@";
            out += std::to_string(c.offset) + "+" + std::to_string(c.width);
        }
        out += '\n';
    }
    return out;
}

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
