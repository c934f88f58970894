#pragma once
// How a message names a character: by itself where it shows ink, by its Unicode name where it
// shows none.

#include <cstddef>
#include <string>
#include <string_view>

namespace rt {

// One character as a message names it, in UTF-8: the character itself in quotes ("\"ś\""), a
// combining mark on a dotted circle ("\"◌́\""), and one that shows no ink of its own (a control
// or format character, a space other than the blank, a private-use or unassigned code point) by
// its Unicode name ("ZERO WIDTH SPACE", "<control-0080>").
std::string characterName(char32_t c);

// The characters of a text named so, each once, in the order of the text, joined as a sentence
// joins them: "\"Ł\"", "\"Ł\" and \"ź\"", "\"Ł\", \"ź\" and \"ś\"". `count`, if given,
// receives the number of names.
std::string characterNames(std::u32string_view characters, std::size_t* count = nullptr);

}  // namespace rt
