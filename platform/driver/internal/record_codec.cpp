#include "platform/driver/internal/record_codec.h"

#include <cstring>

#include "platform/runtime/charset.h"
#include "platform/runtime/error.h"
#include "platform/runtime/text.h"

namespace driver {

using Kind = FieldDeclaration::Kind;

RecordCodec::RecordCodec(const FileDeclaration& declaration)
    : fields_(declaration.fields),
      recordSize_(static_cast<std::size_t>(declaration.recordSize)),
      storedSize_(static_cast<std::size_t>(declaration.storedRecordSize)) {}

namespace {

// A stored text (Windows-1252) into its room in the buffer (UTF-8, blank padded). ASCII, which
// most texts are, is copied as it is; a character of the 0x80 block and above takes two or three
// bytes, and four bytes a character are always room enough.
void decodeText(const char* from, std::size_t width, char* to, std::size_t room) {
    const std::string_view field(from, width);
    // A field of ASCII and blanks is its own UTF-8, padding and all.
    const std::size_t k = rt::asciiPrefix(field);
    if (k == width) {
        std::memcpy(to, from, width);
        std::memset(to + width, ' ', room - width);
        return;
    }
    const std::string_view text = rt::clip(field);
    std::memcpy(to, text.data(), k);
    std::size_t n = k;
    if (k < text.size()) {
        const std::string rest = rt::toUtf8(text.substr(k));
        std::memcpy(to + n, rest.data(), rest.size());
        n += rest.size();
    }
    std::memset(to + n, ' ', room - n);
}

// A text of the buffer (UTF-8) into its stored place (Windows-1252, blank padded).
Status encodeText(std::string_view text, char* to, std::size_t width) {
    const std::string_view kept = rt::clip(text);
    std::size_t k = 0;
    while (k < kept.size() && k < width && static_cast<unsigned char>(kept[k]) < 0x80) ++k;
    std::string bytes;
    std::string_view stored = kept.substr(0, k);
    if (k < kept.size()) {
        std::string leftOut;
        if (!rt::fromUtf8(kept, bytes, &leftOut)) {
            std::size_t end = 0;
            rt::nextCharacter(leftOut, end);  // the first character left out names them
            return Status::error(rt::BadValue, "The entry holds \"" + leftOut.substr(0, end) +
                                                   "\", which this class file cannot store");
        }
        stored = bytes;
    }
    if (stored.size() > width)
        return Status::error(
            rt::BadValue, "The entry holds a text of " + std::to_string(stored.size()) +
                              " characters where this class file keeps " + std::to_string(width));
    std::memcpy(to, stored.data(), stored.size());
    std::memset(to + stored.size(), ' ', width - stored.size());
    return Status::OK();
}

}  // namespace

void RecordCodec::decodeField(const FieldDeclaration& f, const char* stored,
                              unsigned char* record) const {
    const char* from = stored + f.storedOffset;
    auto* to = reinterpret_cast<char*>(record + f.offset);
    const auto width = static_cast<std::size_t>(f.storedWidth);
    if (f.kind == Kind::Text)
        decodeText(from, width, to, static_cast<std::size_t>(f.size));
    else
        std::memcpy(to, from, width);
}

bool RecordCodec::decode(std::string_view stored, unsigned char* record) const {
    if (stored.size() != storedSize_) return false;
    for (const FieldDeclaration& f : fields_) decodeField(f, stored.data(), record);
    return true;
}

bool RecordCodec::decode(std::string_view stored, unsigned char* record,
                         const std::vector<int>& fields) const {
    if (fields.empty()) return decode(stored, record);
    if (stored.size() != storedSize_) return false;
    for (int n : fields) decodeField(fields_[static_cast<std::size_t>(n)], stored.data(), record);
    return true;
}

Status RecordCodec::encode(const unsigned char* record, std::string& scratch) const {
    scratch.assign(storedSize_, '\0');
    for (const FieldDeclaration& f : fields_) {
        char* to = scratch.data() + f.storedOffset;
        const auto* from = reinterpret_cast<const char*>(record + f.offset);
        if (f.kind != Kind::Text) {
            std::memcpy(to, from, static_cast<std::size_t>(f.storedWidth));
            continue;
        }
        const std::string_view text(from, static_cast<std::size_t>(f.size));
        if (Status s = encodeText(text, to, static_cast<std::size_t>(f.storedWidth)); !s.ok())
            return s;
    }
    return Status::OK();
}

}  // namespace driver
