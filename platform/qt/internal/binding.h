/*
 * Picks the access by the binding's type, treating the untyped variable as an integer or a
 * fixed-size character buffer, with the number functions going through the text ones for a text
 * variable; the casts check nothing, so the variable must really have the type the binding names.
 */
#pragma once
// Reading and writing the variable a control is bound to.

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/runtime/declaration.h"
#include "platform/runtime/picture.h"
#include "platform/runtime/text.h"

namespace rt {

inline std::string boundText(const Binding& b) {
    if (b.type != Binding::Type::Text) return {};
    // Takes all `capacity` bytes without stopping at a zero byte, so any padding comes back too.
    return std::string(static_cast<const char*>(b.variable), b.capacity);
}

inline std::int64_t boundNumber(const Binding& b) {
    switch (b.type) {
        case Binding::Type::Byte:
            return *static_cast<const std::uint8_t*>(b.variable);
        case Binding::Type::Int16:
            return *static_cast<const std::int16_t*>(b.variable);
        case Binding::Type::Int32:
            return *static_cast<const std::int32_t*>(b.variable);
        case Binding::Type::Text:
            return toNumber(boundText(b));
        case Binding::Type::None:
            return 0;
    }
    return 0;
}

inline void setBoundText(const Binding& b, std::string_view text) {
    // A numeric variable is left untouched, since characters could run past its few bytes.
    if (b.type != Binding::Type::Text) return;
    assignText(static_cast<char*>(b.variable), b.capacity, b.width, text);
}

inline void setBoundNumber(const Binding& b, std::int64_t v) {
    switch (b.type) {
        // The narrowing casts keep only the low bits: 300 becomes 44 in a Byte, 40000 becomes
        // -25536 in an Int16.
        case Binding::Type::Byte:
            *static_cast<std::uint8_t*>(b.variable) = static_cast<std::uint8_t>(v);
            break;
        case Binding::Type::Int16:
            *static_cast<std::int16_t*>(b.variable) = static_cast<std::int16_t>(v);
            break;
        case Binding::Type::Int32:
            *static_cast<std::int32_t*>(b.variable) = static_cast<std::int32_t>(v);
            break;
        case Binding::Type::Text:
            // Zero is written as empty text, not as "0".
            setBoundText(b, v == 0 ? std::string() : std::to_string(v));
            break;
        case Binding::Type::None:
            break;
    }
}

}  // namespace rt
