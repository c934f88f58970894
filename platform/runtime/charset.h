#pragma once
// The file's character set. Texts are stored one byte per character in Windows-1252; the toolkit
// works in Unicode. These convert at the boundary. A character the file cannot store is never
// replaced silently: the conversion reports it and the caller refuses or tells the user.

#include <string>
#include <string_view>

namespace rt {

// Whether the Unicode code point has a Windows-1252 byte.
bool isStorable(char32_t c);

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

// The number of characters (code points) of a UTF-8 text: its bytes but the continuation bytes.
std::size_t characterCount(std::string_view utf8);

// A text of the system's (UTF-8: a path, a file's name) as a text of the program's own that
// shows every character of it in messages, captions and menu items. A character Windows-1252
// has is its byte; any other, and the byte 0x81 itself, is written as the byte 0x81, the code
// point in hexadecimal and ';'. Invalid UTF-8 shows as U+FFFD. Only what is shown passes
// through here: a field's text never does, so it reads back as it was stored.
std::string shown(std::string_view utf8);
// A shown text as the screen shows it, in UTF-16 and in UTF-8. A 0x81 not followed by a
// reference (as shown() writes them) is the character U+0081, as toUtf16 reads it.
std::u16string shownToUtf16(std::string_view text);
std::string shownToUtf8(std::string_view text);

// The same for UTF-16, the toolkit's own form (a lone surrogate counts as invalid).
std::u16string toUtf16(std::string_view bytes);
bool fromUtf16(std::u16string_view text, std::string& out, std::u16string* leftOut = nullptr);

}  // namespace rt
