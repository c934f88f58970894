/*
 * Checks how a picture turns values into shown text and typed text back into values, over parsing,
 * dates, numbers and plain texts. Most tests walk tables of cases: some go through googletest
 * parameters, so each row is a named test, and others loop over a local array. Two layers are held
 * to different promises: the Picture methods report a refusal and leave the caller's output alone,
 * while the free rt::format always returns text and fills the width with '#' when a value does not
 * fit. Tests whose results depend on two-digit years run on a fixture with a fixed clock, because
 * the meaning of such a year moves with today's year.
 */
#include "platform/runtime/picture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <ostream>
#include <string>

#include "platform/runtime/calendar.h"
#include "tests/runtime/fixed_clock.h"

namespace {

using rt::Picture;

// A test name from any text: letters and digits kept, the rest '_', and the row's index.
std::string caseName(std::string_view text, std::size_t index) {
    std::string name;
    for (char c : text)
        name +=
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ? c : '_';
    // The index keeps names unique when different texts collapse to the same letters, which
    // googletest requires within a suite. "s-3", at index 15 of the parse table, becomes "s_3_15",
    // and the empty picture at index 12 becomes "_12".
    return name + "_" + std::to_string(index);
}

// Two-digit years are placed relative to this day's year (2026: 47..99 are 19xx).
class PictureTest : public testing::Test {
protected:
    // Googletest builds a new fixture for each test, so a test that moves the day with setDay does
    // not change the year the next one starts from.
    testing_rt::FixedClock clock_{2026, 6, 15};
};

// Starts from -999 so that a refused text can be recognised: deformat must leave the value alone,
// and callers then expect -999 back along with ok set to false.
std::int64_t deformatted(std::string_view picture, std::string_view typed, bool& ok) {
    std::int64_t value = -999;
    ok = Picture(picture).deformat(typed, value);
    return value;
}

// ---- parsing ------------------------------------------------------------------------------

struct ParseCase {
    const char* text;
    Picture::Kind kind;
    int width;
};

// Googletest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// type it prints. Without it a failing row would be shown as raw bytes.
void PrintTo(const ParseCase& c, std::ostream* os) {
    *os << "'" << c.text << "'";
}

class PictureParse : public testing::TestWithParam<ParseCase> {};

TEST_P(PictureParse, KindAndWidth) {
    const ParseCase& c = GetParam();
    const Picture p(c.text);
    EXPECT_EQ(p.kind(), c.kind) << c.text;
    EXPECT_EQ(p.width(), c.width) << c.text;
    // The text comes back unchanged even for a picture of kind None.
    EXPECT_EQ(p.text(), c.text);
}

using K = Picture::Kind;
// The type letter is read in either case and may follow an '@'. A pattern's width counts what
// stands between its two p's: "Page " is five and "<<<#" four, which gives 9. Dates are 10 wide,
// room for 12/31/9999. Among the refused rows, "n03" fails for its leading zero although "d01" is
// a picture, "pPage" lacks its closing p, and the last width is too large for an int.
INSTANTIATE_TEST_SUITE_P(
    Picture, PictureParse,
    testing::Values(ParseCase{"s20", K::String, 20}, ParseCase{"s1", K::String, 1},
                    ParseCase{"S45", K::String, 45}, ParseCase{"@s24", K::String, 24},
                    ParseCase{"s2000", K::String, 2000}, ParseCase{"d1", K::Date, 10},
                    ParseCase{"d01", K::Date, 10}, ParseCase{"n2", K::Number, 2},
                    ParseCase{"N3", K::Number, 3}, ParseCase{"n5", K::Number, 5},
                    ParseCase{"pPage <<<#p", K::Pattern, 9}, ParseCase{"P<<#P", K::Pattern, 3},
                    // Not pictures of ours: shown as they are.
                    ParseCase{"", K::None, 0}, ParseCase{"s", K::None, 0},
                    ParseCase{"s0", K::None, 0}, ParseCase{"s-3", K::None, 0},
                    ParseCase{"n03", K::None, 0}, ParseCase{"n3x", K::None, 0},
                    ParseCase{"d2", K::None, 0}, ParseCase{"pPage", K::None, 0},
                    ParseCase{"x5", K::None, 0}, ParseCase{"s99999999999999999999", K::None, 0}),
    [](const auto& info) { return caseName(info.param.text, info.index); });

TEST(Picture, ZeroPaddedDates) {
    EXPECT_TRUE(Picture("d01").zeroPadded());
    EXPECT_FALSE(Picture("d1").zeroPadded());
}

// ---- dates ----------------------------------------------------------------------------------

struct DateCase {
    int year, month, day;
    const char* d1;
    const char* d01;
};

void PrintTo(const DateCase& c, std::ostream* os) {
    *os << c.d1;
}

// Takes WithParamInterface rather than TestWithParam because PictureTest already derives from
// testing::Test, and a second copy of that base would not work.
class DateRoundTrip : public PictureTest, public testing::WithParamInterface<DateCase> {};

TEST_P(DateRoundTrip, FormatsAndReadsBack) {
    const DateCase& c = GetParam();
    const std::int32_t n = rt::dayNumber(c.year, c.month, c.day);
    // Zero is the value that shows as blank, so a day that came out as 0 would make the
    // comparisons below meaningless; the test stops here instead.
    ASSERT_NE(n, 0);
    EXPECT_EQ(rt::format(n, "d1"), c.d1);
    EXPECT_EQ(rt::format(n, "d01"), c.d01);
    // Either picture reads either form.
    for (const char* picture : {"d1", "d01"}) {
        bool ok = false;
        EXPECT_EQ(deformatted(picture, c.d1, ok), n) << picture << " of " << c.d1;
        EXPECT_TRUE(ok);
        EXPECT_EQ(deformatted(picture, c.d01, ok), n) << picture << " of " << c.d01;
        EXPECT_TRUE(ok);
    }
}

// 2046 and 1947 are the two ends of the century window for the fixture's 2026, the last and first
// years that still show with two digits.
INSTANTIATE_TEST_SUITE_P(Picture, DateRoundTrip,
                         testing::Values(DateCase{2026, 7, 4, "7/4/26", "07/04/26"},
                                         DateCase{2026, 12, 31, "12/31/26", "12/31/26"},
                                         DateCase{2000, 1, 1, "1/1/00", "01/01/00"},
                                         DateCase{2024, 2, 29, "2/29/24", "02/29/24"},
                                         DateCase{2046, 10, 5, "10/5/46", "10/05/46"},
                                         DateCase{1947, 1, 1, "1/1/47", "01/01/47"},
                                         DateCase{1999, 11, 9, "11/9/99", "11/09/99"},
                                         DateCase{2009, 9, 30, "9/30/09", "09/30/09"}),
                         [](const auto& info) { return caseName(info.param.d01, info.index); });

// What a date field shows reads back as the day it holds, whatever the year and however far
// the two-digit window has moved since the day was stored: two digits where they read back as
// the same year, four where they would not.
TEST_F(PictureTest, ShownDatesReadBackAsTheSameDay) {
    struct Case {
        int today;  // the year of the clock
        int year, month, day;
        const char* d1;
        const char* d01;
    };
    // The rows imply a window of a hundred years that ends 20 years after today's. In 2026 it runs
    // from 1947 to 2046, so 1946 and 2047 need four digits. In 2031 it starts at 1952, so 1950
    // needs four while 2051 shows as 51. In 2080 it runs from 2001 to 2100, so 2100 shows as 00
    // and 2000 is written out.
    constexpr Case kCases[] = {
        {2026, 1926, 9, 14, "9/14/1926", "09/14/1926"},
        {2026, 2100, 1, 1, "1/1/2100", "01/01/2100"},
        {2026, 9999, 12, 31, "12/31/9999", "12/31/9999"},
        {2026, 1800, 12, 29, "12/29/1800", "12/29/1800"},
        {2026, 1946, 12, 31, "12/31/1946", "12/31/1946"},
        {2026, 1947, 1, 1, "1/1/47", "01/01/47"},
        {2026, 2046, 12, 31, "12/31/46", "12/31/46"},
        {2026, 2047, 1, 1, "1/1/2047", "01/01/2047"},
        {2031, 1950, 3, 1, "3/1/1950", "03/01/1950"},
        {2031, 2051, 3, 1, "3/1/51", "03/01/51"},
        {2080, 2000, 6, 1, "6/1/2000", "06/01/2000"},
        {2080, 2100, 6, 1, "6/1/00", "06/01/00"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.d1) + " in " + std::to_string(c.today));
        // The clock has to move before the calls to format and deformat, since both must place
        // two-digit years by this case's year and not by the fixture's 2026.
        clock_.setDay(c.today, 6, 15);
        const std::int32_t n = rt::dayNumber(c.year, c.month, c.day);
        ASSERT_NE(n, 0);
        EXPECT_EQ(rt::format(n, "d1"), c.d1);
        EXPECT_EQ(rt::format(n, "d01"), c.d01);
        for (const char* shown : {c.d1, c.d01}) {
            bool ok = false;
            EXPECT_EQ(deformatted("d1", shown, ok), n) << shown;
            EXPECT_TRUE(ok) << shown;
        }
    }
}

