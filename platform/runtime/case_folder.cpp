#include "platform/runtime/case_folder.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdlib>
#include <cstring>

#include <unicode/uchar.h>
#include <unicode/uset.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

namespace rt {

namespace {

constexpr unsigned char kNoAscii = 0xFF;
// What a byte that is not part of well-formed UTF-8 becomes in a folded needle and in a folded
// haystack: two bytes no well-formed UTF-8 holds, and different, so neither matches anything.
constexpr char kBrokenInNeedle = '\xFE';
constexpr char kBrokenInHaystack = '\xFF';

const std::uint8_t* bytesOf(std::string_view s) {
    return reinterpret_cast<const std::uint8_t*>(s.data());
}

// The full folding of one character by ICU, in UTF-8.
std::string foldedByIcu(char32_t c, bool turkic) {
    UChar in[2];
    int32_t n = 0;
    U16_APPEND_UNSAFE(in, n, static_cast<UChar32>(c));
    UChar out[8];
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = u_strFoldCase(
        out, 8, in, n, turkic ? U_FOLD_CASE_EXCLUDE_SPECIAL_I : U_FOLD_CASE_DEFAULT, &status);
    char utf8[32];
    int32_t bytes = 0;
    if (U_SUCCESS(status)) u_strToUTF8(utf8, sizeof utf8, &bytes, out, length, &status);
    if (U_FAILURE(status)) {  // cannot happen for one character; then it folds to itself
        bytes = 0;
        U8_APPEND_UNSAFE(utf8, bytes, static_cast<UChar32>(c));
    }
    return std::string(utf8, static_cast<std::size_t>(bytes));
}

bool holdsAscii(std::string_view s) {
    for (char b : s)
        if (static_cast<unsigned char>(b) < 0x80) return true;
    return false;
}

}  // namespace

bool turkicDesktop() {
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(name);
        if (value == nullptr || *value == '\0') continue;
        const std::string_view locale(value);
        const bool language = locale.starts_with("tr") || locale.starts_with("az");
        return language &&
               (locale.size() == 2 || locale[2] == '_' || locale[2] == '.' || locale[2] == '@');
    }
    return false;
}

const CaseFolder& CaseFolder::forDesktop() {
    if (turkicDesktop()) {
        static const CaseFolder turkic(true);
        return turkic;
    }
    static const CaseFolder plain(false);
    return plain;
}

CaseFolder::CaseFolder(bool turkic) : turkic_(turkic), entries_(256, 0), pool_(1, '\0') {
    // Only the characters that have another case are looked at, as ICU names them. (Those that
    // change when folded are not enough: "ǰ" is said not to, as its decomposition does not, yet
    // it folds to "j" and a combining caron.)
    UErrorCode status = U_ZERO_ERROR;
    const USet* changing = u_getBinaryPropertySet(UCHAR_CHANGES_WHEN_CASEMAPPED, &status);
    const int32_t ranges = U_SUCCESS(status) ? uset_getItemCount(changing) : 0;
    for (int32_t r = 0; r < ranges; ++r) {
        UChar32 first = 0;
        UChar32 last = 0;
        status = U_ZERO_ERROR;
        if (uset_getItem(changing, r, &first, &last, nullptr, 0, &status) != 0) continue;
        for (UChar32 c = first; c <= last; ++c) {
            const std::string folded = foldedByIcu(static_cast<char32_t>(c), turkic);
            char self[4];
            int32_t n = 0;
            U8_APPEND_UNSAFE(self, n, c);
            if (folded == std::string_view(self, static_cast<std::size_t>(n))) continue;
            if (c >= 0x10000) {
                beyondToAscii_ = beyondToAscii_ || holdsAscii(folded);
                for (char b : folded)
                    if ((static_cast<unsigned char>(b) & 0xC0) != 0x80 &&
                        static_cast<unsigned char>(b) < 0xF0)
                        beyondToBasic_ = true;
                continue;
            }
            std::uint16_t& block = blockOf_[static_cast<std::size_t>(c) >> 8];
            if (block == 0) {
                block = static_cast<std::uint16_t>(entries_.size() / 256);
                entries_.resize(entries_.size() + 256, 0);
            }
            entries_[std::size_t{block} * 256 + (static_cast<std::size_t>(c) & 0xFF)] =
                static_cast<std::uint16_t>(pool_.size());
            pool_ += static_cast<char>(folded.size());
            pool_ += folded;
            if (c >= 0x80 && holdsAscii(folded))
                toAscii_[static_cast<std::size_t>(c) >> 6] |= std::uint64_t{1} << (c & 63);
        }
    }
    for (char32_t c = 0; c < 0x80; ++c) {
        char folded[kMostBytes];
        const std::size_t n = foldOne(c, folded);
        ascii_[c] = n == 1 && static_cast<unsigned char>(folded[0]) < 0x80
                        ? static_cast<unsigned char>(folded[0])
                        : kNoAscii;
    }
}

