// Pop-up menus through the user seam: the lines they show, the number a choice gives.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/runtime/dialogs.h"
#include "platform/runtime/user.h"
#include "platform/runtime/window.h"
#include "platform/testing/scripted_user.h"
#include "tests/support/scripted_test.h"

namespace {

using Line = rt::ScriptedUser::MenuLine;
using PopupTest = testing_support::ScriptedTest;

// The zoom button's menu with the mark on Page Width.
constexpr const char* kZoom = "-No Zoom|-|+Page Width|-50%|-75%|-100%|-200%|-300%";

// The first character of a part decides its kind: "-" with text after it is a check item that is
// off, "+" one that is on, and a lone "-" a separator. Without either the item carries no mark, as
// "Plain" shows, and an "&" stays in the text.
TEST_F(PopupTest, LinesAreReadAsSeparatorsCheckItemsAndPlainItems) {
    const rt::PopupRequest r = rt::parsePopup("-No Zoom|-|+Page Width|Plain|-&50%");
    ASSERT_EQ(r.items.size(), 5u);
    const auto is = [](const rt::PopupItem& i, const char* text, bool sep, bool can, bool on) {
        return i.text == text && i.separator == sep && i.checkable == can && i.checked == on;
    };
    EXPECT_TRUE(is(r.items[0], "No Zoom", false, true, false));
    EXPECT_TRUE(is(r.items[1], "", true, false, false));
    EXPECT_TRUE(is(r.items[2], "Page Width", false, true, true));
    EXPECT_TRUE(is(r.items[3], "Plain", false, false, false));
    EXPECT_TRUE(is(r.items[4], "&50%", false, true, false));
}

// The number counts from 1 and passes over separators: "Page Width" is the third part of kZoom yet
// gives 2, and "300%", the eighth, gives 7.
TEST_F(PopupTest, AChoiceCountsItemsWithoutSeparatorsAndTheMenuShowsItsMark) {
    struct Case {
        const char* pick;
        int number;
    } cases[] = {{"No Zoom", 1}, {"Page Width", 2}, {"50%", 3}, {"200%", 6}, {"300%", 7}};
    for (const Case& c : cases) {
        user.answerPopup(c.pick);
        EXPECT_EQ(rt::popup(kZoom), c.number) << c.pick;
    }
    // Guards back() below, which is undefined on an empty vector. The eight lines expected are the
    // seven items and the separator, which is shown though it has no number.
    ASSERT_FALSE(user.popups().empty());
    const std::vector<Line> shown = user.popups().back();
    ASSERT_EQ(shown.size(), 8u);
    EXPECT_EQ(shown[0], (Line{"No Zoom", false, true, false}));
    EXPECT_EQ(shown[1], (Line{"", true, false, false}));
    EXPECT_EQ(shown[2], (Line{"Page Width", false, true, true}));
    for (std::size_t i = 3; i < shown.size(); ++i) EXPECT_FALSE(shown[i].checked) << i;
}

// All three calls give 0, but only the last two count as failures: "400%" is not in the menu, and
// the third call has no answer left. The menu is recorded each time, hence three popups.
TEST_F(PopupTest, ADismissedMenuGivesNothingAndAScriptThatPicksWhatIsNotThereFails) {
    user.dismissPopup();
    EXPECT_EQ(rt::popup(kZoom), 0);
    user.answerPopup("400%");
    EXPECT_EQ(rt::popup(kZoom), 0);
    EXPECT_EQ(rt::popup(kZoom), 0);  // no answer scripted
    EXPECT_EQ(user.takeFailures().size(), 2u);
    EXPECT_EQ(user.popups().size(), 3u);
}

TEST_F(PopupTest, APopupFromAWindowsEventLeavesTheWindowRunning) {
    enum : int { ZOOM = 1 };
    rt::WindowDeclaration d;
    d.caption = "Zoom";
    d.width = 100;
    d.height = 40;
    d.controls = {rt::control(rt::ControlKind::Button, ZOOM, "Zoom").at(5, 5, 40, 14)};
    std::vector<int> chosen;
    user.then([&] { user.click(ZOOM); });
    user.answerPopup("75%");
    user.then([&] { user.click(ZOOM); });
    user.dismissPopup();
    user.then([&] { user.closeBox(); });
    rt::Window w(std::move(d));
    w.open();
    // The menu is opened from inside the event loop, so the second click and the close box arrive
    // only if the loop goes on after popup() returns. A dismissal is pushed too: "75%" gives 4,
    // then 0.
    while (w.accept())
        if (w.event() == rt::Event::Accepted && w.field() == ZOOM)
            chosen.push_back(rt::popup(kZoom));
    EXPECT_EQ(chosen, (std::vector<int>{4, 0}));
}

}  // namespace