TEST_F(PictureTest, DatesTypedInOtherForms) {
    struct Case {
        const char* typed;
        int year, month, day;
    };
    // Slash, dash and dot all separate, provided both separators are the same; the mixed "7/4-26"
    // is among the rejected texts below. Blanks around the date are passed over, and a four-digit
    // year is taken as written, so 1926 stays 1926 although 26 alone would mean 2026.
    constexpr Case kCases[] = {
        {"7/4/2026", 2026, 7, 4},     {"7-4-26", 2026, 7, 4},     {"7.4.26", 2026, 7, 4},
        {"  7/4/26  ", 2026, 7, 4},   {"07/4/1926", 1926, 7, 4},  {"1/1/1801", 1801, 1, 1},
        {"12/29/1800", 1800, 12, 29}, {"2/29/2000", 2000, 2, 29}, {"12/31/9999", 9999, 12, 31},
    };
    for (const Case& c : kCases) {
        bool ok = false;
        EXPECT_EQ(deformatted("d1", c.typed, ok), rt::dayNumber(c.year, c.month, c.day)) << c.typed;
        EXPECT_TRUE(ok) << c.typed;
    }
}

TEST_F(PictureTest, ImpossibleDatesAreRejected) {
    // Besides days the calendar lacks, such as 29 February 1900, these cover the form: a year has
    // two or four digits, a month or day at most two, and blanks may not stand inside. 28 December
    // 1800 is one day before the earliest date accepted. "72687" is a valid day number, but typed
    // text must be a date.
    constexpr const char* kTyped[] = {
        "13/45/26",  "2/30/26",  "2/29/25",    "2/29/1900", "4/31/26",    "0/1/26",
        "1/0/26",    "13/1/26",  "a/b/c",      "7/4",       "7/4/",       "/4/26",
        "7//26",     "7/4/026",  "7/4/20266",  "123/4/26",  "7/4-26",     "7/4/26x",
        "7 /4/26",   "x7/4/26",  "7/4/6",      "-7/4/26",   "12/28/1800", "1/1/1799",
        "1/1/10000", "1/1/1800", "11/30/1800", "7,4,26",    "7/4/26/1",   "72687",
    };
    for (const char* typed : kTyped) {
        for (const char* picture : {"d1", "d01"}) {
            std::int64_t value = 4242;
            EXPECT_FALSE(Picture(picture).deformat(typed, value)) << picture << " of " << typed;
            EXPECT_EQ(value, 4242) << "a rejected text leaves the value: " << typed;
        }
    }
}