std::size_t CaseFolder::tableBytes() const {
    return sizeof blockOf_ + entries_.size() * sizeof(std::uint16_t) + pool_.size() +
           sizeof toAscii_ + sizeof ascii_;
}

std::size_t CaseFolder::foldOne(char32_t c, char* out) const {
    if (c < 0x10000) {
        const std::uint16_t at = entries_[std::size_t{blockOf_[c >> 8]} * 256 + (c & 0xFF)];
        if (at != 0) {
            const auto n = static_cast<unsigned char>(pool_[at]);
            std::memcpy(out, pool_.data() + at + 1, n);
            return n;
        }
    } else if (u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_CHANGES_WHEN_CASEMAPPED)) {
        const std::string folded = foldedByIcu(c, turkic_);
        const std::size_t n = std::min(folded.size(), kMostBytes);
        std::memcpy(out, folded.data(), n);
        return n;
    }
    int32_t n = 0;
    U8_APPEND_UNSAFE(out, n, static_cast<UChar32>(c));
    return static_cast<std::size_t>(n);
}

namespace {

// Folds `utf8` into `out` by `fold` (which writes one character's folding and returns its
// length); a byte of a broken sequence becomes `broken`, or stays as it is when `broken` is 0.
// `from`, if given, receives for every byte put out the place in `utf8` of the character it
// comes from (each broken byte a character of its own). Every character's folding is at most
// three times as long as the character.
template <typename Fold>
void foldText(std::string_view utf8, std::string& out, std::vector<std::uint32_t>* from,
              char broken, const std::array<unsigned char, 128>& ascii, const Fold& fold) {
    const std::uint8_t* s = bytesOf(utf8);
    const auto length = static_cast<int32_t>(utf8.size());
    out.resize(3 * utf8.size() + 16);
    if (from) from->resize(out.size());
    char* o = out.data();
    std::uint32_t* f = from ? from->data() : nullptr;
    std::size_t w = 0;
    for (int32_t i = 0; i < length;) {
        if (s[i] < 0x80 && ascii[s[i]] != kNoAscii) {  // most characters, and quickly
            o[w] = static_cast<char>(ascii[s[i]]);
            if (f) f[w] = static_cast<std::uint32_t>(i);
            ++w;
            ++i;
            continue;
        }
        const int32_t start = i;
        std::size_t n = 0;
        UChar32 c = s[i];
        if (c < 0x80) {
            ++i;
        } else {
            U8_NEXT(s, i, length, c);
        }
        if (c >= 0) {
            n = fold(static_cast<char32_t>(c), o + w);
        } else {
            for (int32_t k = start; k < i; ++k) o[w + n++] = broken != 0 ? broken : s[k];
        }
        if (f) {
            if (c >= 0) {
                for (std::size_t k = 0; k < n; ++k) f[w + k] = static_cast<std::uint32_t>(start);
            } else {
                for (std::size_t k = 0; k < n; ++k)
                    f[w + k] = static_cast<std::uint32_t>(start + k);
            }
        }
        w += n;
    }
    out.resize(w);
    if (from) from->resize(w);
}

}  // namespace

std::string CaseFolder::fold(std::string_view utf8) const {
    std::string out;
    if (utf8.size() > INT32_MAX) return std::string(utf8);
    foldText(utf8, out, nullptr, 0, ascii_, [this](char32_t c, char* o) { return foldOne(c, o); });
    return out;
}

