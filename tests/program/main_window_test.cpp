// The main window's layout, start-up and the commands that work on their own.

#include "browse/main_window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/globals.h"
#include "browse/queues.h"
#include "common/equates.h"
#include "data/ledgerquill.h"
#include "platform/runtime/ini.h"
#include "platform/runtime/window.h"
#include "tests/support/scripted_test.h"

namespace {

// Runs the real main window under a scripted user. Each test first queues its steps with
// user.then, and DISPLAYLEDGERQUILL then runs them in order while the window is open. The last
// step queued closes the window, by the Exit menu or the close box, which lets the call return.
// Steps and test bodies share global state: the record buffer LDQ, the list behind ALLQUEUE and
// the flags RECORDCHANGED and PENDINGFIND. Rows and settings must therefore be in place before the
// window is shown.
class MainWindowTest : public testing_support::ScriptedTest {
protected:
    // GoogleTest builds a new fixture for each test, so this setup runs again before every script.
    MainWindowTest() {
        initGlobals();
        initQueues();
    }

    // The row goes through the queue's own buffer: ALL is filled first, then add stores it in its
    // place by NAMEKEY, so callers may add rows in any order.
    void addRow(const char* nameKey) {
        ALL.NAMEKEY = nameKey;
        ALLQUEUE.add(&AllRow::NAMEKEY);
    }

