// The main window's layout, start-up and the commands that work on their own.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/browse/browse_fixture.h"

// The main window's layout and the commands of its own.

namespace {

// A control number of one window does not compile where another window's is wanted, nor does a
// plain number.
template <typename Window, typename Feq>
concept Enables = requires(Window& w, Feq feq) {
    w.enable(feq);
};
template <typename Window, typename Feq>
concept Posts = requires(Window& w, Feq feq) {
    w.post(rt::Event::Accepted, feq);
};
template <typename Window, typename Feq>
concept Shows = requires(Window& w, Feq feq) {
    w.text(feq);
};
// The accepting cases come first: they show that the concepts can be met at all, so the refusals
// below fail on the type of the number and not on a misspelled call.
static_assert(Enables<rt::WindowOf<MainFeq>, MainFeq> && Posts<rt::WindowOf<MainFeq>, MainFeq> &&
              Shows<rt::WindowOf<MainFeq>, MainFeq>);
// WindowOf refuses a plain int. rt::Window itself does take one, as the tests below do with
// exists() and disable().
static_assert(!Enables<rt::WindowOf<MainFeq>, PreviewFeq> && !Enables<rt::WindowOf<MainFeq>, int>);
static_assert(!Posts<rt::WindowOf<PreviewFeq>, MainFeq> && !Posts<rt::WindowOf<PreviewFeq>, int>);
static_assert(!Shows<rt::WindowOf<DialogFeq>, MainFeq> && !Shows<rt::WindowOf<MainFeq>, JumpFeq>);

class MainWindowTest : public testing_support::BrowseTest {
protected:
    MainWindowTest() { start({{"Adams", "Jo", "Wonder"}, {"Baker", "Al", "Holes"}}); }