CaseFolder::Needle CaseFolder::needle(std::string_view utf8) const {
    Needle n;
    if (utf8.size() > INT32_MAX) utf8 = utf8.substr(0, INT32_MAX);
    foldText(utf8, n.folded_, nullptr, kBrokenInNeedle, ascii_,
             [this](char32_t c, char* o) { return foldOne(c, o); });
    n.broken_ = n.folded_.find(kBrokenInNeedle) != std::string::npos;
    for (char b : n.folded_) {
        const auto u = static_cast<unsigned char>(b);
        if (u >= 0x80)
            n.ascii_ = false;
        else
            n.bytes_[u >> 6] |= std::uint64_t{1} << (u & 63);
    }
    if (n.ascii_ && !n.folded_.empty()) {
        std::size_t count = 0;
        for (unsigned b = 0; b < 0x80; ++b) {
            if (ascii_[b] != static_cast<unsigned char>(n.folded_[0])) continue;
            if (count == n.first_.size()) {
                n.ascii_ = false;  // more bytes fold to it than the quick search looks for
                break;
            }
            n.first_[count++] = static_cast<unsigned char>(b);
        }
        if (count == 1) n.first_[1] = n.first_[0];
        if (count == 0) n.ascii_ = false;
    }
    if (n.ascii_) {
        // The first bytes of the characters whose folding holds one of the needle's bytes.
        for (std::size_t word = 0; word < toAscii_.size(); ++word) {
            for (std::uint64_t bits = toAscii_[word]; bits != 0; bits &= bits - 1) {
                const auto c = static_cast<char32_t>(word * 64 + std::countr_zero(bits));
                char folded[kMostBytes];
                const std::size_t length = foldOne(c, folded);
                bool shares = false;
                for (std::size_t k = 0; k < length; ++k) {
                    const auto b = static_cast<unsigned char>(folded[k]);
                    shares = shares || (b < 0x80 && (n.bytes_[b >> 6] >> (b & 63) & 1));
                }
                char self[4];
                int32_t bytes = 0;
                U8_APPEND_UNSAFE(self, bytes, static_cast<UChar32>(c));
                const auto lead = static_cast<unsigned char>(self[0]);
                if (shares && std::find(n.leads_.begin(), n.leads_.end(), lead) == n.leads_.end())
                    n.leads_.push_back(lead);
            }
        }
        if (beyondToAscii_)
            for (unsigned char lead = 0xF0; lead <= 0xF4; ++lead) n.leads_.push_back(lead);
    }
    if (!n.ascii_ && !n.broken_ && !beyondToBasic_) {
        // Of the needle's characters of the basic plane outside ASCII, the one the fewest
        // characters fold to (or to a text holding it): a haystack without any of them cannot
        // match, which is asked before the haystack is folded.
        const std::uint8_t* s = bytesOf(n.folded_);
        const auto length = static_cast<int32_t>(n.folded_.size());
        for (int32_t i = 0; i < length;) {
            const int32_t start = i;
            UChar32 c = 0;
            U8_NEXT(s, i, length, c);
            if (c < 0x80 || c >= 0x10000) continue;
            const std::string_view self(n.folded_.data() + start,
                                        static_cast<std::size_t>(i - start));
            std::vector<std::string> keys{std::string(self)};
            for (std::size_t e = 0; e < entries_.size(); ++e) {
                const std::uint16_t at = entries_[e];
                if (at == 0) continue;
                const std::string_view folding(pool_.data() + at + 1,
                                               static_cast<unsigned char>(pool_[at]));
                if (folding.find(self) == std::string_view::npos) continue;
                // The character of entry `e`: its block's place in blockOf_ gives its high byte.
                for (std::size_t high = 0; high < blockOf_.size(); ++high) {
                    if (blockOf_[high] != e / 256) continue;
                    char bytes[4];
                    int32_t k = 0;
                    U8_APPEND_UNSAFE(bytes, k, static_cast<UChar32>(high << 8 | (e & 0xFF)));
                    keys.emplace_back(bytes, static_cast<std::size_t>(k));
                }
            }
            if (n.keys_.empty() || keys.size() < n.keys_.size()) n.keys_ = std::move(keys);
        }
    }
    return n;
}
bool CaseFolder::endsBeforeMark(std::string_view haystack, std::size_t end) const {
    if (end >= haystack.size() || static_cast<unsigned char>(haystack[end]) < 0x80) return false;
    auto i = static_cast<int32_t>(end);
    UChar32 c = 0;
    U8_NEXT(bytesOf(haystack), i, static_cast<int32_t>(haystack.size()), c);
    return c >= 0 && u_hasBinaryProperty(c, UCHAR_GRAPHEME_EXTEND);
}

