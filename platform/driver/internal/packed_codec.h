#pragma once
// A record as a data file of the second version stores it, packed:
//
//   head    every Int32 field (4 bytes, little-endian) and every Byte field (1 byte), in the
//           order of the declaration; then one end offset (uint16, little-endian, counted from
//           the start of the record) per Text field, in the order of the declaration
//   texts   each Text field's characters in UTF-8 without its trailing blanks, one after the
//           other: a text runs from the end of the one before it (the end of the head for the
//           first) to its end offset, and the last one ends the record
//
// A Text field holds at most `storedWidth` characters (code points); in the record buffer it is
// padded with blanks up to its `size` bytes. A stored record is checked in full before any byte
// of it reaches the buffer, a key or a caller: anything but the form above is damage (36).
//
// Key values of the second version: Int32 and Byte components as in the first version; a Text
// component its UTF-8 bytes then one 0x00 (code point order) when the key heeds case, else the
// collator's sort key of them then one 0x00. No text and no sort key holds 0x00, so a shorter
// text orders before every longer one it begins.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/driver/collator.h"
#include "platform/driver/file.h"
#include "platform/driver/internal/status.h"

namespace driver {

class PackedCodec {
public:
    PackedCodec() = default;
    explicit PackedCodec(const FileDeclaration& declaration);

    // Whether every record of the declaration can be stored: the longest one must fit the 16-bit
    // end offsets, and every text its buffer field, which is at least its limit of characters.
    bool storable() const;
    // The stored fields as meta records them: kind and limit per field, in order ("B1 T100 I").
    std::string layoutDescription() const;
    // The keys as meta records them, components by field number ("name dup nocase opt T#11").
    std::string keyDescription(const std::vector<KeyDeclaration>& keys) const;

    // The stored record of the buffer, into `out`. 75, with what is wrong and nothing in `out`,
    // for a text that is not well-formed UTF-8, holds a byte 0x00 or more characters than its
    // limit.
    Status encode(const unsigned char* record, std::string& out) const;
    // Whether a stored record is of the form above; 36 with what is wrong otherwise.
    Status check(std::string_view stored) const;
    // Fills the buffer from a checked stored record: every field, or only `fields` (numbers of
    // the declaration; empty means every field).
    void decode(std::string_view stored, unsigned char* record,
                const std::vector<int>& fields = {}) const;
    // The stored bytes of a Text field of a checked record (UTF-8, no trailing blank); "" for a
    // field of another kind.
    std::string_view text(std::string_view stored, int field) const;

    // The key value of the buffer (laid out as the declaration says) for `key`; nullopt when an
    // optional key does not hold it (all its texts blank, all its numbers zero).
    std::optional<std::string> key(const KeyDeclaration& key, const unsigned char* record,
                                   const Collator& collator) const;
    // A view's ties of the buffer: a Text tie as a key component of the case rule encodes it,
    // a Number tie as the first version encodes it.
    std::string ties(const std::vector<View::Tie>& ties, bool caseInsensitive,
                     const unsigned char* record, const Collator& collator) const;

private:
    // The text of a Text field in the buffer, without its trailing blanks.
    std::string_view bufferText(const unsigned char* record, int field) const;
    void appendText(std::string& out, std::string_view text, bool caseInsensitive,
                    const Collator& collator) const;

    std::vector<FieldDeclaration> fields_;
    std::vector<int> place_;  // per field: its offset in the head, or for a Text its end offset's
    std::size_t headSize_ = 0;
    std::size_t texts_ = 0;
    std::size_t longest_ = 0;  // the longest stored record, every text full of 4-byte characters
};

}  // namespace driver