    // Ends the window the way the teacher does.
    void exitByMenu() {
        // Steps given to user.then wait until DISPLAYLEDGERQUILL() runs the window, so this one
        // has to be queued last and before that call. Without it no step would end the window.
        user.then([&] { user.click(MainFeq::FILEEXIT); });
    }
};

TEST_F(MainWindowTest, MenusButtonsAndSheetAsDeclared) {
    user.then([&] {
        rt::Window& w = *rt::currentWindow();
        // A menu item and its button share one MainFeq value and are told apart by buttonOf. Their
        // texts differ too: New is "&New" in the menu and "Ne&w" on the button, with the & before
        // the letter that serves as its key.
        const std::vector<std::pair<rt::AnyControl, std::string>> texts = {
            {MainFeq::FILE, "&File"},
            {MainFeq::FILENEW, "&New File..."},
            {MainFeq::FILEOPEN, "&Open File ..."},
            {MainFeq::FILESAVEAS, "&Save File As ..."},
            {MainFeq::FILEEXIT, "E&xit"},
            {MainFeq::BOOK, "&Student"},
            {MainFeq::BOOKNEW, "&New"},
            {MainFeq::BOOKDUPLICATE, "&Copy"},
            {MainFeq::BOOKDELETE, "&Delete"},
            {MainFeq::BOOKSAVE, "&Save"},
            {MainFeq::BOOKUNDO, "&Undo"},
            {MainFeq::BOOKFIND, "&Find"},
            {MainFeq::REPORTS, "&Reports"},
            {reportItem("Print by Student"), "Print by &Student"},
            {reportItem("Print by Grade"), "Print by &Grade"},
            {MainFeq::HELP, "&Help"},
            {MainFeq::HELPCONTENTS, "&How to Use..."},
            {MainFeq::HELPSEARCH, "&Search Help..."},
            {MainFeq::HELPABOUT, "&About Scrivelander ..."},
            {rt::buttonOf(MainFeq::BOOKNEW), "Ne&w"},
            {rt::buttonOf(MainFeq::BOOKDUPLICATE), "&Copy"},
            {rt::buttonOf(MainFeq::BOOKDELETE), "D&elete"},
            {rt::buttonOf(MainFeq::BOOKSAVE), "Sa&ve"},
            {rt::buttonOf(MainFeq::BOOKUNDO), "&Undo"},
            {rt::buttonOf(MainFeq::BOOKFIND), "Fi&nd"},
            {rt::buttonOf(MainFeq::BOOKTEACHER), "Teacher &Only"},
            {MainFeq::LISTBYTITLE, "&List by Title"},
            {MainFeq::BEGIN, "&Last Name:"},
            {MainFeq::REPORTLABEL, "Report"},
        };
        for (const auto& [feq, text] : texts) EXPECT_EQ(w.text(feq), text) << feq;
        EXPECT_EQ(user.tabs(MainFeq::SHEET), std::vector<std::string>{"ALL"});
        EXPECT_EQ(user.currentTab(MainFeq::SHEET), "ALL");
        // Nothing has been changed yet, so Undo is off in both places.
        EXPECT_FALSE(user.isEnabled(rt::buttonOf(MainFeq::BOOKUNDO)));
        EXPECT_FALSE(user.isEnabled(MainFeq::BOOKUNDO));
        EXPECT_TRUE(user.isEnabled(rt::buttonOf(MainFeq::BOOKNEW)));
        // Counts through the enumerators as numbers, which needs A to Z to have consecutive
        // values; a gap would be looked up as a control too.
        for (int feq = static_cast<int>(MainFeq::A); feq <= static_cast<int>(MainFeq::Z); ++feq)
            EXPECT_TRUE(w.exists(feq));
    });
    exitByMenu();
    DISPLAYLEDGERQUILL();
    EXPECT_EQ(rt::currentWindow(), nullptr);
}

TEST_F(MainWindowTest, EnteringAFieldMarksTheEntryChangedAndOffersSave) {
    user.then([&] {
        // Both Save controls are turned off by hand first, so finding them on in the next step
        // proves that entering the field turned them on.
        rt::currentWindow()->disable(rt::buttonOf(MainFeq::BOOKSAVE));
        rt::currentWindow()->disable(static_cast<int>(MainFeq::BOOKSAVE));
        user.focus(MainFeq::LDQ_TITLE);
    });
    // A step of its own, so that the window can handle the focus event before the result is looked
    // at. Nothing was typed: focus alone sets RECORDCHANGED to 1.
    user.then([&] {
        EXPECT_EQ(RECORDCHANGED, 1);
        EXPECT_TRUE(user.isEnabled(rt::buttonOf(MainFeq::BOOKSAVE)));
        EXPECT_TRUE(user.isEnabled(MainFeq::BOOKSAVE));
    });
    exitByMenu();
    DISPLAYLEDGERQUILL();
}

// A menu takes the keyboard while it is open; a click into a field afterwards is heard, and what
// is typed there is saved.
TEST_F(MainWindowTest, AFieldClickedIntoAfterAMenuCommandIsEnteredAndSaved) {
    // The answer to the file dialog is laid ready before the click that opens it.
    user.cancelFile();
    user.then([&] { user.click(MainFeq::FILEOPEN); });
    user.then([&] { user.replace(MainFeq::LDQ_TITLE, "Wonder Again"); });
    user.then([&] {
        EXPECT_TRUE(user.isEnabled(rt::buttonOf(MainFeq::BOOKSAVE)));
        user.click(rt::buttonOf(MainFeq::BOOKSAVE));
    });
    exitByMenu();
    DISPLAYLEDGERQUILL();
    // Adams comes last although it was entered first: the save adds the new version at the end,
    // and liveNames() leaves the replaced one out.
    EXPECT_EQ(liveNames(), (std::vector<std::string>{"Baker/Holes", "Adams/Wonder Again"}));
}

TEST_F(MainWindowTest, EnterAndDoubleClickInTheListGoToTheReport) {
    user.then([&] { user.pickRow(MainFeq::BOOKLIST, 1); });
    user.then([&] { user.press(MainFeq::BOOKLIST, rt::Key::Enter); });
    user.then([&] {
        EXPECT_EQ(user.focused(), MainFeq::LDQ_REPORT);
        user.doubleClickRow(MainFeq::BOOKLIST, 2);
        // The double click does not move the focus at once: it is still on the list here and
        // reaches the report by the next step.
        EXPECT_EQ(user.focused(), MainFeq::BOOKLIST);
    });
    user.then([&] { EXPECT_EQ(user.focused(), MainFeq::LDQ_REPORT); });
    exitByMenu();
    DISPLAYLEDGERQUILL();
}

TEST_F(MainWindowTest, AboutOpensFromTheHelpMenu) {
    user.then([&] { user.click(MainFeq::HELPABOUT); });
    user.then([&] {
        EXPECT_EQ(user.caption(), "About Scrivelander");
        user.click(DialogFeq::OK);
    });
    user.then([&] { EXPECT_NE(user.caption(), "About Scrivelander"); });
    exitByMenu();
    DISPLAYLEDGERQUILL();
}

TEST_F(MainWindowTest, TheCloseBoxEndsTheWindowLikeExit) {
    // Stands in place of exitByMenu(): the close box alone has to end the window, or
    // DISPLAYLEDGERQUILL() would not return.
    user.then([&] { user.closeBox(); });
    DISPLAYLEDGERQUILL();
    EXPECT_EQ(rt::currentWindow(), nullptr);
}

// Made larger, the window gives the list the upper half of the extra height and the report the
// lower half, both the extra width; the toolbar and the fields keep their places at the right and
// the letters stay at the bottom. Back at its declared size it is laid out as declared, and the
// next start opens it as large as it was left.
TEST_F(MainWindowTest, ALargerWindowGivesTheListAndTheReportTheRoomAndIsRememberedAsLeft) {
    struct Expected {
        rt::AnyControl feq;
        // right and down move the control, wider and taller stretch it. BOOKLIST with taller 1 and
        // LDQ_REPORT with down 1 and taller -1 together use up the extra height: the report starts
        // lower by what the list gained.
        int right, down, wider, taller;  // 0 none, 2 all of the extra, 1 upper half, -1 lower
    };
    const std::vector<Expected> expected = {
        {MainFeq::SHEET, 0, 0, 2, 2},
        {MainFeq::BOOKLIST, 0, 0, 2, 1},
        {MainFeq::REPORTLABEL, 0, 1, 0, 0},
        {MainFeq::LDQ_REPORT, 0, 1, 2, -1},
        {MainFeq::LISTBYTITLE, 2, 1, 0, 0},
        {rt::buttonOf(MainFeq::BOOKTEACHER), 2, 1, 0, 0},
        {rt::buttonOf(MainFeq::BOOKNEW), 2, 0, 0, 0},
        {rt::buttonOf(MainFeq::BOOKFIND), 2, 0, 0, 0},
        {MainFeq::PANEL, 2, 0, 0, 0},
        {MainFeq::LDQ_LASTNAME, 2, 0, 0, 0},
        {MainFeq::LDQ_TITLE, 2, 0, 0, 0},
        {MainFeq::A, 0, 2, 0, 0},
        {MainFeq::Z, 0, 2, 0, 0},
    };
    // Filled in the first step in the order of expected, so that one index finds a control's row
    // and its declared place.
    std::vector<rt::Placement> declared;
    int width = 0, height = 0;
    // The upper half takes the odd pixel, so the halves add up to the whole: 61 gives 61 - 30 = 31
    // above and 30 below.
    const auto part = [](int share, int extra) {
        return share == 2 ? extra : share == 1 ? extra - extra / 2 : share == -1 ? extra / 2 : 0;
    };
    const auto expectGrownBy = [&](int across, int down) {
        for (std::size_t i = 0; i < expected.size(); ++i) {
            const Expected& e = expected[i];
            const rt::Placement& d = declared[i];
            const rt::Placement want{d.x + part(e.right, across), d.y + part(e.down, down),
                                     d.width + part(e.wider, across),
                                     d.height + part(e.taller, down)};
            EXPECT_EQ(window().placement(e.feq), want) << "control " << e.feq;
        }
    };
    user.then([&] {
        ASSERT_TRUE(window().resizable());
        EXPECT_EQ(window().clientWidth(), 424);
        EXPECT_EQ(window().clientHeight(), 252);
        for (const Expected& e : expected) declared.push_back(window().placement(e.feq));
        width = window().width();
        height = window().height();
        // Odd amounts, so that a layout rounding both halves the same way would be a pixel off.
        user.resize(width + 101, height + 61);
    });
    user.then([&] {
        EXPECT_EQ(window().clientWidth(), 424 + 101);
        EXPECT_EQ(window().clientHeight(), 252 + 61);
        expectGrownBy(101, 61);
        user.resize(width, height);
    });
    user.then([&] {
        // Shrinking back to the first size must undo the layout exactly, with no pixels left over
        // from the rounding.
        expectGrownBy(0, 0);
        user.resize(width + 40, height + 30);
    });
    exitByMenu();
    DISPLAYLEDGERQUILL();

    // declared, width and height still hold the first run's values. The second window is measured
    // against them, which shows that its size was remembered and its controls were laid out for
    // it.
    restart();
    user.then([&] {
        EXPECT_EQ(window().width(), width + 40);
        EXPECT_EQ(window().height(), height + 30);
        expectGrownBy(40, 30);
    });
    exitByMenu();
    DISPLAYLEDGERQUILL();
}

}  // namespace
