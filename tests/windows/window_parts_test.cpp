// The parts of a window around and among its fields: status zones, menu hints and check items,
// the toolbar strip, titled groups, the client area of a resizable window, control placement,
// window alert keys and clicks at a point of a control.

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/qt/controls/control_type.h"
#include "platform/runtime/window.h"
#include "platform/testing/scripted_user.h"
#include "tests/support/scripted_test.h"
#include "tests/windows/window_events.h"

namespace {

using rt::control;
using rt::ControlKind;
using rt::Event;
using rt::Placement;

enum : int {
    FILEMENU = 1,
    PRINT,
    EXIT,
    ZOOMMENU,
    NOZOOM,
    ZOOM50,
    PLAIN,
    TOOLBAR,
    PRINTBUTTON,
    PAGE,
    GROUP,
    IMAGE,
    MADE = 100,
};

using testing_support::Seen;

class WindowPartsTest : public testing_support::ScriptedTest {
protected:
    std::uint8_t zoomNo = 1;
    std::uint8_t zoom50 = 0;
    std::int32_t page = 5;

    rt::WindowDeclaration declaration() {
        rt::WindowDeclaration w;
        w.caption = "Parts";
        w.width = 200;
        w.height = 100;
        w.frame = rt::WindowDeclaration::Frame::Resizable;
        w.color = 0x808080;
        w.statusZones = {-1, 90, 70};
        w.alerts = {rt::Key::PgUp, rt::Key::PgDn};
        w.controls = {
            control(ControlKind::Menu, FILEMENU, "&File"),
            control(ControlKind::Item, PRINT, "&Print").in(FILEMENU).withTip("Print the report"),
            control(ControlKind::Separator, 50).in(FILEMENU),
            control(ControlKind::Item, EXIT, "E&xit")
                .in(FILEMENU)
                .withTip("Exit without printing the report"),
            control(ControlKind::Menu, ZOOMMENU, "&Zoom"),
            control(ControlKind::Item, NOZOOM, "No &Zoom").in(ZOOMMENU).use(rt::bind(zoomNo)),
            control(ControlKind::Item, ZOOM50, "&50 Percent").in(ZOOMMENU).use(rt::bind(zoom50)),
            control(ControlKind::Item, PLAIN, "Plain").in(ZOOMMENU),
            control(ControlKind::Toolbar, TOOLBAR).at(0, 0, 0, 18),
            control(ControlKind::Button, PRINTBUTTON)
                .in(TOOLBAR)
                .at(3, 2, 14, 14)
                .withIcon("book2.ICO")
                .withTip("Print this report"),
            control(ControlKind::Spin, PAGE)
                .in(TOOLBAR)
                .at(85, 3, 33, 12)
                .pic("n4")
                .range(1, 10)
                .use(rt::bind(page)),
            control(ControlKind::Group, GROUP, "Pages Displayed").at(3, 2, 135, 43),
            control(ControlKind::Image, IMAGE, "book.ico")
                .at(10, 50, 40, 30)
                .alert(rt::Key::MouseLeft),
        };
        return w;
    }

