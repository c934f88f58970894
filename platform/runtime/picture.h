#pragma once
// Pictures: how a value is shown in a control or a report, and how typed text is read back.
//
//   sN          a text shown in at most N characters ("s20", "s45", "s1")
//   d1          a date (day number) as m/d/yy, without leading zeros: 7/4/26
//   d01         a date as mm/dd/yy, each part two digits: 07/04/26
//   nN, NN      a whole number right-aligned in N characters, blank-filled: N3 of 7 is "  7"
//   p...p       a pattern: text, and digit positions '<' (blank when leading) and '#' (always a
//               digit): "pPage <<<#p" of 7 is "Page    7"
//
// A value that does not fit its picture is rejected, never mangled: formatting returns false (the
// caller shows the picture's width of '#'), deformatting returns false and the caller refuses the
// input.

#include <cstdint>
#include <string>
#include <string_view>

namespace rt {

class Picture {
public:
    enum class Kind { None, String, Date, Number, Pattern };

    Picture() = default;
    // Parses a picture text; an unknown picture gives Kind::None (texts pass through unchanged).
    explicit Picture(std::string_view text);

    Kind kind() const { return kind_; }
    // Characters the picture shows (0 for Kind::None).
    int width() const { return width_; }
    // For dates: whether parts carry leading zeros (d01).
    bool zeroPadded() const { return zeroPadded_; }
    const std::string& text() const { return text_; }

    // Formats a number (dates: a day number, 0 showing as blank).
    bool format(std::int64_t value, std::string& out) const;
    // Formats a text (Kind::String cuts to the width; other kinds read the text as a number,
    // so the date field holding its day number as digits formats as a date).
    bool format(std::string_view value, std::string& out) const;
    // Reads typed text back: for dates a day number (blank input gives 0), for numbers the
    // value. False for text that is not a value of the picture (13/45/26, "12a").
    bool deformat(std::string_view typed, std::int64_t& value) const;

private:
    Kind kind_ = Kind::None;
    int width_ = 0;
    bool zeroPadded_ = false;
    std::string text_;
    std::string pattern_;
};

// format(value, picture) in one call; a value that does not fit gives the width in '#'.
std::string format(std::int64_t value, std::string_view picture);
std::string format(std::string_view value, std::string_view picture);

// The language's conversion of text to a number: leading blanks skipped, an optional sign, then
// digits up to the first other character; no digits gives 0. Never fails.
std::int64_t toNumber(std::string_view s);

}  // namespace rt