bool CaseFolder::foldsToNeedlesBytes(std::string_view haystack, const Needle& needle) const {
    const std::uint8_t* s = bytesOf(haystack);
    const auto length = static_cast<int32_t>(haystack.size());
    // Such a character starts with one of the needle's first bytes, which no byte inside a
    // character is: each is looked for where it stands.
    for (const unsigned char lead : needle.leads_) {
        for (const void* p = std::memchr(s, lead, haystack.size()); p != nullptr;) {
            const auto at = static_cast<int32_t>(static_cast<const std::uint8_t*>(p) - s);
            int32_t i = at;
            UChar32 c = 0;
            U8_NEXT(s, i, length, c);
            p = at + 1 < length
                    ? std::memchr(s + at + 1, lead, static_cast<std::size_t>(length - at - 1))
                    : nullptr;
            if (c < 0) continue;
            if (c >= 0x10000) {
                if (beyondToAscii_) return true;
                continue;
            }
            if ((toAscii_[static_cast<std::size_t>(c) >> 6] >> (c & 63) & 1) == 0) continue;
            char folded[kMostBytes];
            const std::size_t n = foldOne(static_cast<char32_t>(c), folded);
            for (std::size_t k = 0; k < n; ++k) {
                const auto b = static_cast<unsigned char>(folded[k]);
                if (b < 0x80 && (needle.bytes_[b >> 6] >> (b & 63) & 1)) return true;
            }
        }
    }
    return false;
}

CaseFolder::Match CaseFolder::findAscii(std::string_view haystack, const Needle& needle) const {
    const std::string& n = needle.folded_;
    if (n.size() > haystack.size()) return {};
    const char* const begin = haystack.data();
    const std::size_t span = haystack.size() - n.size() + 1;  // the possible starts
    const unsigned char a = needle.first_[0];
    const unsigned char b = needle.first_[1];
    // The next place of each of the two bytes, each looked for again only once passed.
    const auto next = [&](unsigned char byte, std::size_t from) -> const char* {
        return from < span ? static_cast<const char*>(std::memchr(begin + from, byte, span - from))
                           : nullptr;
    };
    const char* pa = next(a, 0);
    const char* pb = b == a ? nullptr : next(b, 0);
    while (pa || pb) {
        const char* at = !pb || (pa && pa < pb) ? pa : pb;
        const auto start = static_cast<std::size_t>(at - begin);
        std::size_t k = 1;
        while (k < n.size()) {
            const auto h = static_cast<unsigned char>(at[k]);
            if (h >= 0x80 || ascii_[h] != static_cast<unsigned char>(n[k])) break;
            ++k;
        }
        if (k == n.size() && !endsBeforeMark(haystack, start + n.size()))
            return {start, n.size(), true};
        if (at == pa)
            pa = next(a, start + 1);
        else
            pb = next(b, start + 1);
    }
    return {};
}

CaseFolder::Match CaseFolder::findFolded(std::string_view haystack, const Needle& needle) const {
    if (!needle.keys_.empty()) {
        // Each key looked for by its last byte, which is rarer in a text than its first (the
        // first byte of "ü" starts most accented Latin letters).
        const auto holds = [haystack](const std::string& key) {
            const std::size_t last = key.size() - 1;
            const char* const begin = haystack.data();
            const char* const end = begin + haystack.size();
            for (const char* p = begin + last; p < end;) {
                p = static_cast<const char*>(
                    std::memchr(p, key[last], static_cast<std::size_t>(end - p)));
                if (p == nullptr) return false;
                if (std::memcmp(p - last, key.data(), last) == 0) return true;
                ++p;
            }
            return false;
        };
        if (std::none_of(needle.keys_.begin(), needle.keys_.end(), holds)) return {};
    }
    thread_local std::string folded;
    thread_local std::vector<std::uint32_t> from;  // for each folded byte, its character's start
    foldText(haystack, folded, &from, kBrokenInHaystack, ascii_,
             [this](char32_t c, char* o) { return foldOne(c, o); });
    const std::string_view f(folded);
    const std::string_view n(needle.folded_);
    for (std::size_t k = f.find(n); k != std::string_view::npos; k = f.find(n, k + 1)) {
        if (k > 0 && from[k] == from[k - 1]) continue;  // starts inside one character's folding
        const std::size_t e = k + n.size();
        if (e < f.size() && from[e] == from[e - 1]) continue;  // ends inside one
        const std::size_t end = e == f.size() ? haystack.size() : from[e];
        if (endsBeforeMark(haystack, end)) continue;
        return {from[k], end - from[k], true};
    }
    return {};
}

CaseFolder::Match CaseFolder::find(std::string_view haystack, const Needle& needle) const {
    if (needle.folded_.empty()) return {0, 0, true};
    if (needle.broken_ || haystack.size() > INT32_MAX) return {};
    if (needle.ascii_ && !foldsToNeedlesBytes(haystack, needle)) return findAscii(haystack, needle);
    return findFolded(haystack, needle);
}

}  // namespace rt
