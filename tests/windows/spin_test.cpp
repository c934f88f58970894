// Spins through the user seam: every way a person can give a spin a value keeps its variable in
// range, and a refused value is told to the program with the bound it violated.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/runtime/window.h"
#include "platform/testing/scripted_user.h"
#include "tests/support/scripted_test.h"
#include "tests/windows/window_events.h"

namespace {

using rt::control;
using rt::ControlKind;
using rt::Event;

// Numbering starts at 1 because 0 in an event's field means the window itself, as in the
// CloseWindow events expected below.
enum : int { SPIN = 1, NAME, OK };

using testing_support::Seen;

// One fixture object serves all cases of a test, so tests that loop over cases set page and clear
// values before each run.
class SpinTest : public testing_support::ScriptedTest {
protected:
    std::int32_t page = 5;
    rt::Text<10> name;
    // The variable at every event the program saw: it must never leave the range.
    std::vector<std::int32_t> values;

    // The spin is bound to page, so page has to outlive the window. SPIN must stay first in the
    // list, since the arrow test changes its step through controls[0]. NAME gives Tab a field to
    // go to.
    rt::WindowDeclaration declaration() {
        rt::WindowDeclaration w;
        w.caption = "Spin";
        w.width = 150;
        w.height = 60;
        w.controls = {
            control(ControlKind::Spin, SPIN)
                .at(5, 5, 40, 12)
                .pic("n2")
                .range(1, 10)
                .use(rt::bind(page)),
            control(ControlKind::Entry, NAME).at(5, 25, 60, 12).use(rt::bind(name)),
            control(ControlKind::Button, OK, "OK").at(100, 5, 40, 14),
        };
        return w;
    }

