#pragma once
// A record and its key values as a data file of one version stores them: the first version's
// fixed layout (record_codec.h, key_codec.h) or the second version's packed one
// (packed_codec.h). What File, View and the rebuild of the keys use, whatever the version.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/driver/collator.h"
#include "platform/driver/file.h"
#include "platform/driver/internal/packed_codec.h"
#include "platform/driver/internal/record_codec.h"
#include "platform/driver/internal/status.h"

namespace driver {

class StoredForm {
public:
    StoredForm() = default;
    // `declaration` and `collator` outlive the form.
    StoredForm(const FileDeclaration& declaration, int version, const Collator& collator);

    int version() const { return version_; }
    const PackedCodec& packed() const { return packed_; }
    const Collator& collator() const { return *collator_; }

    // The stored record of the buffer: the buffer's own bytes, or made in `scratch`. 75 (second
    // version) for a text it cannot store; nothing is made then.
    Status encode(const unsigned char* record, std::string& scratch, std::string_view& out) const;
    // Whether a record read from the file is of the stored form; 36 otherwise.
    Status check(std::string_view stored) const;
    // Fills the buffer (every field, or only `fields`) from a checked stored record.
    void decode(std::string_view stored, unsigned char* record,
                const std::vector<int>& fields = {}) const;
    // What key() and ties() read of a checked stored record: a first-version record's keys are
    // made from its stored bytes themselves (Windows-1252, as they have always been keyed), a
    // second-version record's from the record in the buffer's layout: `record` when the stored
    // record was just encoded from it, else decoded into `scratch`.
    const unsigned char* keyed(std::string_view stored, const unsigned char* record) const;
    const unsigned char* keyed(std::string_view stored, std::string& scratch) const;
    // The stored bytes of a Text field of a checked stored record: the first version's padded
    // Windows-1252 bytes, the second version's UTF-8 without trailing blanks; "" for a field of
    // another kind.
    std::string_view field(std::string_view stored, int field) const;

    // The key value for key `i` of the declaration, and a view's ties, of what keyed() gives.
    std::optional<std::string> key(std::size_t i, const unsigned char* record) const;
    std::string ties(const std::vector<View::Tie>& ties, bool caseInsensitive,
                     const unsigned char* record) const;

private:
    const FileDeclaration* decl_ = nullptr;
    const Collator* collator_ = nullptr;
    int version_ = 1;
    RecordCodec codec_;
    PackedCodec packed_;
};

}  // namespace driver
