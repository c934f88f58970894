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
            {FEQ::BOOKNEW, "&New\tCtrl N"},
            {FEQ::BOOKDUPLICATE, "Copy"},
            {FEQ::BOOKDELETE, "&Delete\tCtrl D"},
            {FEQ::BOOKSAVE, "&Save"},
            {FEQ::BOOKUNDO, "&Undo"},
            {FEQ::BOOKFIND, "&Find"},
            {FEQ::REPORTS, "&Reports"},
            {FEQ::STUDENTREPORT, "Print by Student"},
            {FEQ::GRADEREPORT, "Print by Grade"},
            {FEQ::HELP, "&Help"},
            {FEQ::HELPCONTENTS, "&How to Use..."},
            {FEQ::HELPSEARCH, "&Search Help..."},
            {FEQ::HELPABOUT, "&About Scrivelander ..."},
            {FEQ::NEW, "New"},
            {FEQ::DUPLICATE, "Copy"},
            {FEQ::DELETE, "Delete"},
            {FEQ::SAVE, "Save"},
            {FEQ::UNDO, "Undo"},
            {FEQ::FIND, "Find"},
            {FEQ::TEACHER, "Teacher Only"},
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

}  // namespace
