/*
 * Walks a key value component by component, in the key's order, and puts each back at its field's
 * offset in the stored record, undoing the key encoding on the way.
 */
#include "tests/support/key_values.h"

#include <cstring>

#include "platform/driver/internal/key_codec.h"

namespace testing_support {

using Kind = driver::FieldDeclaration::Kind;

std::int32_t decodeInt32(std::string_view b) {
    std::uint32_t u = 0;
    for (int i = 0; i < 4; ++i) u = (u << 8) | static_cast<unsigned char>(b[i]);
    // Keys hold the sign bit flipped, so negative numbers compare below positive ones byte by
    // byte: 80 00 00 05 gives 5, 7F FF FF FF gives -1.
    return static_cast<std::int32_t>(u ^ 0x80000000u);
}

bool decodeKey(const driver::KeyDeclaration& key,
               const std::vector<driver::FieldDeclaration>& fields, std::string_view value,
               unsigned char* stored) {
    // Checked before anything is written, so a refused value leaves `stored` untouched.
    if (value.size() != static_cast<std::size_t>(driver::keyWidth(key, fields))) return false;
    std::size_t at = 0;
    for (const driver::KeyComponent& component : key.components) {
        const driver::FieldDeclaration& c = fields[static_cast<std::size_t>(component.field)];
        unsigned char* p = stored + c.storedOffset;
        const auto width = static_cast<std::size_t>(c.kind == Kind::Int32 ? 4 : c.storedWidth);
        switch (c.kind) {
            case Kind::Text: {
                // Only the zeros at the end turn into blanks: 41 00 42 00 keeps its inner zero.
                std::size_t n = width;
                std::memcpy(p, value.data() + at, n);
                while (n > 0 && p[n - 1] == 0) p[--n] = ' ';
                break;
            }
            case Kind::Int32: {
                // Records hold their numbers little-endian.
                const auto u = static_cast<std::uint32_t>(decodeInt32(value.substr(at, 4)));
                for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(u >> (8 * i));
                break;
            }
            case Kind::Byte:
                std::memcpy(p, value.data() + at, width);
                break;
        }
        at += width;
    }
    return true;
}

}  // namespace testing_support