// A blank field is accepted as 0, and 0 shows as an empty text, so clearing a date is not an error
// and survives a round trip.
TEST_F(PictureTest, BlankDateIsNoDate) {
    for (const char* typed : {"", "   "}) {
        bool ok = false;
        EXPECT_EQ(deformatted("d1", typed, ok), 0) << "'" << typed << "'";
        EXPECT_TRUE(ok);
    }
    EXPECT_EQ(rt::format(0, "d1"), "");
    EXPECT_EQ(rt::format(0, "d01"), "");
}

TEST_F(PictureTest, TwoDigitYearsFollowTodaysYear) {
    bool ok = false;
    EXPECT_EQ(deformatted("d1", "1/1/46", ok), rt::dayNumber(2046, 1, 1));
    EXPECT_EQ(deformatted("d1", "1/1/47", ok), rt::dayNumber(1947, 1, 1));
    // After the move to 2080 the same typed 47 means 2047 instead of 1947, and 00 means 2100
    // rather than 2000.
    clock_.setDay(2080, 3, 1);
    EXPECT_EQ(deformatted("d1", "1/1/47", ok), rt::dayNumber(2047, 1, 1));
    EXPECT_EQ(deformatted("d1", "1/1/00", ok), rt::dayNumber(2100, 1, 1));
    EXPECT_TRUE(ok);
}

