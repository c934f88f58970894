// The main window and the teacher's window from the keyboard: access keys, shortcuts, Redo and
// printing the last report again.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "preview/equates.h"
#include "tests/browse/browse_fixture.h"

namespace {

class KeyboardTest : public testing_support::BrowseTest {
protected:
    KeyboardTest() { start({{"Adams", "Jo", "Holes"}, {"Baker", "Al", "Wonder"}}); }

    // The class as stored: live entries as last name/title/report, sorted, then "pending" while
    // a new entry is pending.
    std::vector<std::string> stored() {
        std::vector<std::string> out;
        const auto all = records();
        for (std::size_t i = 1; i < all.size(); ++i)
            if (all[i].DELETED == 0)
                out.push_back(all[i].LASTNAME.str() + "/" + all[i].TITLE.str() + "/" +
                              all[i].REPORT.str());
        std::sort(out.begin(), out.end());
        if (PENDINGADD != 0) out.push_back("pending");
        return out;
    }

    // What the teacher sees and what is stored, to compare before and after.
    struct Seen {
        std::vector<std::string> rows, stored;
        std::string lastName;
        bool operator==(const Seen&) const = default;
    };
    Seen seen() { return {rows(), stored(), user.fieldText(MainFeq::LDQ_LASTNAME)}; }
};

// Each window: one letter reaches one control, and the controls the fields and menus share
// letters with are given free ones.
TEST_F(KeyboardTest, EachWindowsAccessKeysReachOneControlEach) {
    struct Case {
        const char* window;
        const char* opensBy;  // keys in the main window, "" for the main window itself
        std::vector<std::pair<rt::AnyControl, std::string>> letters;
    };
    const std::vector<Case> cases = {
        {"main",
         "",
         {{MainFeq::FILE, "f"},
          {MainFeq::BOOK, "s"},
          {MainFeq::REPORTS, "r"},
          {MainFeq::HELP, "h"},
          {MainFeq::BEGIN, "l"},
          {MainFeq::FIRSTPROMPT, "i"},
          {MainFeq::AUTHORPROMPT, "a"},
          {MainFeq::DATEPROMPT, "d"},
          {MainFeq::TITLEPROMPT, "t"},
          {MainFeq::LISTBYTITLE, "b"},
          {rt::buttonOf(MainFeq::BOOKNEW), "w"},
          {rt::buttonOf(MainFeq::BOOKDUPLICATE), "c"},
          {rt::buttonOf(MainFeq::BOOKDELETE), "e"},
          {rt::buttonOf(MainFeq::BOOKSAVE), "v"},
          {rt::buttonOf(MainFeq::BOOKUNDO), "u"},
          {rt::buttonOf(MainFeq::BOOKFIND), "n"},
          {rt::buttonOf(MainFeq::BOOKTEACHER), "o"},
          {MainFeq::BOOKNEW, "n"},
          {MainFeq::BOOKDUPLICATE, "c"},
          {MainFeq::BOOKREDO, "r"},
          {MainFeq::BOOKTEACHER, "t"},
          {reportItem("Print by Student"), "s"},
          {reportItem("Print by Author"), "a"},
          {reportItem("Print by Title"), "t"},
          {reportItem("Print by Date"), "d"},
          {reportItem("Print by Chapter"), "c"},
          {reportItem("Print by Grade"), "g"},
          {reportItem("Print This Tab"), "h"},
          {reportItem("Print Not Yet Graded"), "n"},
          {MainFeq::PRINTAGAIN, "p"}}},
        {"teacher's",
         "Ctrl+T",
         {{DialogFeq::GRADEPROMPT, "g"}, {DialogFeq::COMMENTSLABEL, "c"}, {DialogFeq::OK, "o"}}},
        {"find", "Ctrl+F", {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> clashes;
        std::vector<std::pair<rt::AnyControl, std::string>> shown;
        user.then([&] {
            if (*c.opensBy) user.keys(c.opensBy);
        });
        user.then([&] {
            clashes = user.accessKeyClashes();
            for (const auto& [feq, letter] : c.letters) shown.push_back({feq, user.accessKey(feq)});
            if (*c.opensBy) user.closeBox();
        });
        run();
        restart();
        EXPECT_EQ(clashes, std::vector<std::string>{}) << c.window;
        EXPECT_EQ(shown, c.letters) << c.window;
    }
}

// The letter a field's prompt was given in place of its own reaches the field.
TEST_F(KeyboardTest, AGivenLetterReachesItsControl) {
    rt::AnyControl focused = 0;
    user.then([&] {
        user.focus(MainFeq::LDQ_REPORT);
        user.keys("Alt+I");
    });
    user.then([&] { focused = user.focused(); });
    run();
    EXPECT_EQ(focused, MainFeq::LDQ_FIRSTNAME);
}

// Each shortcut of the main window does its command.
TEST_F(KeyboardTest, EachShortcutDoesItsCommand) {
    struct Case {
        std::vector<const char*> keys;  // one step each
        std::function<void()> check;
    };
    const std::vector<Case> cases = {
        {{"Ctrl+N"},
         [this] {
             EXPECT_EQ(rows(),
                       (std::vector<std::string>{"Adams, Jo (Holes)", "Baker, Al (Wonder)", ""}));
         }},
        {{"Ctrl+D"}, [this] { EXPECT_EQ(stored(), std::vector<std::string>{"Baker/Wonder/"}); }},
        {{"Ctrl+T"},
         [this] {
             EXPECT_EQ(user.caption(), "Teacher's Comments");
             user.type(DialogFeq::LDQ_GRADE, "A");
             user.click(DialogFeq::OK);
         }},
        // After Ctrl+D the list has the focus, where Ctrl+Z and Ctrl+Y are the window's.
        {{"Ctrl+D", "Ctrl+Z", "Ctrl+Y"},
         [this] { EXPECT_EQ(stored(), std::vector<std::string>{"Baker/Wonder/"}); }},
        {{"Ctrl+D", "Ctrl+Z", "Ctrl+Shift+Z"},
         [this] { EXPECT_EQ(stored(), std::vector<std::string>{"Baker/Wonder/"}); }},
        {{"Ctrl+D", "Ctrl+Z"},
         [this] {
             EXPECT_EQ(stored(), (std::vector<std::string>{"Adams/Holes/", "Baker/Wonder/"}));
         }},
        {{"Ctrl+F"},
         [this] {
             EXPECT_EQ(user.caption(), "Find Matching Book Entries");
             user.closeBox();
         }},
    };
    for (const Case& c : cases) {
        for (const char* keys : c.keys) user.then([&, keys] { user.keys(keys); });
        user.then([&] { c.check(); });
        run();
        restart();
        makeFile({{"Adams", "Jo", "Holes"}, {"Baker", "Al", "Wonder"}});
        remember(path);
    }
}

// The teacher's window from the Student menu keeps the grade typed there.
TEST_F(KeyboardTest, TeacherOnlyFromTheMenuKeepsTheGrade) {
    user.then([&] { user.click(MainFeq::BOOKTEACHER); });
    user.then([&] {
        user.type(DialogFeq::LDQ_GRADE, "B+");
        user.click(DialogFeq::OK);
    });
    run();
    const auto all = records();
    std::vector<std::string> grades;
    for (const LDQRecord& r : all)
        if (r.DELETED == 0 && !r.LASTNAME.blank())
            grades.push_back(r.LASTNAME.str() + ":" + r.GRADE.str());
    std::sort(grades.begin(), grades.end());
    EXPECT_EQ(grades, (std::vector<std::string>{"Adams:B+", "Baker:"}));
}

// Redo after Undo does each kind of step again: the list and the stored records are as the step
// left them; and the step can be taken back again.
TEST_F(KeyboardTest, RedoDoesEachKindOfStepAgain) {
    struct Case {
        const char* step;
        std::vector<std::function<void()>> actions;
        std::size_t steps;  // the steps the actions make, each one undone and redone
    };
    const std::vector<Case> cases = {
        {"save",
         {[this] { user.replace(MainFeq::LDQ_TITLE, "Matilda"); }, [this] { user.keys("Ctrl+S"); }},
         1},
        {"delete", {[this] { user.keys("Ctrl+D"); }}, 1},
        {"new", {[this] { user.keys("Ctrl+N"); }}, 1},
        {"copy", {[this] { user.click(MainFeq::BOOKDUPLICATE); }}, 1},
        {"new, then its save",
         {[this] { user.keys("Ctrl+N"); }, [this] { user.type(MainFeq::LDQ_LASTNAME, "Cole"); },
          [this] { user.keys("Ctrl+S"); }},
         2},
        {"two saves",
         {[this] { user.replace(MainFeq::LDQ_TITLE, "Matilda"); }, [this] { user.keys("Ctrl+S"); },
          [this] { user.replace(MainFeq::LDQ_REPORT, "Loved it"); },
          [this] { user.keys("Ctrl+S"); }},
         2},
    };
    for (const Case& c : cases) {
        Seen done, undone, redone, undoneAgain;
        bool redoAfterUndo = false, redoAtEnd = true;
        for (const auto& action : c.actions) user.then([&] { action(); });
        user.then([&] { done = seen(); });
        // In a text field Ctrl+Z and Ctrl+Y are the field's own: the menu is used here, and the
        // keys where the list has the focus (EachShortcutDoesItsCommand).
        for (std::size_t i = 0; i < c.steps; ++i) user.then([&] { user.click(MainFeq::BOOKUNDO); });
        user.then([&] {
            undone = seen();
            redoAfterUndo = user.isEnabled(MainFeq::BOOKREDO);
        });
        for (std::size_t i = 0; i < c.steps; ++i) user.then([&] { user.click(MainFeq::BOOKREDO); });
        user.then([&] {
            redone = seen();
            redoAtEnd = user.isEnabled(MainFeq::BOOKREDO);
        });
        for (std::size_t i = 0; i < c.steps; ++i) user.then([&] { user.click(MainFeq::BOOKUNDO); });
        user.then([&] { undoneAgain = seen(); });
        run();
        restart();
        makeFile({{"Adams", "Jo", "Holes"}, {"Baker", "Al", "Wonder"}});
        remember(path);
        EXPECT_NE(undone, done) << c.step << ": Undo took nothing back";
        EXPECT_TRUE(redoAfterUndo) << c.step;
        EXPECT_EQ(redone.rows, done.rows) << c.step;
        EXPECT_EQ(redone.stored, done.stored) << c.step;
        EXPECT_EQ(redone.lastName, done.lastName) << c.step;
        EXPECT_FALSE(redoAtEnd) << c.step << ": nothing is left to redo";
        EXPECT_EQ(undoneAgain, undone) << c.step;
    }
}

// A new step after Undo: Redo is no longer offered, and its keys change nothing.
TEST_F(KeyboardTest, ANewStepAfterUndoEndsRedo) {
    bool offered = false, offeredAfter = true;
    std::vector<std::string> before, after;
    user.then([&] { user.keys("Ctrl+D"); });
    user.then([&] { user.click(MainFeq::BOOKUNDO); });
    user.then([&] {
        offered = user.isEnabled(MainFeq::BOOKREDO);
        user.replace(MainFeq::LDQ_TITLE, "Matilda");
    });
    user.then([&] { user.keys("Ctrl+S"); });
    user.then([&] {
        offeredAfter = user.isEnabled(MainFeq::BOOKREDO);
        before = stored();
        user.keys("Ctrl+Y");
    });
    user.then([&] { after = stored(); });
    run();
    EXPECT_TRUE(offered);
    EXPECT_FALSE(offeredAfter);
    EXPECT_EQ(before, (std::vector<std::string>{"Adams/Matilda/", "Baker/Wonder/"}));
    EXPECT_EQ(after, before);
}

// Ctrl+P prints the report printed last; before any, the teacher is told where the reports are.
// A report reads the class afresh, which discards a pending new entry: that is how its run shows.
TEST_F(KeyboardTest, ControlPPrintsTheLastReportOrSaysWhereTheReportsAre) {
    std::vector<std::string> beforeAnyReport, afterAReport;
    user.then([&] { user.keys("Ctrl+N"); });
    user.then([&] {
        user.answer(rt::Button::Ok);
        user.keys("Ctrl+P");
    });
    user.then([&] {
        beforeAnyReport = stored();
        user.click(reportItem("Print by Grade"));
        user.thenFirst(leavePreview());
    });
    user.then([&] { user.keys("Ctrl+N"); });
    user.then([&] {
        user.keys("Ctrl+P");
        user.thenFirst(leavePreview());
    });
    user.then([&] { afterAReport = stored(); });
    run();
    ASSERT_EQ(user.messages().size(), 1u);
    EXPECT_EQ(user.messages().front().caption, "Print");
    EXPECT_EQ(user.messages().front().text,
              "No report has been printed yet.\nChoose the report to print from the Reports menu: "
              "Print by Student, by Author, by Title, by Date, by Chapter, by Grade, One Student, "
              "This Tab or Not Yet Graded. Ctrl+P then prints the same report again.");
    EXPECT_EQ(beforeAnyReport,
              (std::vector<std::string>{"Adams/Holes/", "Baker/Wonder/", "pending"}));
    EXPECT_EQ(afterAReport, (std::vector<std::string>{"Adams/Holes/", "Baker/Wonder/"}));
}

}  // namespace
