#include "platform/driver/internal/record_codec.h"

#include <cstring>

namespace driver {

RecordCodec::RecordCodec(const FileDeclaration& declaration)
    : fields_(declaration.fields),
      recordSize_(static_cast<std::size_t>(declaration.recordSize)),
      storedSize_(static_cast<std::size_t>(declaration.storedRecordSize)),
      identical_(declaration.recordSize == declaration.storedRecordSize) {
    for (const FieldDeclaration& f : fields_)
        identical_ = identical_ && f.offset == f.storedOffset && f.size == f.storedWidth;
}

bool RecordCodec::decode(std::string_view stored, unsigned char* record) const {
    if (stored.size() != storedSize_) return false;
    if (identical_) {
        std::memcpy(record, stored.data(), stored.size());
        return true;
    }
    for (const FieldDeclaration& f : fields_)
        std::memcpy(record + f.offset, stored.data() + f.storedOffset,
                    static_cast<std::size_t>(f.size));
    return true;
}

bool RecordCodec::decode(std::string_view stored, unsigned char* record,
                         const std::vector<int>& fields) const {
    if (fields.empty()) return decode(stored, record);
    if (stored.size() != storedSize_) return false;
    for (int n : fields) {
        const FieldDeclaration& f = fields_[static_cast<std::size_t>(n)];
        std::memcpy(record + f.offset, stored.data() + f.storedOffset,
                    static_cast<std::size_t>(f.size));
    }
    return true;
}

std::string_view RecordCodec::encode(const unsigned char* record, std::string& scratch) const {
    if (identical_) return {reinterpret_cast<const char*>(record), recordSize_};
    // Stored bytes no field covers are zero, the same in every record.
    scratch.assign(storedSize_, '\0');
    for (const FieldDeclaration& f : fields_)
        std::memcpy(scratch.data() + f.storedOffset, record + f.offset,
                    static_cast<std::size_t>(f.storedWidth));
    return scratch;
}

const unsigned char* RecordCodec::asBuffer(std::string_view stored, std::string& scratch) const {
    if (stored.size() != storedSize_) return nullptr;
    if (identical_) return reinterpret_cast<const unsigned char*>(stored.data());
    scratch.assign(recordSize_, '\0');
    decode(stored, reinterpret_cast<unsigned char*>(scratch.data()));
    return reinterpret_cast<const unsigned char*>(scratch.data());
}

}  // namespace driver
