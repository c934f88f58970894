// The main window's layout, start-up and the commands that work on their own.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/browse/browse_fixture.h"

// The main window's layout and the commands of its own.

namespace {

class MainWindowTest : public testing_support::BrowseTest {
protected:
    MainWindowTest() { start({{"Adams", "Jo", "Wonder"}, {"Baker", "Al", "Holes"}}); }

    // Ends the window the way the teacher does.
    void exitByMenu() {
        user.then([&] { user.click(FEQ::FILEEXIT); });
    }
};

TEST_F(MainWindowTest, MenusButtonsAndSheetAsDeclared) {
    user.then([&] {
        rt::Window& w = *rt::currentWindow();
        const std::vector<std::pair<int, std::string>> texts = {
            {FEQ::FILE, "&File"},
            {FEQ::FILENEW, "&New File..."},
            {FEQ::FILEOPEN, "&Open File ..."},
            {FEQ::FILESAVEAS, "&Save File As ..."},
            {FEQ::FILEEXIT, "E&xit"},
            {FEQ::BOOK, "&Student"},
            {FEQ::BOOKNEW, "&New"},
            {FEQ::BOOKDUPLICATE, "&Copy"},
            {FEQ::BOOKDELETE, "&Delete"},
            {FEQ::BOOKSAVE, "&Save"},
            {FEQ::BOOKUNDO, "&Undo"},
            {FEQ::BOOKFIND, "&Find"},
            {FEQ::REPORTS, "&Reports"},
            {FEQ::STUDENTREPORT, "Print by &Student"},
            {FEQ::GRADEREPORT, "Print by &Grade"},
            {FEQ::HELP, "&Help"},
            {FEQ::HELPCONTENTS, "&How to Use..."},
            {FEQ::HELPSEARCH, "&Search Help..."},
            {FEQ::HELPABOUT, "&About Scrivelander ..."},
            {FEQ::NEW, "Ne&w"},
            {FEQ::DUPLICATE, "&Copy"},
            {FEQ::DELETE, "D&elete"},
            {FEQ::SAVE, "Sa&ve"},
            {FEQ::UNDO, "&Undo"},
            {FEQ::FIND, "Fi&nd"},
            {FEQ::TEACHER, "Teacher &Only"},
            {FEQ::LISTBYTITLE, "&List by Title"},
            {FEQ::BEGIN, "&Last Name:"},
            {FEQ::REPORTLABEL, "Report"},
        };
        for (const auto& [feq, text] : texts) EXPECT_EQ(w.text(feq), text) << feq;
        EXPECT_EQ(user.tabs(FEQ::SHEET), std::vector<std::string>{"ALL"});
        EXPECT_EQ(user.currentTab(FEQ::SHEET), "ALL");
        EXPECT_FALSE(user.isEnabled(FEQ::UNDO));
        EXPECT_FALSE(user.isEnabled(FEQ::BOOKUNDO));
        EXPECT_TRUE(user.isEnabled(FEQ::NEW));
        for (int feq = FEQ::A; feq <= FEQ::Z; ++feq) EXPECT_TRUE(w.exists(feq));
    });
    exitByMenu();
    DISPLAYLEDGERQUILL();
    EXPECT_EQ(rt::currentWindow(), nullptr);
}

TEST_F(MainWindowTest, EnteringAFieldMarksTheEntryChangedAndOffersSave) {
    user.then([&] {
        rt::currentWindow()->disable(FEQ::SAVE);
        rt::currentWindow()->disable(FEQ::BOOKSAVE);
        user.focus(FEQ::LDQ_TITLE);
    });
    user.then([&] {
        EXPECT_EQ(RECORDCHANGED, 1);
        EXPECT_TRUE(user.isEnabled(FEQ::SAVE));
        EXPECT_TRUE(user.isEnabled(FEQ::BOOKSAVE));
    });
    exitByMenu();
    DISPLAYLEDGERQUILL();
}

// A menu takes the keyboard while it is open; a click into a field afterwards is heard, and what
// is typed there is saved.
TEST_F(MainWindowTest, AFieldClickedIntoAfterAMenuCommandIsEnteredAndSaved) {
    user.cancelFile();
    user.then([&] { user.click(FEQ::FILEOPEN); });
    user.then([&] { user.replace(FEQ::LDQ_TITLE, "Wonder Again"); });
    user.then([&] {
        EXPECT_TRUE(user.isEnabled(FEQ::SAVE));
        user.click(FEQ::SAVE);
    });
    exitByMenu();
    DISPLAYLEDGERQUILL();
    EXPECT_EQ(liveNames(), (std::vector<std::string>{"Baker/Holes", "Adams/Wonder Again"}));
}

TEST_F(MainWindowTest, EnterAndDoubleClickInTheListGoToTheReport) {
    user.then([&] { user.pickRow(FEQ::BOOKLIST, 1); });
    user.then([&] { user.press(FEQ::BOOKLIST, rt::Key::Enter); });
    user.then([&] {
        EXPECT_EQ(user.focused(), FEQ::LDQ_REPORT);
        user.doubleClickRow(FEQ::BOOKLIST, 2);
        EXPECT_EQ(user.focused(), FEQ::BOOKLIST);
    });
    user.then([&] { EXPECT_EQ(user.focused(), FEQ::LDQ_REPORT); });
    exitByMenu();
    DISPLAYLEDGERQUILL();
}

TEST_F(MainWindowTest, AboutOpensFromTheHelpMenu) {
    user.then([&] { user.click(FEQ::HELPABOUT); });
    user.then([&] {
        EXPECT_EQ(user.caption(), "About Scrivelander");
        user.click(FEQ::OK);
    });
    user.then([&] { EXPECT_NE(user.caption(), "About Scrivelander"); });
    exitByMenu();
    DISPLAYLEDGERQUILL();
}

TEST_F(MainWindowTest, TheCloseBoxEndsTheWindowLikeExit) {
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
        int feq;
        int right, down, wider, taller;  // 0 none, 2 all of the extra, 1 upper half, -1 lower
    };
    const std::vector<Expected> expected = {
        {FEQ::SHEET, 0, 0, 2, 2},       {FEQ::BOOKLIST, 0, 0, 2, 1},
        {FEQ::REPORTLABEL, 0, 1, 0, 0}, {FEQ::LDQ_REPORT, 0, 1, 2, -1},
        {FEQ::LISTBYTITLE, 2, 1, 0, 0}, {FEQ::TEACHER, 2, 1, 0, 0},
        {FEQ::NEW, 2, 0, 0, 0},         {FEQ::FIND, 2, 0, 0, 0},
        {FEQ::PANEL, 2, 0, 0, 0},       {FEQ::LDQ_LASTNAME, 2, 0, 0, 0},
        {FEQ::LDQ_TITLE, 2, 0, 0, 0},   {FEQ::A, 0, 2, 0, 0},
        {FEQ::Z, 0, 2, 0, 0},
    };
    std::vector<rt::Placement> declared;
    int width = 0, height = 0;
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
        user.resize(width + 101, height + 61);
    });
    user.then([&] {
        EXPECT_EQ(window().clientWidth(), 424 + 101);
        EXPECT_EQ(window().clientHeight(), 252 + 61);
        expectGrownBy(101, 61);
        user.resize(width, height);
    });
    user.then([&] {
        expectGrownBy(0, 0);
        user.resize(width + 40, height + 30);
    });
    exitByMenu();
    DISPLAYLEDGERQUILL();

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
