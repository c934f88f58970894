/*
 * Converts between the record buffer, where each field has a fixed place and texts are padded with
 * blanks, and a packed stored form. A packed record is a head followed by the texts end to end,
 * without their trailing blanks; the head holds the numbers first and then a two-byte end offset
 * for each text. The constructor works out the head once, and encode(), check(), decode() and
 * text() all rely on its places. A stored record has to pass check() before decode(), which does
 * no range checks of its own. Keys and ties are computed from the buffer, not from the packed
 * form.
 */
#include "platform/driver/internal/packed_codec.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/driver/internal/key_codec.h"
#include "platform/runtime/charset.h"

namespace driver {
namespace {

using Kind = FieldDeclaration::Kind;

constexpr std::size_t kOffsetBytes = 2;
constexpr std::size_t kLongestRecord = 0xFFFF;  // the highest end offset a uint16 holds

// Low byte first, as encode() writes it: 2C 01 is 300. The casts through unsigned char keep bytes
// from 0x80 up from turning negative.
std::size_t readOffset(std::string_view stored, std::size_t at) {
    return static_cast<unsigned char>(stored[at]) |
           static_cast<std::size_t>(static_cast<unsigned char>(stored[at + 1])) << 8;
}

std::string fieldName(std::size_t n) {
    return "field " + std::to_string(n);
}

// Whether every byte is ASCII other than 0x00, eight bytes at a time: most texts of a class are,
// and they are then well-formed UTF-8 of one character a byte.
bool plainAscii(std::string_view text) {
    constexpr std::uint64_t kHigh = 0x8080808080808080ull, kLow = 0x0101010101010101ull;
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t w;
        std::memcpy(&w, text.data() + i, 8);
        // The first test finds a byte with its top bit set, the second a zero byte: subtracting 1
        // from it borrows into its top bit, which ~w lets through. memcpy loads the word because
        // the text may start at any address.
        if ((w & kHigh) != 0 || ((w - kLow) & ~w & kHigh) != 0) return false;
    }
    for (; i < text.size(); ++i)
        if (text[i] == '\0' || (static_cast<unsigned char>(text[i]) & 0x80) != 0) return false;
    return true;
}

// What is wrong with a text a field is to hold or holds, or "" when nothing is.
std::string wrongWithText(std::string_view text, const FieldDeclaration& f) {
    // Two limits apply: storedWidth counts characters and size counts the bytes of the buffer
    // field. With a width of 10 and a size of 20, eleven letters break the first, and ten
    // characters of three bytes each break the second. A plain ASCII text skips the slower UTF-8
    // scans, since its bytes are its characters.
    const bool ascii = plainAscii(text);
    if (!ascii && text.find('\0') != std::string_view::npos) return "holds a byte 0";
    if (!ascii && !rt::isUtf8(text)) return "is not well-formed UTF-8";
    const std::size_t count = ascii ? text.size() : rt::characterCount(text);
    if (count > static_cast<std::size_t>(f.storedWidth))
        return "holds " + std::to_string(count) + " characters, more than its " +
               std::to_string(f.storedWidth);
    if (text.size() > static_cast<std::size_t>(f.size))
        return "holds " + std::to_string(text.size()) + " bytes, more than its " +
               std::to_string(f.size);
    return "";
}

}  // namespace

// Takes two passes, because the offsets of the texts follow all the numbers, whose total is known
// only after the first. Until then place_ holds a text's ordinal. For Text 10, Int32, Text 20,
// Byte the numbers take 5 bytes and the head 9; the places become 5, 0, 7 and 4, and longest_ is
// 40 + 80 + 9 = 129, at four bytes a character.
PackedCodec::PackedCodec(const FileDeclaration& d) : fields_(d.fields), place_(d.fields.size()) {
    std::size_t numbers = 0;
    for (std::size_t n = 0; n < fields_.size(); ++n) {
        const FieldDeclaration& f = fields_[n];
        if (f.kind == Kind::Text) {
            place_[n] = static_cast<int>(texts_++);
            longest_ += 4 * static_cast<std::size_t>(f.storedWidth);
        } else {
            place_[n] = static_cast<int>(numbers);
            numbers += f.kind == Kind::Int32 ? 4 : 1;
        }
    }
    headSize_ = numbers + kOffsetBytes * texts_;
    for (std::size_t n = 0; n < fields_.size(); ++n)
        if (fields_[n].kind == Kind::Text)
            place_[n] =
                static_cast<int>(numbers + kOffsetBytes * static_cast<std::size_t>(place_[n]));
    longest_ += headSize_;
}

// encode() does not test its offsets for overflow, so a declaration has to pass here first: then
// even texts of four-byte characters at full width end within 65535. A text field with fewer bytes
// than characters is refused, as it could not hold its full width even in ASCII.
bool PackedCodec::storable() const {
    if (longest_ > kLongestRecord) return false;
    for (const FieldDeclaration& f : fields_)
        if (f.kind == Kind::Text && f.size < f.storedWidth) return false;
    return true;
}

