#pragma once
// Character sets. The program's texts are UTF-8, as the system's are (paths, file names, the
// toolkit's texts once converted). A class file of the first version stores its texts one byte a
// character in Windows-1252: its record codec converts at the file; a file of the second version
// stores UTF-8. The entry controls and the spreadsheet import refuse what the open file cannot
// store (fieldTakes, the one rule of it); a character is never replaced silently.

#include <cstdint>
#include <string>
#include <string_view>

namespace rt {

// Whether a class file of the first version can store the Unicode code point: whether
// Windows-1252 has a byte for it. What the fields and the spreadsheet import take is fieldTakes
// below, which asks this for a file of the first version.
bool isStorable(char32_t c);

// The character at s[i] (a UTF-8 text), advancing i past it. A malformed sequence (a stray
// continuation byte, a truncated sequence, an overlong form, a surrogate, a value past U+10FFFF)
// gives U+FFFD and is passed over by its longest well-formed start, at least one byte, so the
// bytes after it are read as characters of their own; nothing past s is read. i < s.size().
char32_t nextCharacter(std::string_view s, std::size_t& i);

// The UTF-8 form of a code point, appended to `out`.
void appendCharacter(char32_t c, std::string& out);

// The Windows-1252 code a character is listed by: its byte, or 0x100 plus the code point for a
// character that code has none for (see compareListed in text.h).
std::uint32_t listedCode(char32_t c);

// Windows-1252 bytes to UTF-8. Every byte converts (the five unassigned bytes map to the C1
// control characters of the same value, so nothing read from a file is lost).
std::string toUtf8(std::string_view bytes);
// The same, appended to `out`.
void appendUtf8(std::string_view bytes, std::string& out);

// The characters of a UTF-8 text; an invalid sequence gives U+FFFD.
std::u32string toUtf32(std::string_view utf8);

// Whether the bytes are well-formed UTF-8 throughout.
bool isUtf8(std::string_view bytes);

// UTF-8 to Windows-1252. Returns false and leaves out every character that cannot be stored
// (and every invalid UTF-8 sequence); `out` then holds the rest, and `leftOut` (if given) the
// characters left out, in UTF-8 and in their order, an invalid sequence as U+FFFD. `out` and
// `leftOut` are replaced, not appended to. The C1 controls other than the five above (U+0080,
// U+0082, ...) have no byte: their bytes hold other characters.
bool fromUtf8(std::string_view utf8, std::string& out, std::string* leftOut = nullptr);

// What the fields of every window take: the characters the open class file can store. The
// program says so when it opens a class file; until then fields take what a file of the first
// version stores.
enum class FieldCharacters {
    Windows1252,  // a file of the first version: the characters Windows-1252 has (isStorable)
    Unicode,      // a file of the second version: any character but the controls refused above
};
void setFieldCharacters(FieldCharacters characters);
FieldCharacters fieldCharacters();
// Whether a field takes the character, typed, pasted, dropped or committed by an input method:
// the one rule every field asks. A file of the second version takes every character the first
// takes and every one Windows-1252 lacks, but for the C1 controls (U+0080 to U+009F) the first
// refuses, a surrogate and U+FFFD (what an unpaired surrogate is read as).
bool fieldTakes(char32_t c);

// The characters of a UTF-8 text that the open class file cannot store (fieldTakes), in their
// order, an invalid sequence as U+FFFD; empty when it can store them all.
std::string unstorable(std::string_view utf8);

// The number of characters (code points) of a UTF-8 text: its bytes but the continuation bytes.
std::size_t characterCount(std::string_view utf8);

}  // namespace rt
