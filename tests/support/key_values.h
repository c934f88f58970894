#pragma once
// Key values read back, for the tests of how the driver encodes them: the program only ever
// compares encoded values, never decodes one.

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/driver/file.h"

namespace testing_support {

// The number an Int32 component of four bytes holds.
std::int32_t decodeInt32(std::string_view fourBytes);

// Writes the components of a key value back into their fields of `stored`, a stored record laid
// out as `fields` say (texts with blanks for the 0x00 padding; upper case stays upper case). The
// other bytes are left alone. Returns false when `value` is not of the key's total width.
bool decodeKey(const driver::KeyDeclaration& key,
               const std::vector<driver::FieldDeclaration>& fields, std::string_view value,
               unsigned char* stored);

}  // namespace testing_support
