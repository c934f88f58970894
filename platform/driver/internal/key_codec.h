#pragma once
// Key values as the data file stores them: one byte string per key and record, compared with
// memcmp, so that the byte order of two key values is the order the key declares.
//
// A key value is its components laid end to end, each in its declared width:
// Key values are computed from the stored record, each field at its stored place, so a file's keys
// depend only on what it stores, whatever the buffer's layout.
// - Text: the field's stored bytes, upper-cased with rt::upperBytes when the key is
// case-insensitive, with
//   its trailing blanks turned into 0x00 bytes. memcmp then orders exactly like rt::compareText
//   (trailing blanks ignored, byte codes otherwise): "AB" < "AB\x01" although ' ' > 0x01.
// - Int32: the little-endian record number with its sign bit flipped, written big-endian, so
//   INT32_MIN encodes as 00000000 and -1 < 0 < 1 byte-wise.
// - Byte: the byte itself.
// An optional key holds no value (std::nullopt, stored as NULL) for a record whose components are
// all blank texts and zero numbers.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/driver/file.h"

namespace driver {

// The fields a key or a tie names, by number: the declaration's.
using Fields = std::vector<FieldDeclaration>;

// The key value of `stored` (a stored record laid out as `fields` say) for `key`; nullopt when an
// optional key does not hold the record.
std::optional<std::string> encodeKey(const KeyDeclaration& key, const Fields& fields,
                                     const unsigned char* stored);

// The value of `stored` in a view's ties, compared with memcmp: each tie in turn, a Text as a key
// of the case rule `caseInsensitive` encodes it, a Number as 0x00, the count of its digits
// without leading zeros (one byte) and those digits, or a single 0x01 when the field does not
// hold a number.
std::string encodeTies(const std::vector<View::Tie>& ties, const Fields& fields,
                       bool caseInsensitive, const unsigned char* stored);

// A Number tie's value of a field's text, as encodeTies() writes it.
void appendNumberTie(std::string& out, std::string_view field);

// The total width of a key value in bytes.
int keyWidth(const KeyDeclaration& key, const Fields& fields);

// One Int32 component on its own (exposed for the tests of its order).
std::string encodeInt32(std::int32_t v);

// A canonical text of the keys of a declaration (names, attributes, components, each component as
// its field's kind and place in the stored record), and its 64-bit FNV-1a hash in 16 hex digits:
// the fingerprint kept in a data file's meta table. Any change of a key's name, attribute,
// component or order changes the fingerprint; a field moved only in the record buffer does not.
std::string keyDescription(const FileDeclaration& declaration);
std::string fingerprint(std::string_view text);

}  // namespace driver