    std::vector<Seen> run(rt::WindowDeclaration d,
                          const std::function<void(rt::Window&)>& onEvent = {}) {
        return testing_support::runWindow(std::move(d), onEvent);
    }
};

TEST_F(WindowPartsTest, StatusZonesShowTheProgramsTextsAndZoneOneAMenuHintWhileHighlighted) {
    user.then([&] {
        EXPECT_EQ(user.status(1), "Ready");
        EXPECT_EQ(user.status(2), "Page 1 of 10");
        EXPECT_EQ(user.status(3), "No Zoom");
        EXPECT_EQ(user.status(4), "");  // there is no fourth zone
        user.highlight(PRINT);
        EXPECT_EQ(user.status(1), "Print the report");
        user.highlight(PLAIN);  // an item without a hint: the program's text
        EXPECT_EQ(user.status(1), "Ready");
        user.highlight(EXIT);
        EXPECT_EQ(user.status(1), "Exit without printing the report");
        EXPECT_EQ(rt::currentWindow()->status(1), "Ready");
        user.closeMenus();
        EXPECT_EQ(user.status(1), "Ready");
    });
    user.then([&] {
        rt::Window& w = *rt::currentWindow();
        w.setStatus(2, "Pages 5-8 of 10");
        w.setStatus(4, "nowhere");
        w.setStatus(0, "nowhere");
        EXPECT_EQ(user.status(2), "Pages 5-8 of 10");
        EXPECT_EQ(w.status(2), "Pages 5-8 of 10");
        EXPECT_EQ(w.status(4), "");
        user.closeBox();
    });
    run(declaration(), [&](rt::Window& w) {
        if (w.event() != Event::OpenWindow) return;
        w.setStatus(1, "Ready");
        w.setStatus(2, "Page 1 of 10");
        w.setStatus(3, "No Zoom");
    });
}

TEST_F(WindowPartsTest, CheckItemsShowTheirBytesAndAChoiceWritesIt) {
    std::vector<std::pair<int, int>> atChoice;  // {no zoom, 50 %} as each choice arrived
    user.then([&] {
        EXPECT_TRUE(user.isChecked(NOZOOM));
        EXPECT_FALSE(user.isChecked(ZOOM50));
        user.click(ZOOM50);
    });
    user.then([&] {
        EXPECT_FALSE(user.isChecked(NOZOOM));
        EXPECT_TRUE(user.isChecked(ZOOM50));
        user.click(ZOOM50);  // chosen again: the item turns its byte off, the program on again
    });
    user.then([&] {
        EXPECT_TRUE(user.isChecked(ZOOM50));
        user.click(PLAIN);  // a plain item carries no mark
    });
    user.then([&] {
        EXPECT_FALSE(user.isChecked(PLAIN));
        user.click(NOZOOM);
    });
    user.then([&] {
        EXPECT_TRUE(user.isChecked(NOZOOM));
        EXPECT_FALSE(user.isChecked(ZOOM50));
        user.closeBox();
    });
    const auto seen = run(declaration(), [&](rt::Window& w) {
        if (w.event() != Event::Accepted) return;
        atChoice.emplace_back(zoomNo, zoom50);
        // The program keeps exactly one mode, as a zoom menu does.
        if (w.field() == NOZOOM || w.field() == ZOOM50) {
            zoomNo = w.field() == NOZOOM;
            zoom50 = w.field() == ZOOM50;
        }
        w.display();
    });
    EXPECT_EQ(atChoice, (std::vector<std::pair<int, int>>{{1, 1}, {0, 0}, {0, 1}, {1, 1}}));
    EXPECT_EQ(seen.back(), (Seen{Event::CloseWindow, 0, 0}));
}

TEST_F(WindowPartsTest, ToolbarControlsStandOnTheStripAboveTheDeclaredClientArea) {
    user.then([&] {
        rt::Window& w = *rt::currentWindow();
        EXPECT_EQ(user.geometry(PRINTBUTTON), (Placement{3, 2, 14, 14}));
        EXPECT_EQ(user.geometry(PAGE), (Placement{85, 3, 33, 12}));
        EXPECT_EQ(user.geometry(GROUP), (Placement{3, 2, 135, 43}));
        EXPECT_EQ(w.placement(PAGE), (Placement{85, 3, 33, 12}));
        EXPECT_EQ(user.toolbarHeight(), 18);
        // The strip stands above the client area: a control 2 units from the top of each is
        // the strip's height apart on the window.
        EXPECT_NEAR(user.onWindow(GROUP).y - user.onWindow(PRINTBUTTON).y, 18, 1);
        EXPECT_EQ(user.onWindow(GROUP).x, 3);
        // The toolbar, the menu bar and the status bar come on top of the declared client area.
        EXPECT_EQ(w.clientWidth(), 200);
        EXPECT_EQ(w.clientHeight(), 100);
        EXPECT_GE(w.height(), 100 + 18);
        EXPECT_EQ(user.tooltip(PRINTBUTTON), "Print this report");
        EXPECT_EQ(user.fieldText(GROUP), "Pages Displayed");
        w.setTip(PAGE, "Enter a page number from 1 to 10");
        EXPECT_EQ(user.tooltip(PAGE), "Enter a page number from 1 to 10");
        EXPECT_EQ(w.tip(PAGE), "Enter a page number from 1 to 10");
        user.click(PRINTBUTTON);
    });
    user.then([&] { user.closeBox(); });
    const auto seen = run(declaration());
    EXPECT_EQ(seen,
              (std::vector<Seen>{{Event::Accepted, PRINTBUTTON, 0}, {Event::CloseWindow, 0, 0}}));
}

TEST_F(WindowPartsTest, ResizingGivesSizedAndTheClientAreaFollowsDownToTheLeastSize) {
    int chromeHeight = 0;
    int sizedBefore = 0;
    int sized = 0;
    user.then([&] {
        rt::Window& w = *rt::currentWindow();
        chromeHeight = w.height() - w.clientHeight();
        sizedBefore = sized;
        user.resize(300, 250);
    });
    user.then([&] {
        rt::Window& w = *rt::currentWindow();
        EXPECT_GT(sized, sizedBefore);
        EXPECT_EQ(w.width(), 300);
        EXPECT_EQ(w.height(), 250);
        EXPECT_EQ(w.clientWidth(), 300);
        // Sizes are whole dialog units: the pixels of the bars round either way.
        EXPECT_NEAR(w.clientHeight(), 250 - chromeHeight, 1);
        w.setMinimumSize(315, 0);
        user.resize(100, 150);
    });
    user.then([&] {
        rt::Window& w = *rt::currentWindow();
        EXPECT_EQ(w.width(), 315);
        EXPECT_EQ(w.clientWidth(), 315);
        EXPECT_NEAR(w.clientHeight(), 150 - chromeHeight, 1);
        user.closeBox();
    });
    run(declaration(), [&](rt::Window& w) {
        if (w.event() == Event::Sized) ++sized;
    });

    // A window of fixed size cannot be dragged.
    rt::WindowDeclaration fixed = declaration();
    fixed.frame = rt::WindowDeclaration::Frame::Thin;
    user.then([&] {
        user.resize(300, 250);
        EXPECT_EQ(user.takeFailures().size(), 1u);
        EXPECT_EQ(rt::currentWindow()->clientWidth(), 200);
        user.closeBox();
    });
    run(fixed);
}

TEST_F(WindowPartsTest, AMaximisedWindowOpensFillingTheScreen) {
    rt::WindowDeclaration d = declaration();
    d.maximized = true;
    std::vector<std::pair<int, int>> atSized;
    user.then([&] { EXPECT_TRUE(rt::currentWindow()->maximized()); });
    user.then([&] { user.closeBox(); });
    // The maximised size arrives from the platform after opening, as a Sized event.
    run(d, [&](rt::Window& w) {
        if (w.event() == Event::Sized) atSized.emplace_back(w.clientWidth(), w.clientHeight());
    });
    ASSERT_EQ(atSized.size(), 1u);
    EXPECT_GT(atSized[0].first, 200);
    EXPECT_GT(atSized[0].second, 100);
}

TEST_F(WindowPartsTest, ControlsMadeAtRunTimeTakeThePlacementTheyAreGiven) {
    struct Case {
        ControlKind kind;
        int parent;
        Placement place;
    } cases[] = {
        {ControlKind::Panel, 0, {0, 0, 1, 1}},           {ControlKind::Image, 0, {1, 1, 33, 12}},
        {ControlKind::Panel, 0, {7, 13, 55, 21}},        {ControlKind::Image, 0, {250, 90, 5, 3}},
        {ControlKind::Button, TOOLBAR, {37, 2, 14, 14}}, {ControlKind::Group, 0, {72, 10, 62, 32}},
    };
    user.then([&] {
        rt::Window& w = *rt::currentWindow();
        int feq = MADE;
        for (const Case& c : cases) {
            w.create(feq, c.kind, c.parent);
            w.setPlacement(feq, c.place);
            EXPECT_EQ(w.placement(feq), c.place) << feq;
            EXPECT_EQ(user.geometry(feq), c.place) << feq;
            ++feq;
        }
        // Moving a declared control, and a placement far beyond any screen, held in bounds.
        w.setPlacement(PAGE, {152, 3, 20, 12});
        EXPECT_EQ(user.geometry(PAGE), (Placement{152, 3, 20, 12}));
        w.setPlacement(MADE, {INT_MAX, INT_MIN, INT_MAX, -5});
        const Placement held = w.placement(MADE);
        EXPECT_GT(held.x, 0);
        EXPECT_LT(held.y, 0);
        EXPECT_EQ(held.height, 0);
        user.closeBox();
    });
    run(declaration());
}

TEST_F(WindowPartsTest, WindowAlertKeysArriveWhereverTheFocusIsBeforeTheControlSeesThem) {
    user.then([&] { user.press(PAGE, rt::Key::PgDn); });  // a spin would step down by a page
    user.then([&] { user.press(PAGE, rt::Key::PgUp); });
    user.then([&] { user.press(PAGE, rt::Key::Insert); });  // not alerted: nothing
    user.then([&] {
        EXPECT_EQ(page, 5);
        rt::currentWindow()->setAlerts(0, {});
        user.press(PAGE, rt::Key::PgDn);  // now the spin has it
    });
    user.then([&] { user.closeBox(); });
    const auto seen = run(declaration());
    const std::vector<Seen> expected = {{Event::AlertKey, 0, rt::Key::PgDn},
                                        {Event::AlertKey, 0, rt::Key::PgUp},
                                        {Event::NewSelection, PAGE, 0},
                                        {Event::CloseWindow, 0, 0}};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(page, 1);
}

TEST_F(WindowPartsTest, AClickAtAPointOfAControlIsAnAlertWhenItAsksForOne) {
    user.then([&] {
        user.clickAt(IMAGE, 5, 5);
        user.clickAt(IMAGE, 39, 29);
        user.clickAt(IMAGE, 5, 5, rt::Key::MouseRight);  // not alerted
        user.clickAt(IMAGE, 41, 5);                      // beside the image
        EXPECT_EQ(user.takeFailures().size(), 1u);
        rt::Window& w = *rt::currentWindow();
        w.create(MADE, ControlKind::Image, 0);
        w.setText(MADE, "book.ico");
        EXPECT_EQ(user.fieldText(MADE), "");  // the name of its picture is not shown as text
        w.setPlacement(MADE, {60, 50, 20, 20});
        user.clickAt(MADE, 10, 10);  // an image that asked for no click
        w.hide(IMAGE);
        user.clickAt(IMAGE, 5, 5);
        EXPECT_EQ(user.takeFailures().size(), 1u);
    });
    user.then([&] { user.closeBox(); });
    const auto seen = run(declaration());
    const std::vector<Seen> expected = {{Event::AlertKey, IMAGE, rt::Key::MouseLeft},
                                        {Event::AlertKey, IMAGE, rt::Key::MouseLeft},
                                        {Event::CloseWindow, 0, 0}};
    EXPECT_EQ(seen, expected);
}

// Every kind a declaration can name has its own type of control; a kind without one ends the
// program at once, naming it, instead of showing a label in its place.
TEST(ControlKinds, EachHasItsTypeAndOneWithoutEndsTheProgramLoudly) {
    for (int k = static_cast<int>(ControlKind::Menu); k <= static_cast<int>(ControlKind::Box); ++k)
        EXPECT_NO_FATAL_FAILURE(rt::qt::controlType(static_cast<ControlKind>(k))) << k;
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        rt::qt::controlType(static_cast<ControlKind>(static_cast<int>(ControlKind::Box) + 1)),
        "has no type of control");
}

}  // namespace