// Gives, for example, "T10 I T20 B1". The places and sizes in the record buffer are left out, so
// moving a field there does not change the text, while reordering fields of different layout does.
std::string PackedCodec::layoutDescription() const {
    std::string out;
    for (const FieldDeclaration& f : fields_) {
        if (!out.empty()) out += ' ';
        switch (f.kind) {
            case Kind::Text:
                out += "T" + std::to_string(f.storedWidth);
                break;
            case Kind::Int32:
                out += "I";
                break;
            case Kind::Byte:
                out += "B" + std::to_string(f.highest);
                break;
        }
    }
    return out;
}

// Names each component by field number, as in " T#0", because a packed text has no fixed place
// that could identify it.
std::string PackedCodec::keyDescription(const std::vector<KeyDeclaration>& keys) const {
    std::string out;
    for (const KeyDeclaration& key : keys) {
        out += key.name;
        out += key.duplicates ? " dup" : " unique";
        out += key.caseInsensitive ? " nocase" : " case";
        out += key.optional ? " opt" : " req";
        for (const KeyComponent& c : key.components) {
            const Kind kind = fields_[static_cast<std::size_t>(c.field)].kind;
            out += kind == Kind::Text ? " T#" : kind == Kind::Int32 ? " I#" : " B#";
            out += std::to_string(c.field);
        }
        out += '\n';
    }
    return out;
}

// The view points into `record` and is valid only as long as that buffer is unchanged. A field of
// blanks gives an empty text.
std::string_view PackedCodec::bufferText(const unsigned char* record, int field) const {
    const FieldDeclaration& f = fields_[static_cast<std::size_t>(field)];
    std::string_view text(reinterpret_cast<const char*>(record + f.offset),
                          static_cast<std::size_t>(f.size));
    const std::size_t last = text.find_last_not_of(' ');
    return text.substr(0, last == std::string_view::npos ? 0 : last + 1);
}

// Fills the head in place while the texts grow behind it. On a refused value `out` is emptied, so
// no half-built record is left to be stored.
Status PackedCodec::encode(const unsigned char* record, std::string& out) const {
    out.assign(headSize_, '\0');
    for (std::size_t n = 0; n < fields_.size(); ++n) {
        const FieldDeclaration& f = fields_[n];
        const auto at = static_cast<std::size_t>(place_[n]);
        if (f.kind != Kind::Text) {
            std::memcpy(out.data() + at, record + f.offset, static_cast<std::size_t>(f.size));
            if (f.kind == Kind::Byte && record[f.offset] > f.highest) {
                out.clear();
                return Status::error(rt::BadValue,
                                     "Invalid Field Value: " + fieldName(n) + " holds " +
                                         std::to_string(record[f.offset]) + ", more than its " +
                                         std::to_string(f.highest));
            }
            continue;
        }
        const std::string_view text = bufferText(record, static_cast<int>(n));
        if (const std::string wrong = wrongWithText(text, f); !wrong.empty()) {
            out.clear();
            return Status::error(rt::BadValue, "Invalid Field Value: the text of " + fieldName(n) +
                                                   " " + wrong +
                                                   ", and the record was not written");
        }
        out += text;
        // The end counts from the start of the record, not of the texts. With a head of 9 bytes,
        // "ABC" followed by an empty text gives the ends 12 and 12.
        out[at] = static_cast<char>(out.size() & 0xFF);
        out[at + 1] = static_cast<char>(out.size() >> 8);
    }
    return Status::OK();
}

// Walks the texts in field order, each starting where the previous one ended, so that together
// they must cover everything after the head without gap or overlap. What passes can be decoded
// within the buffer's field sizes.
Status PackedCodec::check(std::string_view stored) const {
    const auto damaged = [](const std::string& what) {
        return Status::error(rt::InvalidDataFile, "Invalid Data File: a record " + what);
    };
    if (stored.size() < headSize_)
        return damaged("is " + std::to_string(stored.size()) + " bytes long, shorter than its " +
                       std::to_string(headSize_) + "-byte head");
    std::size_t start = headSize_;
    for (std::size_t n = 0; n < fields_.size(); ++n) {
        const FieldDeclaration& f = fields_[n];
        const auto at = static_cast<std::size_t>(place_[n]);
        if (f.kind == Kind::Byte) {
            const auto value = static_cast<unsigned char>(stored[at]);
            if (value > f.highest)
                return damaged("holds " + std::to_string(value) + " in " + fieldName(n) +
                               ", more than its " + std::to_string(f.highest));
        }
        if (f.kind != Kind::Text) continue;
        const std::size_t end = readOffset(stored, at);
        if (end < start || end > stored.size())
            return damaged("has the end " + std::to_string(end) + " of " + fieldName(n) +
                           " outside " + std::to_string(start) + ".." +
                           std::to_string(stored.size()));
        const std::string_view text = stored.substr(start, end - start);
        // encode() strips trailing blanks, so a stored one cannot come from it; refusing it keeps
        // a single stored form for each text.
        if (!text.empty() && text.back() == ' ')
            return damaged("has a trailing blank in " + fieldName(n));
        if (const std::string wrong = wrongWithText(text, f); !wrong.empty())
            return damaged("has a text in " + fieldName(n) + " that " + wrong);
        start = end;
    }
    if (start != stored.size())
        return damaged("has " + std::to_string(stored.size() - start) +
                       " bytes after its last text");
    return Status::OK();
}

