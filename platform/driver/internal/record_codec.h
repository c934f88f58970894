#pragma once
// A record as the data file stores it and as the record buffer holds it: each field of the
// declaration is copied from its stored place to its place in the buffer and back. Where the two
// layouts are the same (every field at the same offset and of the same width, and the stored
// record the size of the buffer) a record is copied as one block.

#include <string>
#include <string_view>
#include <vector>

#include "platform/driver/file.h"

namespace driver {

class RecordCodec {
public:
    RecordCodec() = default;
    explicit RecordCodec(const FileDeclaration& declaration);

    // Whether the buffer's layout is the stored one.
    bool identical() const { return identical_; }
    std::size_t storedSize() const { return storedSize_; }

    // Fills the buffer from a stored record: every field, or only `fields` (numbers of the
    // declaration; empty means every field). False, leaving the buffer alone, for a stored
    // record that is not of the stored size.
    bool decode(std::string_view stored, unsigned char* record) const;
    bool decode(std::string_view stored, unsigned char* record,
                const std::vector<int>& fields) const;
    // The stored form of the buffer: the buffer's own bytes when the layouts are the same,
    // otherwise made in `scratch`.
    std::string_view encode(const unsigned char* record, std::string& scratch) const;
    // A stored record in the buffer's layout, for computing its key values and ties: the
    // stored bytes themselves when the layouts are the same, otherwise decoded into `scratch`.
    // Null for a stored record that is not of the stored size.
    const unsigned char* asBuffer(std::string_view stored, std::string& scratch) const;

private:
    std::vector<FieldDeclaration> fields_;
    std::size_t recordSize_ = 0;
    std::size_t storedSize_ = 0;
    bool identical_ = true;
};

}  // namespace driver
