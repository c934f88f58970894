#pragma once
// Numbers as records store them: 32-bit signed, little-endian, with no alignment, so a record is
// a plain struct whose byte layout is its file layout on every machine.

#include <cstdint>

namespace rt {

class StoredInt32 {
public:
    StoredInt32() = default;
    StoredInt32(std::int32_t v) { *this = v; }  // NOLINT: used like a number
    StoredInt32& operator=(std::int32_t v) {
        const auto u = static_cast<std::uint32_t>(v);
        for (int i = 0; i < 4; ++i) bytes_[i] = static_cast<unsigned char>(u >> (8 * i));
        return *this;
    }
    operator std::int32_t() const {  // NOLINT
        std::uint32_t u = 0;
        for (int i = 0; i < 4; ++i) u |= static_cast<std::uint32_t>(bytes_[i]) << (8 * i);
        return static_cast<std::int32_t>(u);
    }

private:
    unsigned char bytes_[4]{};
};
static_assert(sizeof(StoredInt32) == 4 && alignof(StoredInt32) == 1);

}  // namespace rt
