#pragma once
// A record as the data file stores it and as the record buffer holds it: each field of the
// declaration is carried from its stored place to its place in the buffer and back. A stored
// text of the first version holds one Windows-1252 byte a character; the buffer's text holds the
// same characters in UTF-8 and is padded with blanks to its whole room (rt::Text).

#include <string>
#include <string_view>
#include <vector>

#include "platform/driver/file.h"
#include "platform/driver/internal/status.h"

namespace driver {

class RecordCodec {
public:
    RecordCodec() = default;
    explicit RecordCodec(const FileDeclaration& declaration);

    std::size_t storedSize() const { return storedSize_; }

    // Fills the buffer from a stored record: every field, or only `fields` (numbers of the
    // declaration; empty means every field). False, leaving the buffer alone, for a stored
    // record that is not of the stored size.
    bool decode(std::string_view stored, unsigned char* record) const;
    bool decode(std::string_view stored, unsigned char* record,
                const std::vector<int>& fields) const;
    // The stored form of the buffer, made in `scratch`. Stored bytes no field covers are zero.
    // A text holding a character the stored record cannot hold (Windows-1252 has no byte for it,
    // see rt::isStorable), more characters than its stored width, or bytes that are not UTF-8
    // gives 75 with a text that names the character; `scratch` is then of no use.
    Status encode(const unsigned char* record, std::string& scratch) const;

private:
    void decodeField(const FieldDeclaration& f, const char* stored, unsigned char* record) const;

    std::vector<FieldDeclaration> fields_;
    std::vector<int> all_;
    std::size_t recordSize_ = 0;
    std::size_t storedSize_ = 0;
};

}  // namespace driver