// Negative numbers and those past the last day have no date. The method returns false and keeps
// the caller's text, while the free function gives ten '#', the width of a date picture even for
// d1, whose usual output is shorter.
TEST_F(PictureTest, DayNumbersWithoutADateDoNotFit) {
    std::string out = "kept";
    for (std::int64_t n : std::initializer_list<std::int64_t>{
             -1, std::int64_t{rt::lastDayNumber()} + 1, std::numeric_limits<std::int64_t>::max(),
             std::numeric_limits<std::int64_t>::min()}) {
        EXPECT_FALSE(Picture("d1").format(n, out)) << n;
        EXPECT_EQ(out, "kept");
        EXPECT_EQ(rt::format(n, "d01"), "##########") << n;
    }
}

// The date field holds its day number as digits, blank padded.
TEST_F(PictureTest, DateFieldTextFormatsAsADate) {
    // The text is converted to a number before the picture is applied: 72687 is 1 January 2000,
    // and an all-blank field becomes 0, which shows as no date.
    EXPECT_EQ(rt::format(std::string_view("72687               "), "d01"), "01/01/00");
    EXPECT_EQ(rt::format(std::string_view("                    "), "d1"), "");
}

// ---- numbers ------------------------------------------------------------------------------

struct NumberCase {
    const char* picture;
    std::int64_t value;
    const char* shown;
};

void PrintTo(const NumberCase& c, std::ostream* os) {
    *os << c.picture << " of " << c.value << " -> '" << c.shown << "'";
}

class NumberFormat : public testing::TestWithParam<NumberCase> {};

TEST_P(NumberFormat, Shows) {
    const NumberCase& c = GetParam();
    EXPECT_EQ(rt::format(c.value, c.picture), c.shown) << c.picture << " of " << c.value;
}

// A minus sign takes up a place, so -5 fits n2 and -10 does not. In a pattern '<' shows a leading
// zero as a blank, while '#' shows it as a digit and so does every place after it: 7 gives "  07"
// in "<<##" and "007" in "#<<". The last place shows its digit even when it is '<', so 0 in "<<<"
// is "  0". In "<<<#", 1234 fills the four places and -1234 would need five, which turns the whole
// width, literal text included, into '#'.
INSTANTIATE_TEST_SUITE_P(
    Picture, NumberFormat,
    testing::Values(
        NumberCase{"N3", 7, "  7"}, NumberCase{"n3", 7, "  7"}, NumberCase{"N3", 100, "100"},
        NumberCase{"n2", 10, "10"}, NumberCase{"N2", 1, " 1"}, NumberCase{"n4", 0, "   0"},
        NumberCase{"n5", 12345, "12345"}, NumberCase{"n3", -5, " -5"}, NumberCase{"n2", -5, "-5"},
        // Too wide for the picture: never cut.
        NumberCase{"n2", 123, "##"}, NumberCase{"N3", 1000, "###"}, NumberCase{"n2", -10, "##"},
        NumberCase{"n3", std::numeric_limits<std::int64_t>::min(), "###"},
        NumberCase{"n20", std::numeric_limits<std::int64_t>::min(), "-9223372036854775808"},
        // Patterns.
        NumberCase{"pPage <<<#p", 7, "Page    7"}, NumberCase{"pPage <<<#p", 12, "Page   12"},
        NumberCase{"pPage <<<#p", 1234, "Page 1234"}, NumberCase{"pPage <<<#p", 0, "Page    0"},
        NumberCase{"pPage <<<#p", -7, "Page   -7"}, NumberCase{"pPage <<<#p", 12345, "#########"},
        NumberCase{"pPage <<<#p", -1234, "#########"}, NumberCase{"p<<##p", 7, "  07"},
        NumberCase{"p#<<p", 7, "007"}, NumberCase{"p<<<p", 0, "  0"},
        NumberCase{"p(<<#) of 9p", 42, "( 42) of 9"},
        // Not a picture: the plain number.
        NumberCase{"x", -42, "-42"}),
    [](const auto& info) {
        // The value goes into the name as well, because several rows share one picture.
        return caseName(std::string(info.param.picture) + "_of_" + std::to_string(info.param.value),
                        info.index);
    });

