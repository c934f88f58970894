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

// The same for UTF-16, the toolkit's own form (a lone surrogate counts as invalid).
std::u16string toUtf16(std::string_view bytes);
bool fromUtf16(std::u16string_view text, std::string& out, std::u16string* leftOut = nullptr);

}  // namespace rt
