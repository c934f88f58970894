#include "platform/runtime/collation.h"

#include "platform/runtime/charset.h"

#include <unicode/ucol.h>
#include <unicode/uiter.h>
#include <unicode/uloc.h>
#include <unicode/ustring.h>
#include <unicode/uversion.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

namespace rt {

struct Collation::Collator {
    UCollator* icu = nullptr;
    std::string locale;
    std::string version;
    // The primary weights of A to Z, for letterOf().
    std::vector<std::string> letters;

    ~Collator() {
        if (icu != nullptr) ucol_close(icu);
    }
};

namespace {

UCollator* openAtSecondaryStrength(const char* icuLocale) {
    UErrorCode status = U_ZERO_ERROR;
    UCollator* icu = ucol_open(icuLocale, &status);
    // A locale without rules of its own is no failure: the collator falls back to its language's
    // rules (U_USING_FALLBACK_WARNING) or to the root collation (U_USING_DEFAULT_WARNING), and
    // its actual locale says which. A failure leaves no collator.
    if (U_FAILURE(status)) {
        if (icu != nullptr) ucol_close(icu);
        return nullptr;
    }
    ucol_setStrength(icu, UCOL_SECONDARY);
    return icu;
}

std::string_view withoutTrailingBlanks(std::string_view text) {
    const std::size_t end = text.find_last_not_of(' ');
    return end == std::string_view::npos ? std::string_view{} : text.substr(0, end + 1);
}

std::string environmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string{} : std::string(value);
}

// The text in UTF-16, ill-formed sequences each as U+FFFD; `room` is used when it is big enough.
std::u16string_view inUtf16(std::string_view utf8, std::vector<UChar>& room) {
    // A UTF-8 text never takes more UTF-16 units than it has bytes.
    if (room.size() < utf8.size() + 1) room.resize(utf8.size() + 1);
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8WithSub(room.data(), static_cast<int32_t>(room.size()), &length, utf8.data(),
                         static_cast<int32_t>(utf8.size()), 0xFFFD, nullptr, &status);
    // It fails only for a text of more than 2^31 units, which no field holds.
    if (U_FAILURE(status)) return {};
    return {room.data(), static_cast<std::size_t>(length)};
}

// The primary level of a text's sort key: its bytes before the first level separator 0x01 (or
// the closing 0x00).
std::string primaryWeights(const Collation& collation, std::string_view text) {
    std::string key;
    collation.appendSortKey(text, key);
    key.resize(key.find_first_of(std::string_view("\x00\x01", 2)));
    return key;
}

}  // namespace

Collation::Collation(std::string_view localeName) : collator_(std::make_unique<Collator>()) {
    const std::string icuLocale = collatorLocaleName(localeName);
    collator_->icu = openAtSecondaryStrength(icuLocale.empty() ? "root" : icuLocale.c_str());
    if (collator_->icu == nullptr) collator_->icu = openAtSecondaryStrength("root");
    if (collator_->icu == nullptr) throw std::bad_alloc();
    UErrorCode status = U_ZERO_ERROR;
    const char* actual = ucol_getLocaleByType(collator_->icu, ULOC_ACTUAL_LOCALE, &status);
    collator_->locale = U_SUCCESS(status) && actual != nullptr && *actual != '\0' ? actual : "root";
    UVersionInfo version;
    ucol_getVersion(collator_->icu, version);
    char text[U_MAX_VERSION_STRING_LENGTH] = {};
    u_versionToString(version, text);
    collator_->version = text;
    for (char letter = 'A'; letter <= 'Z'; ++letter)
        collator_->letters.push_back(primaryWeights(*this, std::string_view(&letter, 1)));
}

Collation::~Collation() = default;

const Collation& Collation::desktop() {
    static const Collation collation(desktopLocaleName());
    return collation;
}

std::string Collation::desktopLocaleName() {
    for (const char* name : {"LC_ALL", "LC_COLLATE", "LANG"}) {
        std::string value = environmentValue(name);
        if (!value.empty()) return value;
    }
    return {};
}