TEST(Picture, NumbersReadBack) {
    struct Case {
        const char* picture;
        const char* typed;
        bool ok;
        std::int64_t value;
    };
    // Typed text may be padded with blanks but must otherwise be a whole number that fits the
    // picture, so "123" is refused by n2. A pattern takes either its full shown form or the number
    // alone, and its literal text must match in case: "page   12" fails. The last row fits its
    // width of 20 but is too large for 64 bits.
    constexpr Case kCases[] = {
        {"n3", "7", true, 7},
        {"N3", "  7", true, 7},
        {"n3", " 42 ", true, 42},
        {"n2", "", true, 0},
        {"n2", "-5", true, -5},
        {"n2", "+7", true, 7},
        {"n3", "007", true, 7},
        {"n2", "123", false, 0},
        {"n2", "-10", false, 0},
        {"n3", "12a", false, 0},
        {"n3", "1 2", false, 0},
        {"n3", "-", false, 0},
        {"n3", "- 5", false, 0},
        {"n5", "1e3", false, 0},
        {"n5", "0x10", false, 0},
        {"pPage <<<#p", "Page   12", true, 12},
        {"pPage <<<#p", "Page 1234", true, 1234},
        {"pPage <<<#p", "Page   -7", true, -7},
        {"pPage <<<#p", "12", true, 12},
        {"pPage <<<#p", "Page    7   ", true, 7},
        {"pPage <<<#p", "Page  1 2", false, 0},
        {"pPage <<<#p", "Page 12345", false, 0},
        {"pPage <<<#p", "Page   1x", false, 0},
        {"pPage <<<#p", "12345", false, 0},
        {"pPage <<<#p", "page   12", false, 0},
        {"s20", "42", true, 42},
        {"s20", "Adams", false, 0},
        {"n20", "99999999999999999999", false, 0},
    };
    for (const Case& c : kCases) {
        bool ok = false;
        const std::int64_t value = deformatted(c.picture, c.typed, ok);
        EXPECT_EQ(ok, c.ok) << c.picture << " of '" << c.typed << "'";
        // For a refused text the expected value is the -999 that deformatted starts from, not the
        // table's 0, which is only a filler there.
        EXPECT_EQ(value, c.ok ? c.value : -999)
            << c.picture << " of '" << c.typed << "' (a rejected text leaves the value)";
    }
}

// ---- texts ----------------------------------------------------------------------------------

TEST(Picture, StringsAreCutToTheirWidth) {
    struct Case {
        const char* picture;
        const char* value;
        const char* shown;
    };
    // Trailing blanks are dropped after the cut, not just before it: "ab  cdef" cut to 4 is "ab  "
    // and shows as "ab", and the s30 title loses the blank that falls in its 30th place. Leading
    // blanks stay. Text that goes through something that is not a picture keeps even its trailing
    // blanks.
    constexpr Case kCases[] = {
        {"s3", "abcdef", "abc"},
        {"s1", "AB", "A"},
        {"s2", "A", "A"},
        {"s20", "Adams               ", "Adams"},
        {"s4", "ab  cdef", "ab"},
        {"s24", "  leading kept", "  leading kept"},
        {"s30", "A Wrinkle in Time and a title longer than thirty",
         "A Wrinkle in Time and a title"},
        {"s5",
         "José Marí"
         "a",
         "José"},
        {"nope", "as it is  ", "as it is  "},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(rt::format(std::string_view(c.value), c.picture), c.shown) << c.picture;
    }
    // A number shown through a text picture is not cut.
    EXPECT_EQ(rt::format(42, "s2"), "42");
    // Three digits do not fit a width of two, so the number is replaced by '#' where a text would
    // have been shortened.
    EXPECT_EQ(rt::format(420, "s2"), "##");
}

// ---- text to number -------------------------------------------------------------------------

TEST(ToNumber, LanguageConversion) {
    constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
    constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
    struct Case {
        const char* text;
        std::int64_t value;
    };
    // Unlike deformat, this conversion never refuses: it skips leading blanks, takes an optional
    // sign and the digits right after it, and stops at the first other character, so "   42abc" is
    // 42 where n3 rejects "12a". A tab is not skipped, and a sign followed by a blank gives 0.
    // Values out of range stop at the nearest limit instead of wrapping, and the smallest value
    // must be reached exactly, although its digits without the sign exceed the largest.
    constexpr Case kCases[] = {
        {"42", 42},
        {"   42abc", 42},
        {"-17", -17},
        {"+3", 3},
        {"12 34", 12},
        {"72687               ", 72687},
        {"", 0},
        {"   ", 0},
        {"abc", 0},
        {"-", 0},
        {"- 5", 0},
        {"\t5", 0},
        {"007", 7},
        {"9223372036854775807", kMax},
        {"9223372036854775808", kMax},
        {"99999999999999999999999", kMax},
        {"-9223372036854775808", kMin},
        {"-9223372036854775809", kMin},
        {"-99999999999999999999999", kMin},
    };
    for (const Case& c : kCases) EXPECT_EQ(rt::toNumber(c.text), c.value) << "'" << c.text << "'";
}

}  // namespace