    // Ends the window the way the teacher does.
    void exitByMenu() {
        // The step runs after this function has returned, which is fine because the lambda uses no
        // local of it.
        user.then([&] { user.click(FEQ::FILEEXIT); });
    }
};

TEST_F(MainWindowTest, MenusButtonsAndSheetAsDeclared) {
    user.then([&] {
        // There is a current window only while DISPLAYLEDGERQUILL runs, so this lookup has to stay
        // inside a step.
        rt::Window& w = *rt::currentWindow();
        const std::vector<std::pair<int, std::string>> texts = {
            {FEQ::FILE, "&File"},          {FEQ::FILENEW, "&New File..."},
            {FEQ::FILEOPEN, "&Open File ..."}, {FEQ::FILESAVEAS, "&Save File As ..."},
            {FEQ::FILEEXIT, "E&xit"},      {FEQ::BOOK, "&Student"},
            {FEQ::BOOKNEW, "&New\tCtrl N"}, {FEQ::BOOKDUPLICATE, "Copy"},
            {FEQ::BOOKDELETE, "&Delete\tCtrl D"}, {FEQ::BOOKSAVE, "&Save"},
            {FEQ::BOOKUNDO, "&Undo"},      {FEQ::BOOKFIND, "&Find"},
            {FEQ::REPORTS, "&Reports"},    {FEQ::STUDENTREPORT, "Print by Student"},
            {FEQ::GRADEREPORT, "Print by Grade"}, {FEQ::HELP, "&Help"},
            {FEQ::HELPCONTENTS, "&How to Use..."}, {FEQ::HELPSEARCH, "&Search Help..."},
            {FEQ::HELPABOUT, "&About Scrivelander ..."},
            {FEQ::NEW, "New"}, {FEQ::DUPLICATE, "Copy"}, {FEQ::DELETE, "Delete"},
            {FEQ::SAVE, "Save"}, {FEQ::UNDO, "Undo"}, {FEQ::FIND, "Find"},
            {FEQ::TEACHER, "Teacher Only"}, {FEQ::LISTBYTITLE, "&List by Title"},
            {FEQ::BEGIN, "&Last Name:"}, {FEQ::REPORTLABEL, "Report"},
        };
        for (const auto& [feq, text] : texts) EXPECT_EQ(w.text(feq), text) << feq;
        EXPECT_EQ(user.tabs(FEQ::SHEET), std::vector<std::string>{"ALL"});
        EXPECT_EQ(user.currentTab(FEQ::SHEET), "ALL");
        EXPECT_FALSE(user.isEnabled(FEQ::UNDO));
        EXPECT_FALSE(user.isEnabled(FEQ::BOOKUNDO));
        EXPECT_TRUE(user.isEnabled(FEQ::NEW));
        // Counts through the letter buttons, which relies on FEQ::A to FEQ::Z being consecutive
        // numbers.
        for (int feq = FEQ::A; feq <= FEQ::Z; ++feq) EXPECT_TRUE(w.exists(feq));
    });
    exitByMenu();
    DISPLAYLEDGERQUILL();
    EXPECT_EQ(rt::currentWindow(), nullptr);
}

TEST_F(MainWindowTest, StartUpReadsTheDataFileNameFromTheSettings) {
    // Has to come before the window is shown, as the name is read at start-up.
    rt::putIni("CurrentFile", "LedgerquillFile", "/home/teacher/class.svl", "Scrivelander.INI");
    exitByMenu();
    DISPLAYLEDGERQUILL();
    EXPECT_EQ(LEDGERQUILLFILE.str(), "/home/teacher/class.svl");
}

TEST_F(MainWindowTest, ListShowsTheNameKeysOfAllQueue) {
    // Baker goes in before Adams, so the order expected below can't come from the order of adding.
    addRow("Baker, Al (Holes)");
    addRow("Adams, Jo (Wonder)");
    user.then([&] {
        EXPECT_EQ(user.rows(FEQ::BOOKLIST),
                  (std::vector<std::string>{"Adams, Jo (Wonder)", "Baker, Al (Holes)"}));
    });
    exitByMenu();
    DISPLAYLEDGERQUILL();
}

TEST_F(MainWindowTest, EnteringAFieldMarksTheEntryChangedAndOffersSave) {
    user.then([&] {
        // Both Save controls are turned off by hand first, so that finding them enabled later can
        // only be due to the focus entering the field.
        rt::currentWindow()->disable(FEQ::SAVE);
        rt::currentWindow()->disable(FEQ::BOOKSAVE);
        user.focus(FEQ::LDQ_TITLE);
    });
    // The checks need a step of their own: the window handles the focus change between two steps.
    user.then([&] {
        EXPECT_EQ(RECORDCHANGED, 1);
        EXPECT_TRUE(user.isEnabled(FEQ::SAVE));
        EXPECT_TRUE(user.isEnabled(FEQ::BOOKSAVE));
    });
    exitByMenu();
    DISPLAYLEDGERQUILL();
}

TEST_F(MainWindowTest, OnTheFindTabOnlyTheChapterOffersSave) {
    user.then([&] {
        // Sets the find state directly instead of going through the Find button.
        PENDINGFIND = 1;
        user.focus(FEQ::LDQ_LASTNAME);
    });
    user.then([&] {
        EXPECT_FALSE(user.isEnabled(FEQ::SAVE));
        EXPECT_FALSE(user.isEnabled(FEQ::BOOKSAVE));
        EXPECT_EQ(RECORDCHANGED, 0);
        // The same script goes on to the chapter field, so the only difference from the refused
        // case is which field has the focus.
        user.focus(FEQ::LDQ_CHAPTER);
    });
    user.then([&] {
        EXPECT_TRUE(user.isEnabled(FEQ::SAVE));
        EXPECT_EQ(RECORDCHANGED, 1);
    });
    exitByMenu();
    DISPLAYLEDGERQUILL();
}

TEST_F(MainWindowTest, EnterAndDoubleClickInTheListGoToTheReport) {
    addRow("Adams, Jo (Wonder)");
    addRow("Baker, Al (Holes)");
    // Rows count from 1: this picks Adams, and the double click below hits Baker.
    user.then([&] { user.pickRow(FEQ::BOOKLIST, 1); });
    user.then([&] { user.press(FEQ::BOOKLIST, rt::Key::Enter); });
    user.then([&] {
        EXPECT_EQ(user.focused(), FEQ::LDQ_REPORT);
        user.doubleClickRow(FEQ::BOOKLIST, 2);
        // Right after the double click the list still has the focus; the move to the report is
        // seen only in the next step, once the window has handled it.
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
    // By now OK has closed the about box, so the caption is that of another window and the exit
    // step can reach the main menu.
    user.then([&] { EXPECT_NE(user.caption(), "About Scrivelander"); });
    exitByMenu();
    DISPLAYLEDGERQUILL();
}

TEST_F(MainWindowTest, TeacherButtonOpensTheTeachersWindow) {
    user.then([&] { user.click(FEQ::TEACHER); });
    user.then([&] {
        EXPECT_EQ(user.caption(), "Teacher's Comments");
        user.type(FEQ::LDQ_GRADE, "A");
        user.click(FEQ::OK);
    });
    exitByMenu();
    DISPLAYLEDGERQUILL();
    // The grade typed in the teacher's window is still in the record buffer after both windows
    // have closed.
    EXPECT_EQ(LDQ.GRADE.str(), "A");
}

TEST_F(MainWindowTest, TheCloseBoxEndsTheWindowLikeExit) {
    user.then([&] { user.closeBox(); });
    DISPLAYLEDGERQUILL();
    EXPECT_EQ(rt::currentWindow(), nullptr);
}

}  // namespace
