#include "platform/runtime/character_name.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace rt {

namespace {

// The character's Unicode name; a character without one (a control, a private-use or unassigned
// code point) by the name's longer form ("<control-0080>").
std::string unicodeName(char32_t c) {
    char name[128];
    for (UCharNameChoice choice : {U_UNICODE_CHAR_NAME, U_CHAR_NAME_ALIAS, U_EXTENDED_CHAR_NAME}) {
        UErrorCode status = U_ZERO_ERROR;
        const int32_t n = u_charName(static_cast<UChar32>(c), choice, name, sizeof name, &status);
        if (U_SUCCESS(status) && n > 0) return std::string(name, static_cast<std::size_t>(n));
    }
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
    return code;
}

// Whether the character shows nothing of its own: the blank is the one space a reader sees as
// a blank.
bool showsNoInk(char32_t c) {
    if (c == U' ') return false;
    const auto cp = static_cast<UChar32>(c);
    if (u_hasBinaryProperty(cp, UCHAR_DEFAULT_IGNORABLE_CODE_POINT)) return true;
    switch (u_charType(cp)) {
        case U_CONTROL_CHAR:
        case U_FORMAT_CHAR:
        case U_SPACE_SEPARATOR:
        case U_LINE_SEPARATOR:
        case U_PARAGRAPH_SEPARATOR:
        case U_SURROGATE:
        case U_PRIVATE_USE_CHAR:
        case U_UNASSIGNED:
            return true;
        default:
            return false;
    }
}

bool isMark(char32_t c) {
    const auto type = u_charType(static_cast<UChar32>(c));
    return type == U_NON_SPACING_MARK || type == U_ENCLOSING_MARK ||
           type == U_COMBINING_SPACING_MARK;
}

void appendUtf8(char32_t c, std::string& out) {
    char bytes[U8_MAX_LENGTH];
    int32_t n = 0;
    U8_APPEND_UNSAFE(bytes, n, static_cast<UChar32>(c));
    out.append(bytes, static_cast<std::size_t>(n));
}

}  // namespace

std::string characterName(char32_t c) {
    if (showsNoInk(c)) return unicodeName(c);
    std::string out = "\"";
    if (isMark(c)) appendUtf8(U'\u25CC', out);  // a mark alone is shown on a dotted circle
    appendUtf8(c, out);
    out += '"';
    return out;
}

std::string characterNames(std::u32string_view characters, std::size_t* count) {
    std::vector<std::string> names;
    for (char32_t c : characters) {
        std::string name = characterName(c);
        if (std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(std::move(name));
    }
    if (count) *count = names.size();
    std::string out;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) out += i + 1 == names.size() ? " and " : ", ";
        out += names[i];
    }
    return out;
}

}  // namespace rt