// An empty `fields` means all fields; otherwise the fields not listed keep what the buffer held.
// The padding length is a subtraction of unsigned sizes, so a text longer than its field would
// wrap it round; check() rules that out.
void PackedCodec::decode(std::string_view stored, unsigned char* record,
                         const std::vector<int>& fields) const {
    const auto one = [&](std::size_t n) {
        const FieldDeclaration& f = fields_[n];
        unsigned char* to = record + f.offset;
        if (f.kind != Kind::Text) {
            std::memcpy(to, stored.data() + place_[n], static_cast<std::size_t>(f.size));
            return;
        }
        const std::string_view t = text(stored, static_cast<int>(n));
        std::memcpy(to, t.data(), t.size());
        std::memset(to + t.size(), ' ', static_cast<std::size_t>(f.size) - t.size());
    };
    if (fields.empty())
        for (std::size_t n = 0; n < fields_.size(); ++n) one(n);
    else
        for (int n : fields) one(static_cast<std::size_t>(n));
}

std::string_view PackedCodec::text(std::string_view stored, int field) const {
    const auto n = static_cast<std::size_t>(field);
    // A record that is not checked (given to File::storedText by mistake) gives no bytes outside
    // itself.
    if (fields_[n].kind != Kind::Text || stored.size() < headSize_) return {};
    const auto at = static_cast<std::size_t>(place_[n]);
    // The text before this one ends where this one begins.
    const std::size_t start = std::min(stored.size(), at == headSize_ - kOffsetBytes * texts_
                                                          ? headSize_
                                                          : readOffset(stored, at - kOffsetBytes));
    const std::size_t end = readOffset(stored, at);
    return end < start ? std::string_view() : stored.substr(start, end - start);
}

// The closing 0x00 keeps neighbouring components apart: "AB", "C" gives AB 00 C 00 and "A", "BC"
// gives A 00 BC 00. It also sorts a text before any longer one that begins with it. This needs
// texts without a zero byte, which encode() enforces.
void PackedCodec::appendText(std::string& out, std::string_view text, bool caseInsensitive,
                             const Collator& collator) const {
    if (caseInsensitive)
        collator.appendSortKey(text, out);
    else
        out += text;
    out += '\0';
}

std::optional<std::string> PackedCodec::key(const KeyDeclaration& key, const unsigned char* record,
                                            const Collator& collator) const {
    // Trimmed texts make the blank test simple: an empty one is blank. Numbers are blank when all
    // their bytes are zero, and a single component with content gives the record a value.
    if (key.optional) {
        bool blank = true;
        for (const KeyComponent& c : key.components) {
            const FieldDeclaration& f = fields_[static_cast<std::size_t>(c.field)];
            if (f.kind == Kind::Text) {
                blank = blank && bufferText(record, c.field).empty();
            } else {
                for (int i = 0; i < f.size; ++i) blank = blank && record[f.offset + i] == 0;
            }
        }
        if (blank) return std::nullopt;
    }
    std::string out;
    for (const KeyComponent& c : key.components) {
        const FieldDeclaration& f = fields_[static_cast<std::size_t>(c.field)];
        const unsigned char* p = record + f.offset;
        switch (f.kind) {
            case Kind::Text:
                appendText(out, bufferText(record, c.field), key.caseInsensitive, collator);
                break;
            case Kind::Int32: {
                std::uint32_t u = 0;
                for (int i = 0; i < 4; ++i) u |= static_cast<std::uint32_t>(p[i]) << (8 * i);
                out += encodeInt32(static_cast<std::int32_t>(u));
                break;
            }
            case Kind::Byte:
                out += static_cast<char>(*p);
                break;
        }
    }
    return out;
}

// The trimmed text serves a Number tie as well, since appendNumberTie() ignores the blanks around
// the digits. Each tie marks its own end, by a digit count or a closing 0x00, so the next one
// cannot run into it.
std::string PackedCodec::ties(const std::vector<View::Tie>& ties, bool caseInsensitive,
                              const unsigned char* record, const Collator& collator) const {
    std::string out;
    for (const View::Tie& tie : ties) {
        if (tie.as == View::Tie::As::Number)
            appendNumberTie(out, bufferText(record, tie.field));
        else
            appendText(out, bufferText(record, tie.field), caseInsensitive, collator);
    }
    return out;
}

}  // namespace driver