    // Runs the window until it closes; OK closes it. `onEvent` plays the program's part.
    std::vector<Seen> run(rt::WindowDeclaration d,
                          const std::function<void(rt::Window&)>& onEvent = {}) {
        // The value is recorded before onEvent runs, so values holds what the spin left in page
        // and not what the test's own handler then makes of it.
        return testing_support::runWindow(std::move(d), [&](rt::Window& w) {
            values.push_back(page);
            if (onEvent) onEvent(w);
            if (w.event() == Event::Accepted && w.field() == OK) w.close();
        });
    }
};

// Each case types a text, leaves the field one way and checks three things: the variable, the
// events told, and the text shown if the window is still open. A refused text leaves page at its
// starting 5, so "11" given up with Tab yields one Rejected event with Reject::High and page stays
// 5.
TEST_F(SpinTest, ATypedValueOutsideTheRangeNeverReachesTheVariable) {
    // How the value is given up: Tab to the next field, Enter, a click on OK, Escape, close box.
    enum class Leave { Tab, Enter, Ok, Escape, CloseBox };
    struct Case {
        const char* typed;
        Leave leave;
        // Compared with the key of the Rejected event, which carries the reason for the refusal.
        int rejected;  // 0: the value is taken
        std::int32_t kept;
    } cases[] = {
        {"0", Leave::Tab, rt::Reject::Low, 5},
        {"11", Leave::Tab, rt::Reject::High, 5},
        {"-1", Leave::Tab, rt::Reject::Low, 5},
        {"99999", Leave::Tab, rt::Reject::High, 5},
        {"abc", Leave::Tab, rt::Reject::NotANumber, 5},
        {"7", Leave::Tab, 0, 7},
        {"0", Leave::Enter, rt::Reject::Low, 5},
        {"11", Leave::Enter, rt::Reject::High, 5},
        {"abc", Leave::Enter, rt::Reject::NotANumber, 5},
        {"10", Leave::Enter, 0, 10},
        {"0", Leave::Ok, rt::Reject::Low, 5},
        {"99999", Leave::Ok, rt::Reject::High, 5},
        {"1", Leave::Ok, 0, 1},
        {"-1", Leave::Escape, rt::Reject::Low, 5},
        {"11", Leave::Escape, rt::Reject::High, 5},
        {"3", Leave::Escape, 0, 3},
        {"0", Leave::CloseBox, rt::Reject::Low, 5},
        {"99999", Leave::CloseBox, rt::Reject::High, 5},
        {"abc", Leave::CloseBox, rt::Reject::NotANumber, 5},
    };
    for (const Case& c : cases) {
        const std::string what =
            std::string(c.typed) + " left by way " + std::to_string(static_cast<int>(c.leave));
        page = 5;
        values.clear();
        std::string shownAfter;
        // These steps are only queued here and play while run() below has the window open. They
        // hold c and shownAfter by reference, so run() must finish within the same pass of the
        // loop.
        user.then([&] { user.replace(SPIN, c.typed); });
        user.then([&] {
            switch (c.leave) {
                case Leave::Tab:
                    user.press(SPIN, rt::Key::Tab);
                    break;
                case Leave::Enter:
                    user.press(SPIN, rt::Key::Enter);
                    break;
                case Leave::Ok:
                    user.click(OK);
                    break;
                case Leave::Escape:
                    user.press(SPIN, rt::Key::Escape);
                    break;
                case Leave::CloseBox:
                    user.closeBox();
                    break;
            }
        });
        // Tab and Enter leave the window open, so one more step has to read the field and close
        // it, or the loop in run() would have no scripted end. The other three ways close the
        // window themselves.
        const bool stillOpen = c.leave == Leave::Tab || c.leave == Leave::Enter;
        if (stillOpen) {
            user.then([&] {
                shownAfter = user.fieldText(SPIN);
                user.closeBox();
            });
        }
        const auto seen = run(declaration());
        EXPECT_EQ(page, c.kept) << what;
        // Checks the value at every event and not just at the end, so a bad value that was stored
        // briefly and then put back would be caught too.
        for (std::int32_t v : values) {
            EXPECT_GE(v, 1) << what;
            EXPECT_LE(v, 10) << what;
        }
        const Seen rejected{Event::Rejected, SPIN, c.rejected};
        const bool told = std::find(seen.begin(), seen.end(), rejected) != seen.end();
        EXPECT_EQ(told, c.rejected != 0) << what;
        // For a value that is taken, the search above looked for a rejection with key 0. This loop
        // rules out a rejection with any other key as well.
        if (c.rejected == 0) {
            for (const Seen& s : seen) EXPECT_NE(s.event, Event::Rejected) << what;
        } else {
            // The refusal comes before what the user did to leave, which still happens.
            const Seen last = seen.back();
            // Exactly one refusal: closing the window after a refused Tab or Enter must not report
            // the same value again.
            EXPECT_EQ(std::count(seen.begin(), seen.end(), rejected), 1) << what;
            EXPECT_NE(last, rejected) << what;
            if (stillOpen) {
                // After a refusal the field shows the variable's value again, not the text that
                // was typed.
                EXPECT_EQ(shownAfter, "5") << what;
            }
        }
    }
}

// A step past an end is cut to that end: 9 up by 4 gives 10, not 13. Only a click that changes the
// value counts as a selection, so 5 down twice by 3 goes to 2 and then 1 with two events, while 10
// up twice gives none.
TEST_F(SpinTest, TheArrowsStopAtTheEndsOfTheRange) {
    struct Case {
        std::int32_t start;
        bool up;
        int clicks;
        int step;
        std::int32_t end;
        int selections;  // NewSelection events
    } cases[] = {
        {5, true, 1, 1, 6, 1},   {5, false, 1, 1, 4, 1}, {9, true, 3, 1, 10, 1},
        {10, true, 2, 1, 10, 0}, {1, false, 1, 1, 1, 0}, {2, false, 4, 1, 1, 1},
        {9, true, 1, 4, 10, 1},  {5, false, 2, 3, 1, 2}, {4, true, 1, 3, 7, 1},
    };
    for (const Case& c : cases) {
        page = c.start;
        values.clear();
        for (int i = 0; i < c.clicks; ++i)
            user.then([&] { c.up ? user.spinUp(SPIN) : user.spinDown(SPIN); });
        user.then([&] { user.closeBox(); });
        rt::WindowDeclaration d = declaration();
        d.controls[0].stepBy(c.step);
        const auto seen = run(d);
        const std::string what = std::to_string(c.start) + (c.up ? " up " : " down ") +
                                 std::to_string(c.clicks) + " by " + std::to_string(c.step);
        EXPECT_EQ(page, c.end) << what;
        EXPECT_EQ(std::count(seen.begin(), seen.end(), Seen{Event::NewSelection, SPIN, 0}),
                  c.selections)
            << what;
        // Being stopped at an end is not a refusal; Rejected is for typed values.
        for (const Seen& s : seen) EXPECT_NE(s.event, Event::Rejected) << what;
    }
}

// The variable goes from 5 to 6 with the Up key, to 1 with the arrow after the typed 0, and to 10
// by typing. That last change brings no NewSelection, so only 6 and 1 are collected.
TEST_F(SpinTest, ArrowKeysAndAnArrowAfterTypingAreHeldToTheRangeToo) {
    std::vector<std::int32_t> atSelection;
    user.then([&] { user.press(SPIN, rt::Key::Up); });
    user.then([&] { user.replace(SPIN, "0"); });
    user.then([&] { user.spinUp(SPIN); });  // from the typed 0: the low end, not 1 past it
    user.then([&] { user.replace(SPIN, "10"); });
    user.then([&] { user.press(SPIN, rt::Key::Up); });  // at the high end: nothing
    user.then([&] { user.closeBox(); });
    run(declaration(), [&](rt::Window& w) {
        if (w.event() == Event::NewSelection) atSelection.push_back(page);
    });
    EXPECT_EQ(atSelection, (std::vector<std::int32_t>{6, 1}));
    EXPECT_EQ(page, 10);
}

// The preview's way: a value above the range sets the field to the upper bound, one below it to
// the lower bound, anything else changes nothing.
TEST_F(SpinTest, AProgramCanSetTheViolatedBoundAndARangeSetAtRunTimeHolds) {
    struct Case {
        const char* typed;
        std::int32_t result;
    } cases[] = {{"4", 3}, {"0", 2}, {"abc", 2}, {"3", 3}};
    for (const Case& c : cases) {
        // The start has to lie within 2 to 3 already, because run() records page at OpenWindow
        // before the handler narrows the range. The fixture's 5 would fail the check on values.
        page = 2;
        values.clear();
        std::string shown;
        user.then([&] {
            // Relies on the OpenWindow handler below having set the range before this first step
            // plays.
            rt::Window& w = *rt::currentWindow();
            EXPECT_EQ(w.rangeLow(SPIN), 2);
            EXPECT_EQ(w.rangeHigh(SPIN), 3);
            user.replace(SPIN, c.typed);
        });
        user.then([&] { user.press(SPIN, rt::Key::Tab); });
        user.then([&] {
            shown = user.fieldText(SPIN);
            user.closeBox();
        });
        run(declaration(), [&](rt::Window& w) {
            // Replaces the declared 1 to 10, so "4", which the declaration would allow, is now
            // refused as too high.
            if (w.event() == Event::OpenWindow) w.setRange(SPIN, 2, 3);
            if (w.event() != Event::Rejected) return;
            // For Rejected, the key code tells which bound was violated. "4" sets page to 3 and
            // "0" sets it to 2, while "abc" matches neither line and leaves 2. The display call
            // comes last so that the field shows the new value.
            if (w.keyCode() == rt::Reject::High) page = w.rangeHigh(w.field());
            if (w.keyCode() == rt::Reject::Low) page = w.rangeLow(w.field());
            w.display(w.field());
        });
        EXPECT_EQ(page, c.result) << c.typed;
        EXPECT_EQ(shown, std::to_string(c.result)) << c.typed;
        for (std::int32_t v : values) {
            EXPECT_GE(v, 2) << c.typed;
            EXPECT_LE(v, 3) << c.typed;
        }
    }
}

// The typed 7 lies within the range, so it is the disabled state that stops it. Both attempts
// count as script failures, and the full list of events shows that the program was told of neither
// a selection nor a refusal.
TEST_F(SpinTest, ADisabledSpinCannotBeTurned) {
    user.then([&] {
        rt::currentWindow()->disable(SPIN);
        user.spinUp(SPIN);
        user.type(SPIN, "7");
        EXPECT_EQ(user.takeFailures().size(), 2u);
        user.closeBox();
    });
    const auto seen = run(declaration());
    EXPECT_EQ(page, 5);
    EXPECT_EQ(seen, (std::vector<Seen>{{Event::CloseWindow, 0, 0}}));
}

}  // namespace
