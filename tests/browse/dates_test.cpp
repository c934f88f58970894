// The date field: a stored day changes only when the teacher types another one.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/runtime/calendar.h"
#include "platform/runtime/date_order.h"
#include "tests/browse/browse_fixture.h"
#include "tests/support/scoped_env.h"

namespace {

using testing_support::BrowseTest;
using testing_support::ScopedEnv;

using DatesTest = BrowseTest;

std::string dayOf(int year, int month, int day) {
    return std::to_string(rt::dayNumber(year, month, day));
}

// A date typed and saved, then another field edited and saved: the second save stores the day
// the first one did, and the field showed it in a form that reads back as that day. A date the
// field cannot hold is refused with the range, and the stored day stays.
TEST_F(DatesTest, ATypedDateSurvivesTheSaveOfAnotherField) {
    struct Case {
        const char* typed;
        const char* shown;   // after the first save
        std::string stored;  // day number after both saves
        bool refused;
    };
    const std::string before = dayOf(2020, 3, 2);
    const Case cases[] = {
        {"9/14/1926", "9/14/1926", dayOf(1926, 9, 14), false},
        {"1/1/2100", "1/1/2100", dayOf(2100, 1, 1), false},
        {"12/31/9999", "12/31/9999", dayOf(9999, 12, 31), false},
        {"12/29/1800", "12/29/1800", dayOf(1800, 12, 29), false},
        {"9/14/26", "9/14/26", dayOf(2026, 9, 14), false},
        {"09/14/2026", "9/14/26", dayOf(2026, 9, 14), false},
        {"1/1/1800", "1/1/1800", before, true},
        {"12/28/1800", "12/28/1800", before, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        start({{.last = "Adams", .title = "Holes", .date = before}});
        user.then([&] { user.replace(MainFeq::LDQ_DATE, c.typed); });
        user.then([&] { user.click(rt::buttonOf(MainFeq::BOOKSAVE)); });
        if (c.refused) {
            user.answer(rt::Button::Ok);
            user.then([&] { user.replace(MainFeq::LDQ_DATE, "3/2/20"); });
            user.then([&] { user.click(rt::buttonOf(MainFeq::BOOKSAVE)); });
        }
        // The teacher passes through the date on the way to the title.
        user.then([&] {
            if (!c.refused) {
                EXPECT_EQ(user.fieldText(MainFeq::LDQ_DATE), c.shown);
            }
            user.focus(MainFeq::LDQ_DATE);
        });
        user.then([&] { user.tabKey(); });
        user.then([&] { user.replace(MainFeq::LDQ_TITLE, "Holes Again"); });
        user.then([&] { user.click(rt::buttonOf(MainFeq::BOOKSAVE)); });
        const std::size_t told = user.messages().size();
        run();
        restart();
        ASSERT_EQ(user.messages().size(), told + (c.refused ? 1 : 0));
        if (c.refused) {
            EXPECT_EQ(user.messages().back().text,
                      "\"" + std::string(c.typed) +
                          "\" is not a date.\nType a date from 12/29/1800 to 12/31/9999 as "
                          "month/day/year, for example 9/14/26.");
        }
        const LDQRecord saved = records().back();
        EXPECT_EQ(saved.TITLE.str(), "Holes Again");
        EXPECT_EQ(saved.DATE.str(), c.stored);
    }
}

// An entry from an older file whose day number has no date shows as '#'; a save of another
// field keeps that day number as it is, without a word.
TEST_F(DatesTest, ADayWithoutADateIsKeptWhenAnotherFieldIsSaved) {
    for (const std::string& stored :
         {std::string("-100"), std::to_string(rt::lastDayNumber() + 1)}) {
        SCOPED_TRACE(stored);
        start({{.last = "Adams", .title = "Holes", .date = stored}});
        user.then([&] {
            EXPECT_EQ(user.fieldText(MainFeq::LDQ_DATE), "##########");
            user.focus(MainFeq::LDQ_DATE);
        });
        user.then([&] { user.tabKey(); });
        user.then([&] { user.replace(MainFeq::LDQ_TITLE, "Holes Again"); });
        user.then([&] { user.click(rt::buttonOf(MainFeq::BOOKSAVE)); });
        const std::size_t told = user.messages().size();
        run();
        restart();
        EXPECT_EQ(user.messages().size(), told);
        const LDQRecord saved = records().back();
        EXPECT_EQ(saved.TITLE.str(), "Holes Again");
        EXPECT_EQ(saved.DATE.str(), stored);
    }
}

// The desktop's region as the runtime reads it at its start, for a test's lifetime; then the
// order the tests are written in again.
class Region {
public:
    explicit Region(const char* name) : env_("LC_ALL", name) {
        rt::setDateOrder(rt::regionDateOrder());
    }
    ~Region() { rt::setDateOrder(rt::dateOrderOfFormat("%m/%d/%y")); }
    Region(const Region&) = delete;
    Region& operator=(const Region&) = delete;

private:
    ScopedEnv env_;
};

// A teacher types a date as the desktop's region writes it and reads it back so: the field shows
// the stored day in the region's order, the day stored is the one meant, and a date typed in
// another order is refused with an example in the region's. (The regions come with locales-all,
// scripts/deps.)
TEST_F(DatesTest, DatesAreTypedAndShownInTheOrderOfTheRegion) {
    struct Case {
        const char* region;
        const char* before;  // the stored 2 March 2020, as the field shows it
        const char* typed;
        const char* shown;   // after the save; "" when refused
        std::string stored;  // the day number in the file
        const char* hint;    // the second line of the refusal
    };
    const std::string before = dayOf(2020, 3, 2);
    const char* us =
        "Type a date from 12/29/1800 to 12/31/9999 as month/day/year, for example 9/14/26.";
    const char* gb =
        "Type a date from 29/12/1800 to 31/12/9999 as day/month/year, for example 14/9/26.";
    const char* jp =
        "Type a date from 1800/12/29 to 9999/12/31 as year/month/day, for example 2026/9/14.";
    const Case cases[] = {
        {"en_US.UTF-8", "3/2/20", "9/14/26", "9/14/26", dayOf(2026, 9, 14), ""},
        {"en_US.UTF-8", "3/2/20", "14/9/26", "", before, us},
        {"C", "3/2/20", "3/4/26", "3/4/26", dayOf(2026, 3, 4), ""},
        {"en_GB.UTF-8", "2/3/20", "14/9/26", "14/9/26", dayOf(2026, 9, 14), ""},
        {"en_GB.UTF-8", "2/3/20", "3/4/26", "3/4/26", dayOf(2026, 4, 3), ""},
        {"en_GB.UTF-8", "2/3/20", "9/14/26", "", before, gb},
        {"de_DE.UTF-8", "2.3.20", "14.9.26", "14.9.26", dayOf(2026, 9, 14), ""},
        {"de_DE.UTF-8", "2.3.20", "14/09/2026", "14.9.26", dayOf(2026, 9, 14), ""},
        {"de_DE.UTF-8", "2.3.20", "1.1.1926", "1.1.1926", dayOf(1926, 1, 1), ""},
        {"de_DE.UTF-8", "2.3.20", "31.2.26", "", before,
         "Type a date from 29.12.1800 to 31.12.9999 as day.month.year, for example 14.9.26."},
        {"fr_FR.UTF-8", "2/3/20", "14/09/2026", "14/9/26", dayOf(2026, 9, 14), ""},
        {"fr_FR.UTF-8", "2/3/20", "31/12/9999", "31/12/9999", dayOf(9999, 12, 31), ""},
        {"ja_JP.UTF-8", "2020/3/2", "2026/9/14", "2026/9/14", dayOf(2026, 9, 14), ""},
        {"ja_JP.UTF-8", "2020/3/2", "26/9/14", "2026/9/14", dayOf(2026, 9, 14), ""},
        {"ja_JP.UTF-8", "2020/3/2", "14/9/26", "2014/9/26", dayOf(2014, 9, 26), ""},
        {"ja_JP.UTF-8", "2020/3/2", "9/14/2026", "", before, jp},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.region) + ": " + c.typed);
        const Region region(c.region);
        const bool refused = *c.hint != 0;
        start({{.last = "Adams", .title = "Holes", .date = before}});
        user.then([&] {
            EXPECT_EQ(user.fieldText(MainFeq::LDQ_DATE), c.before);
            user.replace(MainFeq::LDQ_DATE, c.typed);
        });
        user.then([&] { user.click(rt::buttonOf(MainFeq::BOOKSAVE)); });
        if (refused) {
            user.answer(rt::Button::Ok);
            user.then([&] { user.replace(MainFeq::LDQ_DATE, c.before); });
            user.then([&] { user.click(rt::buttonOf(MainFeq::BOOKSAVE)); });
        }
        user.then(
            [&] { EXPECT_EQ(user.fieldText(MainFeq::LDQ_DATE), refused ? c.before : c.shown); });
        const std::size_t told = user.messages().size();
        run();
        restart();
        ASSERT_EQ(user.messages().size(), told + (refused ? 1 : 0));
        if (refused) {
            EXPECT_EQ(user.messages().back().text,
                      "\"" + std::string(c.typed) + "\" is not a date.\n" + c.hint);
        }
        EXPECT_EQ(records().back().DATE.str(), c.stored);
    }
}

}  // namespace
