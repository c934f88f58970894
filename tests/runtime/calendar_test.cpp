/*
 * Checks the conversion between calendar dates and day numbers, the placing of two-digit years in
 * a century, and the clock that supplies today's date and the time. Known dates anchor the
 * numbering, a walk through the whole range then proves that it has no gaps, and further tests
 * cover what lies outside it. The clock tests depend on shared state, the installed clock: one
 * puts a fixed clock in place for a block, the other asks for the system clock before reading it.
 */
#include "platform/runtime/calendar.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "platform/runtime/clock.h"
#include "tests/runtime/fixed_clock.h"

namespace {

struct Anchor {
    const char* name;
    int year, month, day;
    std::int32_t number;
};

// Day 1 is 29 December 1800, so 1 January 1801 is day 4 after the 30th and 31st. The leap day of
// 2000 is 31 + 28 = 59 days after 1 January.
constexpr Anchor kAnchors[] = {
    {"FirstDay", 1800, 12, 29, 1},      {"FirstOf1801", 1801, 1, 1, 4},
    {"FirstOf2000", 2000, 1, 1, 72687}, {"LeapDay2000", 2000, 2, 29, 72687 + 59},
    {"FirstOf1900", 1900, 1, 1, 36163}, {"FirstOf1970", 1970, 1, 1, 61730},
};

// GoogleTest finds this by the argument's type and uses it to show a parameter in its messages.
void PrintTo(const Anchor& a, std::ostream* os) {
    *os << a.year << "-" << a.month << "-" << a.day << " = " << a.number;
}

class CalendarAnchor : public testing::TestWithParam<Anchor> {};

TEST_P(CalendarAnchor, DayNumberAndBack) {
    const Anchor& a = GetParam();
    EXPECT_EQ(rt::dayNumber(a.year, a.month, a.day), a.number);
    // Starts from the expected number, not from the result above, so an error in one direction
    // cannot hide one in the other.
    const rt::CivilDate c = rt::civilDate(a.number);
    EXPECT_EQ(c.year, a.year);
    EXPECT_EQ(c.month, a.month);
    EXPECT_EQ(c.day, a.day);
}

INSTANTIATE_TEST_SUITE_P(Calendar, CalendarAnchor, testing::ValuesIn(kAnchors),
                         [](const auto& info) { return std::string(info.param.name); });

// Century years are leap years only when 400 divides them: 2000 has a 29 February, 1900 and 2100
// have none. The differences check that the numbering follows the same rule, so 28 February to 1
// March is two days in 2000 and one in 1900.
TEST(Calendar, LeapYears) {
    EXPECT_FALSE(rt::isValidDate(1900, 2, 29));
    EXPECT_TRUE(rt::isValidDate(2000, 2, 29));
    EXPECT_TRUE(rt::isValidDate(2024, 2, 29));
    EXPECT_FALSE(rt::isValidDate(2023, 2, 29));
    EXPECT_FALSE(rt::isValidDate(2100, 2, 29));
    EXPECT_EQ(rt::dayNumber(1900, 3, 1) - rt::dayNumber(1900, 2, 28), 1);
    EXPECT_EQ(rt::dayNumber(2000, 3, 1) - rt::dayNumber(2000, 2, 28), 2);
    EXPECT_EQ(rt::dayNumber(2024, 3, 1) - rt::dayNumber(2024, 2, 28), 2);
    EXPECT_EQ(rt::dayNumber(2025, 1, 1) - rt::dayNumber(2024, 1, 1), 366);
    EXPECT_EQ(rt::dayNumber(1901, 1, 1) - rt::dayNumber(1900, 1, 1), 365);
}

TEST(Calendar, DatesThatDoNotExistHaveNoNumber) {
    struct Case {
        int year, month, day;
    };
    // Two kinds of date are refused: those no calendar has, such as 30 February, and real ones
    // outside the range, such as 28 December 1800, the day before day 1.
    constexpr Case kCases[] = {{2026, 13, 1},  {2026, 0, 1},  {2026, 2, 30},  {2026, 4, 31},
                               {2026, 1, 0},   {2026, 1, 32}, {1800, 12, 28}, {1800, 1, 1},
                               {1800, 11, 30}, {1700, 6, 1},  {10000, 1, 1},  {-5, 1, 1}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::to_string(c.year) + "-" + std::to_string(c.month) + "-" +
                     std::to_string(c.day));
        EXPECT_FALSE(rt::isValidDate(c.year, c.month, c.day));
        // Day numbers start at 1, which leaves 0 free to mean that there is no date.
        EXPECT_EQ(rt::dayNumber(c.year, c.month, c.day), 0);
    }
}

TEST(Calendar, NumbersOutsideTheRangeHaveNoDate) {
    // Takes both edges: 0 lies just before the first day, and the last number plus one just after
    // 31 December 9999. The answer for either is a date of zeros.
    for (std::int32_t n : {0, -1, -100000, rt::lastDayNumber() + 1}) {
        const rt::CivilDate c = rt::civilDate(n);
        EXPECT_EQ(c.year, 0) << n;
        EXPECT_EQ(c.month, 0) << n;
        EXPECT_EQ(c.day, 0) << n;
    }
    EXPECT_EQ(rt::lastDayNumber(), rt::dayNumber(9999, 12, 31));
}

