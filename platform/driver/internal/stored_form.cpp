/*
 * Chooses a codec by the file's version, so callers treat both layouts alike: version 1 goes to
 * the fixed codec, any other to the packed one. Bytes read from a file go through check() before
 * decode(), field() or keyed(), and key() and ties() take the pointer that keyed() returns.
 */
#include "platform/driver/internal/stored_form.h"

#include "platform/driver/internal/key_codec.h"

namespace driver {

StoredForm::StoredForm(const FileDeclaration& d, int version, const Collator& collator)
    : decl_(&d), collator_(&collator), version_(version), codec_(d), packed_(d) {}

Status StoredForm::encode(const unsigned char* record, std::string& scratch,
                          std::string_view& out) const {
    Status s = version_ == 1 ? codec_.encode(record, scratch) : packed_.encode(record, scratch);
    // The view points into scratch and lasts only until scratch changes; it is set on failure too,
    // so look at the status first.
    out = scratch;
    return s;
}

Status StoredForm::check(std::string_view stored) const {
    if (version_ != 1) return packed_.check(stored);
    // The first version's refusal is the table's text, as it has always been.
    return stored.size() == codec_.storedSize() ? Status::OK() : Status::error(rt::InvalidDataFile);
}

void StoredForm::decode(std::string_view stored, unsigned char* record,
                        const std::vector<int>& fields) const {
    if (version_ == 1)
        codec_.decode(stored, record, fields);
    else
        packed_.decode(stored, record, fields);
}

const unsigned char* StoredForm::keyed(std::string_view stored, const unsigned char* record) const {
    return version_ == 1 ? reinterpret_cast<const unsigned char*>(stored.data()) : record;
}

const unsigned char* StoredForm::keyed(std::string_view stored, std::string& scratch) const {
    // Here scratch stays untouched and the result lives only as long as the stored bytes.
    if (version_ == 1) return reinterpret_cast<const unsigned char*>(stored.data());
    // Zeroing the full record size keeps an earlier record's bytes out of any gap decode() leaves.
    scratch.assign(static_cast<std::size_t>(decl_->recordSize), '\0');
    auto* buffer = reinterpret_cast<unsigned char*>(scratch.data());
    packed_.decode(stored, buffer);
    return buffer;
}

std::string_view StoredForm::field(std::string_view stored, int field) const {
    if (version_ != 1) return packed_.text(stored, field);
    const FieldDeclaration& f = decl_->fields[static_cast<std::size_t>(field)];
    if (f.kind != FieldDeclaration::Kind::Text) return {};
    // Offset 10 and width 5 give bytes 10 to 14, padding included; substr() throws if the offset
    // lies past the end, which check() rules out by size.
    return stored.substr(static_cast<std::size_t>(f.storedOffset),
                         static_cast<std::size_t>(f.storedWidth));
}

std::optional<std::string> StoredForm::key(std::size_t i, const unsigned char* record) const {
    if (version_ == 1) return encodeKey(decl_->keys[i], decl_->fields, record);
    return packed_.key(decl_->keys[i], record, *collator_);
}

std::string StoredForm::ties(const std::vector<View::Tie>& ties, bool caseInsensitive,
                             const unsigned char* record) const {
    if (version_ == 1) return encodeTies(ties, decl_->fields, caseInsensitive, record);
    return packed_.ties(ties, caseInsensitive, record, *collator_);
}

}  // namespace driver
