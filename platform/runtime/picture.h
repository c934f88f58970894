#pragma once
// Pictures: how a value is shown in a control or a report, and how typed text is read back.
// A picture may be written with a leading '@'; its letter may be upper or lower case.
//
//   sN          a text shown in at most N characters ("s20", "s45", "s1"); the cut text is
//               given without its trailing blanks (the control or report aligns it)
//   d1          a date (day number) without leading zeros: 7/4/26
//   d01         a date with each part of two digits: 07/04/26
//               Dates are shown in the order in force (date_order.h: month/day/year as here,
//               day/month/year as 4/7/26, 4.7.26, or year/month/day as 2026/7/4), with its
//               separator. Dates are not padded to the width (10); day number 0 shows as "". The
//               year has two digits when expandTwoDigitYear (calendar.h) reads them back as the
//               same year, and all four otherwise (9/14/1926 in 2026), so that what a date
//               field shows always reads back as the day it holds; where the year comes first
//               it has four digits always.
//   nN, NN      a whole number right-aligned in N characters, blank-filled: N3 of 7 is "  7";
//               a negative number shows its '-' before the digits (n3 of -5 is " -5")
//   p...p       a pattern, between two p's: text, and digit positions '<' (blank when leading)
//               and '#' (always a digit): "pPage <<<#p" of 7 is "Page    7". The number's
//               digits fill the positions from the right; a '#' makes every position after it a
//               digit ("p#<<p" of 7 is "007"); a negative number puts its '-' in the last blank
//               position before the digits. Other characters are shown as they are.
//
// Typed dates are read in the order in force, each part of one or two digits and the year of two
// or four (m/d/yy, mm/dd/yyyy, ... in month/day/year), with '/', '-' or '.' as the separator
// (the same one twice), blanks around them ignored; blank is no date (0). A two-digit year is
// placed by expandTwoDigitYear (calendar.h) with the current year of the runtime's clock. A date
// that does not exist or has no day number, a missing part, a part with too many digits and any
// other character are refused. Typed numbers (nN, and any picture other than a date or a pattern)
// are an optional sign and digits, blanks around them ignored, blank is 0; a number that the
// picture could not show is refused. A pattern reads the text as it shows it ("Page   12") or the
// bare number ("12").
//
// A value that does not fit its picture is rejected, never mangled: formatting returns false and
// leaves `out` as it was (the caller shows the picture's width of '#'; a day number without a
// date, n2 of 123 and a pattern with too few positions do not fit); deformatting returns false,
// leaves `value` as it was, and the caller refuses the input.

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

    // Formats a number (dates: a day number, 0 showing as blank). Through Kind::String a
    // number is not cut: it fits or fails; Kind::None gives its plain digits.
    bool format(std::int64_t value, std::string& out) const;
    // Formats a text (Kind::String cuts to the width; Kind::None passes it through unchanged;
    // other kinds read the text with toNumber, so the date field holding its day number as
    // digits formats as a date).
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

// What a refused date is answered with, in the order in force: the range of the calendar and an
// example ("Type a date from 12/29/1800 to 12/31/9999 as month/day/year, for example 9/14/26.").
std::string dateHint();

// The language's conversion of text to a number: leading blanks skipped, an optional sign, then
// digits up to the first other character; no digits gives 0. Never fails: a number past the
// 64-bit range gives the nearest end of it.
std::int64_t toNumber(std::string_view s);

}  // namespace rt