// Walks every day of the range with a plain next-day rule and checks that the numbers count up
// by one and convert back.
TEST(Calendar, EveryDayOfTheRangeConvertsBothWays) {
    int y = 1800, m = 12, d = 29;
    for (std::int32_t n = 1; n <= rt::lastDayNumber(); ++n) {
        const rt::CivilDate c = rt::civilDate(n);
        // A plain comparison with FAIL stops at the first wrong day. With nearly three million
        // days, an EXPECT for each could flood the output after a single slip.
        if (c.year != y || c.month != m || c.day != d || rt::dayNumber(y, m, d) != n) {
            FAIL() << "day " << n << ": expected " << y << "-" << m << "-" << d << ", civil "
                   << c.year << "-" << c.month << "-" << c.day << ", number "
                   << rt::dayNumber(y, m, d);
        }
        // Tries the next day of the month and lets isValidDate say whether the month has ended.
        // After 28 February 2023 the 29th is refused, so the walk goes on to 1 March.
        if (rt::isValidDate(y, m, d + 1)) {
            ++d;
        } else if (m < 12) {
            ++m, d = 1;
        } else {
            ++y, m = 1, d = 1;
        }
    }
    // The last step leaves 31 December 9999 for 1 January 10000. Any other year here would mean
    // that the range ends on another day.
    EXPECT_EQ(y, 10000);
}

// The date field is ordered as text, which is calendar order only among day numbers of the same
// count of digits; five digits cover all the dates a class uses, 1974 to 2073 and more.
TEST(Calendar, FiveDigitDayNumbersCover1974To2073) {
    EXPECT_GE(rt::dayNumber(1974, 1, 1), 10000);
    EXPECT_LE(rt::dayNumber(2073, 12, 31), 99999);
    // These show how far five digits reach, from 1828 into 2074. From 100000 on, text order fails,
    // since "100000" sorts before "99999".
    EXPECT_EQ(rt::civilDate(10000).year, 1828);
    EXPECT_EQ(rt::civilDate(99999).year, 2074);
    EXPECT_EQ(rt::civilDate(100000).year, 2074);
}

struct WindowCase {
    int twoDigits;
    int reference;
    int year;
};

void PrintTo(const WindowCase& c, std::ostream* os) {
    *os << c.twoDigits << " with reference " << c.reference << " -> " << c.year;
}

class TwoDigitYearWindow : public testing::TestWithParam<WindowCase> {};

// The year is placed in the hundred years from 79 before the reference to 20 after it. With
// reference 2026 that is 1947 to 2046, so 46 becomes 2046 and 47 becomes 1947.
TEST_P(TwoDigitYearWindow, PlacesTheYear) {
    const WindowCase& c = GetParam();
    EXPECT_EQ(rt::expandTwoDigitYear(c.twoDigits, c.reference), c.year)
        << c.twoDigits << " with reference year " << c.reference;
}

INSTANTIATE_TEST_SUITE_P(Calendar, TwoDigitYearWindow,
                         testing::Values(WindowCase{0, 2026, 2000}, WindowCase{26, 2026, 2026},
                                         WindowCase{46, 2026, 2046}, WindowCase{47, 2026, 1947},
                                         WindowCase{99, 2026, 1999}, WindowCase{20, 2000, 2020},
                                         WindowCase{21, 2000, 1921}, WindowCase{99, 2079, 2099},
                                         WindowCase{0, 2079, 2000}, WindowCase{0, 2080, 2100},
                                         WindowCase{80, 2080, 2080}, WindowCase{1, 1999, 2001},
                                         WindowCase{20, 1999, 1920},
                                         // Not two digits: left as it is.
                                         WindowCase{100, 2026, 100}, WindowCase{-1, 2026, -1},
                                         WindowCase{2026, 2026, 2026}),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, so a
                             // minus sign is spelt out: -1 becomes "minus1_in_2026". The reference
                             // is part of the name because values such as 0 and 99 occur more than
                             // once, and names must be unique.
                             const WindowCase& c = info.param;
                             return (c.twoDigits < 0 ? "minus" + std::to_string(-c.twoDigits)
                                                     : std::to_string(c.twoDigits)) +
                                    "_in_" + std::to_string(c.reference);
                         });

TEST(Calendar, TodayAndClockComeFromTheInstalledClock) {
    {
        // Takes the place of the system clock until the end of this block, so the last check has
        // to stay outside it.
        testing_rt::FixedClock fixed(1901, 7, 4, 4320001);
        EXPECT_EQ(rt::today(), rt::dayNumber(1901, 7, 4));
        EXPECT_EQ(rt::clock(), 4320001);
        fixed.setDay(1902, 1, 1);
        EXPECT_EQ(rt::today(), rt::dayNumber(1902, 1, 1));
    }
    // Back on the system clock, which is not in 1902.
    EXPECT_GT(rt::today(), rt::dayNumber(2020, 1, 1));
}

TEST(Clock, SystemClockGivesCalendarNumbers) {
    // Null brings back the system clock, so the test does not depend on what ran before it.
    rt::setClock(nullptr);
    rt::Clock& system = rt::currentClock();
    EXPECT_GT(system.today(), rt::dayNumber(2020, 1, 1));
    EXPECT_LE(system.today(), rt::lastDayNumber());
    const std::int32_t t = system.timeOfDay();
    EXPECT_GE(t, 1);
    EXPECT_LE(t, 8640000);
    const std::int64_t a = system.elapsedMs();
    const std::int64_t b = system.elapsedMs();
    EXPECT_GE(a, 0);
    // Two readings may fall in the same millisecond, so equal values are allowed and only a step
    // back fails.
    EXPECT_GE(b, a);
}

}  // namespace
