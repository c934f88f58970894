/*
 * Checks that dates are shown and read in the order of the user's region. Two tests lead from the
 * locale variables to an order and from a strftime format to an order with its separator; where no
 * usable order is found, month/day/year with a slash is expected. The last test puts an order in
 * force, then formats days and reads texts with rt::Picture under a fixed clock. Order, clock and
 * locale variables reach beyond a single test, so each is held by an object that lives only as
 * long as its case or test.
 */
#include "platform/runtime/date_order.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/runtime/calendar.h"
#include "platform/runtime/picture.h"
#include "tests/runtime/fixed_clock.h"
#include "tests/runtime/locale_env.h"

namespace {

using rt::DateOrder;
using P = DateOrder::Parts;

// Also the expected answer where no order can be told: the C locale, no variable set, an unknown
// locale, or a format without day, month and year in a known order.
constexpr DateOrder kUs{P::MonthDayYear, '/'};

// The order comes from the region's date format, and the region from LC_ALL, else LC_TIME, else
// LANG, as the C library reads them. The regions come with locales-all (scripts/deps).
TEST(DateOrderTest, TheRegionGivesTheOrder) {
    struct Case {
        const char* all;
        const char* time;
        const char* lang;
        DateOrder order;
    };
    const Case cases[] = {
        {"C", nullptr, nullptr, kUs},
        {nullptr, nullptr, nullptr, kUs},
        {"en_US.UTF-8", nullptr, nullptr, kUs},
        {"en_GB.UTF-8", nullptr, nullptr, {P::DayMonthYear, '/'}},
        {"de_DE.UTF-8", nullptr, nullptr, {P::DayMonthYear, '.'}},
        {"fr_FR.UTF-8", nullptr, nullptr, {P::DayMonthYear, '/'}},
        {"nl_NL.UTF-8", nullptr, nullptr, {P::DayMonthYear, '-'}},
        {"ja_JP.UTF-8", nullptr, nullptr, {P::YearMonthDay, '/'}},
        {"sv_SE.UTF-8", nullptr, nullptr, {P::YearMonthDay, '-'}},
        {nullptr, "de_DE.UTF-8", "en_US.UTF-8", {P::DayMonthYear, '.'}},
        {nullptr, "en_US.UTF-8", "de_DE.UTF-8", kUs},
        {nullptr, nullptr, "en_GB.UTF-8", {P::DayMonthYear, '/'}},
        {"en_GB.UTF-8", "en_US.UTF-8", "en_US.UTF-8", {P::DayMonthYear, '/'}},
        {"xx_NOWHERE.UTF-8", nullptr, nullptr, kUs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("LC_ALL=") + (c.all ? c.all : "-") +
                     " LC_TIME=" + (c.time ? c.time : "-") + " LANG=" + (c.lang ? c.lang : "-"));
        // Must exist before the region is asked, and ends with the loop's turn, so that one case's
        // variables do not reach the next.
        const LocaleEnv env("LC_TIME", c.all, c.time, c.lang);
        const DateOrder order = rt::regionDateOrder();
        EXPECT_EQ(static_cast<int>(order.parts), static_cast<int>(c.order.parts));
        EXPECT_EQ(order.separator, c.order.separator);
    }
}

TEST(DateOrderTest, TheOrderOfADateFormat) {
    struct Case {
        const char* format;
        DateOrder order;
    };
    // %F and %D are short forms of %Y-%m-%d and %m/%d/%y and must give the same order as those.
    // Where a blank or a multi-byte character stands between the fields, as in %d %B %Y, the order
    // is kept but the separator becomes a slash.
    const Case cases[] = {
        {"%m/%d/%y", kUs},
        {"%d.%m.%Y", {P::DayMonthYear, '.'}},
        {"%e.%m.%Y", {P::DayMonthYear, '.'}},
        {"%d %B %Y", {P::DayMonthYear, '/'}},
        {"%Y\xE5\xB9\xB4%m\xE6\x9C\x88%d\xE6\x97\xA5", {P::YearMonthDay, '/'}},
        {"%Oy/%Om/%Od", {P::YearMonthDay, '/'}},
        {"%F", {P::YearMonthDay, '-'}},
        {"%D", kUs},
        {"%Y-%d-%m", kUs},  // no order of ours: month/day/year
        {"%H:%M", kUs},
        {"", kUs},
        {"%", kUs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        const DateOrder order = rt::dateOrderOfFormat(c.format);
        EXPECT_EQ(static_cast<int>(order.parts), static_cast<int>(c.order.parts));
        EXPECT_EQ(order.separator, c.order.separator);
    }
}

// The order in force, set for a test's lifetime.
class OrderInForce {
public:
    // The old order is read in the initializer list, before the body sets the new one; the other
    // way round the destructor would put back the test's own order.
    explicit OrderInForce(DateOrder order) : before_(rt::dateOrder()) { rt::setDateOrder(order); }
    ~OrderInForce() { rt::setDateOrder(before_); }
    OrderInForce(const OrderInForce&) = delete;
    OrderInForce& operator=(const OrderInForce&) = delete;

private:
    DateOrder before_;
};

// Each order shows a day in its own order and reads back what it shows and what a teacher of
// that region types; the other orders' forms are refused or read as that region reads them.
TEST(DateOrderTest, DatePicturesInEachOrder) {
    // With the clock in 2026 the year 26 means 2026, while 1926 has to be written with four digits
    // to come back as the same day.
    const testing_rt::FixedClock clock{2026, 6, 15};
    const std::int32_t day = rt::dayNumber(2026, 9, 14);
    const std::int32_t old = rt::dayNumber(1926, 9, 14);
    struct Case {
        DateOrder order;
        const char* d1;
        const char* d01;
        const char* oldD1;
        const char* typed;       // reads as 14 September 2026
        const char* refused;     // not a date here
        const char* otherOrder;  // another region's form, and the day it reads as here
        // Take 3/4/26: month first makes it 4 March, day first 3 April, so the same text is a
        // valid date with another meaning.
        std::int32_t otherDay;
        const char* hint;
    };
    const Case cases[] = {
        {kUs, "9/14/26", "09/14/26", "9/14/1926", "09-14-2026", "14/9/26", "3/4/26",
         rt::dayNumber(2026, 3, 4),
         "Type a date from 12/29/1800 to 12/31/9999 as month/day/year, for example 9/14/26."},
        {{P::DayMonthYear, '/'},
         "14/9/26",
         "14/09/26",
         "14/9/1926",
         "14.09.2026",
         "9/14/26",
         "3/4/26",
         rt::dayNumber(2026, 4, 3),
         "Type a date from 29/12/1800 to 31/12/9999 as day/month/year, for example 14/9/26."},
        {{P::DayMonthYear, '.'},
         "14.9.26",
         "14.09.26",
         "14.9.1926",
         "14/9/26",
         "9.14.26",
         "3.4.26",
         rt::dayNumber(2026, 4, 3),
         "Type a date from 29.12.1800 to 31.12.9999 as day.month.year, for example 14.9.26."},
        {{P::YearMonthDay, '-'},
         "2026-9-14",
         "2026-09-14",
         "1926-9-14",
         "26/9/14",
         "9/14/2026",
         "2026/3/4",
         rt::dayNumber(2026, 3, 4),
         "Type a date from 1800-12-29 to 9999-12-31 as year-month-day, for example 2026-9-14."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(rt::dateOrderWords(c.order));
        const OrderInForce inForce(c.order);
        EXPECT_EQ(rt::format(day, "d1"), c.d1);
        EXPECT_EQ(rt::format(day, "d01"), c.d01);
        EXPECT_EQ(rt::format(old, "d1"), c.oldD1);
        for (const char* shown : {c.d1, c.d01, c.oldD1, c.typed}) {
            std::int64_t value = -1;
            EXPECT_TRUE(rt::Picture("d1").deformat(shown, value)) << shown;
            // Compares pointers, not text: shown is a copy of one of the four members, so only the
            // oldD1 turn expects the 1926 day.
            EXPECT_EQ(value, shown == c.oldD1 ? old : day) << shown;
        }
        // A number no case expects, so the check after the refused text proves that a failed read
        // leaves the caller's value alone.
        std::int64_t value = 4242;
        EXPECT_FALSE(rt::Picture("d1").deformat(c.refused, value)) << c.refused;
        EXPECT_EQ(value, 4242);
        EXPECT_TRUE(rt::Picture("d01").deformat(c.otherOrder, value)) << c.otherOrder;
        EXPECT_EQ(value, c.otherDay) << c.otherOrder;
        EXPECT_EQ(rt::dateHint(), c.hint);
    }
}

}  // namespace