std::string Collation::collatorLocaleName(std::string_view cLocaleName) {
    std::string_view name = cLocaleName;
    std::string_view modifier;
    if (const std::size_t at = name.find('@'); at != std::string_view::npos) {
        modifier = name.substr(at + 1);
        name = name.substr(0, at);
    }
    if (const std::size_t dot = name.find('.'); dot != std::string_view::npos)
        name = name.substr(0, dot);
    if (name == "C" || name == "POSIX") return {};
    std::string script;
    if (modifier == "latin")
        script = "Latn";
    else if (modifier == "cyrillic")
        script = "Cyrl";
    if (script.empty()) return std::string(name);
    const std::size_t underscore = name.find('_');
    if (underscore == std::string_view::npos) return std::string(name) + "_" + script;
    return std::string(name.substr(0, underscore)) + "_" + script +
           std::string(name.substr(underscore));
}

void Collation::appendSortKey(std::string_view utf8, std::string& out) const {
    thread_local std::vector<UChar> room;
    const std::u16string_view text = inUtf16(withoutTrailingBlanks(utf8), room);
    const std::size_t start = out.size();
    // Most names' keys fit in a few bytes a character; the collator says how many it needs when
    // they do not, and is asked again with that room.
    std::size_t roomForKey = 16 + 4 * text.size();
    for (;;) {
        out.resize(start + roomForKey);
        const int32_t needed = ucol_getSortKey(
            collator_->icu, text.data(), static_cast<int32_t>(text.size()),
            reinterpret_cast<uint8_t*>(out.data() + start), static_cast<int32_t>(roomForKey));
        if (needed <= static_cast<int32_t>(roomForKey)) {
            // The length counts the key's closing 0x00.
            out.resize(start + static_cast<std::size_t>(needed));
            return;
        }
        roomForKey = static_cast<std::size_t>(needed);
    }
}

std::size_t Collation::sortKeyBeginning(std::string_view utf8, unsigned char* out,
                                        std::size_t size) const {
    utf8 = withoutTrailingBlanks(utf8);
    UCharIterator text;
    uiter_setUTF8(&text, utf8.data(), static_cast<int32_t>(utf8.size()));
    uint32_t state[2] = {0, 0};
    UErrorCode status = U_ZERO_ERROR;
    const int32_t written = ucol_nextSortKeyPart(collator_->icu, &text, state, out,
                                                 static_cast<int32_t>(size), &status);
    // It fails only for arguments out of range, which these never are: then nothing is written.
    if (U_FAILURE(status) || written < 0) return 0;
    return static_cast<std::size_t>(written);
}

std::strong_ordering Collation::compare(std::string_view a, std::string_view b) const {
    a = withoutTrailingBlanks(a);
    b = withoutTrailingBlanks(b);
    // The collator fails only on a length below -1, which a view's never is.
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult result =
        ucol_strcollUTF8(collator_->icu, a.data(), static_cast<int32_t>(a.size()), b.data(),
                         static_cast<int32_t>(b.size()), &status);
    if (result == UCOL_LESS) return std::strong_ordering::less;
    if (result == UCOL_GREATER) return std::strong_ordering::greater;
    return std::strong_ordering::equal;
}

int Collation::letterOf(std::string_view utf8) const {
    const std::string_view text = withoutTrailingBlanks(utf8);
    if (text.empty()) return 0;
    std::size_t end = 0;
    nextCharacter(text, end);
    const std::string first = primaryWeights(*this, text.substr(0, end));
    const auto& letters = collator_->letters;
    const auto after = std::upper_bound(letters.begin(), letters.end(), first);
    const int letter = static_cast<int>(after - letters.begin());
    if (letter == 26 && first != letters.back()) return 27;
    return letter;
}

const std::string& Collation::locale() const {
    return collator_->locale;
}

const std::string& Collation::version() const {
    return collator_->version;
}

}  // namespace rt
