// The date field: a stored day changes only when the teacher types another one.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/runtime/calendar.h"
#include "tests/browse/browse_fixture.h"

namespace {

using testing_support::BrowseTest;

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
        user.then([&] { user.replace(FEQ::LDQ_DATE, c.typed); });
        user.then([&] { user.click(FEQ::SAVE); });
        if (c.refused) {
            user.answer(rt::Button::Ok);
            user.then([&] { user.replace(FEQ::LDQ_DATE, "3/2/20"); });
            user.then([&] { user.click(FEQ::SAVE); });
        }
        // The teacher passes through the date on the way to the title.
        user.then([&] {
            if (!c.refused) {
                EXPECT_EQ(user.fieldText(FEQ::LDQ_DATE), c.shown);
            }
            user.focus(FEQ::LDQ_DATE);
        });
        user.then([&] { user.tabKey(); });
        user.then([&] { user.replace(FEQ::LDQ_TITLE, "Holes Again"); });
        user.then([&] { user.click(FEQ::SAVE); });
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
            EXPECT_EQ(user.fieldText(FEQ::LDQ_DATE), "##########");
            user.focus(FEQ::LDQ_DATE);
        });
        user.then([&] { user.tabKey(); });
        user.then([&] { user.replace(FEQ::LDQ_TITLE, "Holes Again"); });
        user.then([&] { user.click(FEQ::SAVE); });
        const std::size_t told = user.messages().size();
        run();
        restart();
        EXPECT_EQ(user.messages().size(), told);
        const LDQRecord saved = records().back();
        EXPECT_EQ(saved.TITLE.str(), "Holes Again");
        EXPECT_EQ(saved.DATE.str(), stored);
    }
}

}  // namespace
