// New, Copy, Save, Delete and Undo, checked in the window and in the file.

#include <gtest/gtest.h>

#include <functional>

#include "platform/runtime/charset.h"
#include "platform/runtime/picture.h"
#include "tests/browse/browse_fixture.h"

namespace {

using testing_support::BrowseTest;
using testing_support::Entry;

using EditingTest = BrowseTest;

// A save never rewrites an entry in place. It flags the live record as deleted and appends the new
// version, so with one entry the file grows from 2 records to 3 and then 4. The flagged versions
// are what Undo can bring back, and they leave the file only when it is loaded again.
TEST_F(EditingTest, EverySaveAppendsARecordAndFlagsThePreviousVersionUntilTheNextLoad) {
    start({{"Adams", "Jo", "Holes"}});
    // Steps given to user.then are queued and carried out in order once run() opens the window, so
    // the checks inside them see the state at that point of the script, not at the point where
    // they are written.
    user.then([&] { user.replace(MainFeq::LDQ_TITLE, "Holes 2"); });
    user.then([&] { user.click(rt::buttonOf(MainFeq::BOOKSAVE)); });
    user.then([&] {
        // The entry started at index 1, behind a leading record that is not an entry. The first
        // save makes 3: the leading record, the flagged "Holes" and the live "Holes 2".
        EXPECT_EQ(records().size(), 3u);
        user.replace(MainFeq::LDQ_TITLE, "Holes 3");
    });
    user.then([&] { user.click(MainFeq::BOOKSAVE); });
    user.then([&] {
        const auto all = records();
        ASSERT_EQ(all.size(), 4u);
        EXPECT_EQ(all[1].DELETED, 1);
        EXPECT_EQ(all[2].DELETED, 1);
        EXPECT_EQ(all[3].DELETED, 0);
        EXPECT_EQ(all[3].TITLE.str(), "Holes 3");
        EXPECT_EQ(all[3].NAMEKEY.str(), "Adams, Jo (Holes 3)");
        // The creation date has to be carried over to each appended version, because all[3] is a
        // new record in the file but still the same entry as all[1].
        EXPECT_EQ(static_cast<int>(all[3].CREATEDDATE), static_cast<int>(all[1].CREATEDDATE));
        EXPECT_EQ(rows(), std::vector<std::string>{"Adams, Jo (Holes 3)"});
        // With nothing changed since the save, Save is greyed while Undo has the two saves to take
        // back.
        EXPECT_FALSE(user.isEnabled(rt::buttonOf(MainFeq::BOOKSAVE)));
        EXPECT_TRUE(user.isEnabled(rt::buttonOf(MainFeq::BOOKUNDO)));
    });
    run();
    // The second run loads the file again, and that load drops the two flagged versions: 4 records
    // become 2, the leading one and "Holes 3".
    restart();
    run();
    EXPECT_EQ(records().size(), 2u);
}

// Each Undo takes back exactly one save, newest first. The entry also changes its place in the
// sorted list, from before Baker to after it and back, so the selection has to follow the entry
// and not the row number.
TEST_F(EditingTest, SavingTwiceThenUndoingTwiceBringsBackTheFirstStateAndSelectsIt) {
    start({{"Adams", "Jo", "Holes"}, {"Baker", "", "Wonder"}});
    user.then([&] { user.replace(MainFeq::LDQ_LASTNAME, "Young"); });
    user.then([&] { user.click(rt::buttonOf(MainFeq::BOOKSAVE)); });
    user.then([&] { user.replace(MainFeq::LDQ_FIRSTNAME, "Al"); });
    user.then([&] { user.click(rt::buttonOf(MainFeq::BOOKSAVE)); });
    user.then([&] {
        EXPECT_EQ(rows(), (std::vector<std::string>{"Baker (Wonder)", "Young, Al (Holes)"}));
        user.click(rt::buttonOf(MainFeq::BOOKUNDO));
    });
    user.then([&] {
        // The first Undo takes back only the first name, so "Al" is "Jo" again while the last name
        // of the earlier save, "Young", stays.
        EXPECT_EQ(rows(), (std::vector<std::string>{"Baker (Wonder)", "Young, Jo (Holes)"}));
        user.click(rt::buttonOf(MainFeq::BOOKUNDO));
    });
    user.then([&] {
        EXPECT_EQ(rows(), (std::vector<std::string>{"Adams, Jo (Holes)", "Baker (Wonder)"}));
        // Adams sorts before Baker again, so the restored entry is row 1 although it was row 2 a
        // step earlier.
        EXPECT_EQ(user.selectedRow(MainFeq::BOOKLIST), 1);
        EXPECT_EQ(user.fieldText(MainFeq::LDQ_LASTNAME), "Adams");
        EXPECT_FALSE(user.isEnabled(rt::buttonOf(MainFeq::BOOKUNDO)));
    });
    run();
    EXPECT_EQ(liveNames(), (std::vector<std::string>{"Adams/Holes", "Baker/Wonder"}));
}

// Each entry is the only one in its chapter, so deleting Adams must also take away the tab "Unit
// 1", and Undo has to rebuild the tab along with the row.
TEST_F(EditingTest, UndoAfterDeleteBringsTheEntryAndItsChapterBack) {
    start({{"Adams", "", "A", "Unit 1"}, {"Baker", "", "B", "Unit 2"}});
    user.then([&] { pickTab("Unit 1"); });
    user.then([&] { user.press(MainFeq::BOOKLIST, rt::Key::Delete); });
    user.then([&] {
        EXPECT_EQ(tabs(), (std::vector<std::string>{"ALL", "Unit 2"}));
        // The tab that was picked no longer exists, so the list has to fall back to one that does
        // instead of staying empty.
        EXPECT_EQ(rows(), std::vector<std::string>{"Baker (B)"});
        EXPECT_EQ(liveNames(), std::vector<std::string>{"Baker/B"});
        user.click(MainFeq::BOOKUNDO);
    });
    user.then([&] {
        EXPECT_EQ(tabs(), (std::vector<std::string>{"ALL", "Unit 1", "Unit 2"}));
        // Both chapters are listed after the Undo, so the list is showing ALL and not only the
        // chapter that came back.
        EXPECT_EQ(rows(), (std::vector<std::string>{"Adams (A)", "Baker (B)"}));
        EXPECT_EQ(user.selectedRow(MainFeq::BOOKLIST), 1);
        EXPECT_EQ(user.fieldText(MainFeq::LDQ_LASTNAME), "Adams");
    });
    run();
    EXPECT_EQ(liveNames(), (std::vector<std::string>{"Adams/A", "Baker/B"}));
}

// New adds a record to the file at once, before anything is typed, so Undo has to remove it from
// the file as well as from the list: 3 records become 4 and then 3 again.
TEST_F(EditingTest, UndoAfterNewRemovesThePendingEntryAndShowsTheOneBefore) {
    start({{"Adams", "", "A"}, {"Baker", "", "B"}});
    // Row 2 is picked so that the check after Undo can tell a return to the entry shown before
    // from a plain jump to the first row.
    user.then([&] { user.pickRow(MainFeq::BOOKLIST, 2); });
    user.then([&] { user.click(MainFeq::BOOKNEW); });
    user.then([&] {
        EXPECT_EQ(rows(), (std::vector<std::string>{"Adams (A)", "Baker (B)", ""}));
        // While the blank entry is pending, neither another New nor a Copy of it is offered.
        EXPECT_FALSE(user.isEnabled(rt::buttonOf(MainFeq::BOOKNEW)));
        EXPECT_FALSE(user.isEnabled(MainFeq::BOOKDUPLICATE));
        EXPECT_EQ(records().size(), 4u);
        user.click(rt::buttonOf(MainFeq::BOOKUNDO));
    });
    user.then([&] {
        EXPECT_EQ(rows(), (std::vector<std::string>{"Adams (A)", "Baker (B)"}));
        EXPECT_EQ(user.fieldText(MainFeq::LDQ_LASTNAME), "Baker");
        EXPECT_TRUE(user.isEnabled(rt::buttonOf(MainFeq::BOOKNEW)));
        EXPECT_EQ(records().size(), 3u);
    });
    run();
}

// The title typed before Copy goes to the copy alone. The original is not saved with it, so the
// file ends with both "Holes" and "Wonder" live.
TEST_F(EditingTest, CopyTakesTheUnsavedChangesAndLeavesTheOriginalInTheFile) {
    start({{"Adams", "Jo", "Holes"}});
    user.then([&] { user.replace(MainFeq::LDQ_TITLE, "Wonder"); });
    user.then([&] { user.click(rt::buttonOf(MainFeq::BOOKDUPLICATE)); });
    user.then([&] {
        EXPECT_EQ(user.fieldText(MainFeq::LDQ_TITLE), "Wonder");
        // A copy may be copied again: New and Copy are offered, on the menu and the toolbar.
        for (const rt::AnyControl feq : {MainFeq::BOOKNEW, MainFeq::BOOKDUPLICATE})
            EXPECT_TRUE(user.isEnabled(feq) && user.isEnabled(rt::buttonOf(feq))) << feq;
    });
    user.then([&] { user.click(rt::buttonOf(MainFeq::BOOKSAVE)); });
    run();
    EXPECT_EQ(liveNames(), (std::vector<std::string>{"Adams/Holes", "Adams/Wonder"}));
}

// The grade and the comments judge one book: a copy for the student's next book starts without
// them and keeps the rest, whether it is saved or kept by moving to another row.
// A command's menu item and its toolbar button are one command: they are offered and greyed
// together through Copy, Undo and Redo, whichever of them the teacher uses.
TEST_F(EditingTest, EachCommandIsOfferedAlikeOnTheMenuAndTheToolbar) {
    start({{"Adams", "Jo", "Holes"}});
    // Only equality is checked, so a command greyed in both places passes as well as one offered
    // in both. The queued steps hold this helper by reference, so it must live until run() has
    // returned.
    const auto alike = [&](const char* after) {
        for (const rt::AnyControl feq :
             {MainFeq::BOOKNEW, MainFeq::BOOKDUPLICATE, MainFeq::BOOKSAVE, MainFeq::BOOKUNDO})
            EXPECT_EQ(user.isEnabled(feq), user.isEnabled(rt::buttonOf(feq)))
                << "control " << feq << " after " << after;
    };
    user.then([&] { user.click(rt::buttonOf(MainFeq::BOOKDUPLICATE)); });
    user.then([&] {
        alike("Copy");
        user.click(MainFeq::BOOKUNDO);
    });
    user.then([&] {
        alike("Undo");
        // Redo becomes available through the Undo just made. Ctrl+Y then brings the copy back,
        // giving two rows again.
        EXPECT_TRUE(user.isEnabled(MainFeq::BOOKREDO));
        user.keys("Ctrl+Y");
    });
    user.then([&] {
        alike("Redo");
        EXPECT_EQ(rows().size(), 2u) << "the copy is back";
    });
    run();
}

TEST_F(EditingTest, CopyLeavesTheGradeAndCommentsBehindAndKeepsTheStudent) {
    // Both ways of keeping a copy are tried, since Save and a move to another row must write the
    // same record. Each round starts its own file and ends with restart() so that the next one
    // gets a new window.
    for (const bool bySave : {true, false}) {
        SCOPED_TRACE(bySave ? "Save" : "a row click");
        start({{"Adams", "Jo", "Holes", "Unit 1", "Sachar", "Dug holes", "Fine work", 0, "B+",
                "80000"},
               {"Baker", "Al", "Wonder", "Unit 1"}});
        user.then([&] { user.click(rt::buttonOf(MainFeq::BOOKDUPLICATE)); });
        user.then([&] { user.replace(MainFeq::LDQ_TITLE, "Small Steps"); });
        user.then([&] {
            if (bySave)
                user.click(rt::buttonOf(MainFeq::BOOKSAVE));
            else
                user.pickRow(MainFeq::BOOKLIST, 3);
        });
        run();
        const auto all = records();
        std::vector<LDQRecord> copies, originals;
        for (const LDQRecord& r : all) {
            // Earlier versions stay in the file with their flag set until the next load, so they
            // are passed over. Otherwise one entry could be counted more than once by its title.
            if (r.DELETED != 0) continue;
            if (r.TITLE.str() == "Small Steps") copies.push_back(r);
            if (r.TITLE.str() == "Holes") originals.push_back(r);
        }
        // The assertions on the counts must come first, because the lines below index the first
        // element of each list.
        ASSERT_EQ(copies.size(), 1u);
        ASSERT_EQ(originals.size(), 1u);
        const LDQRecord& copy = copies[0];
        EXPECT_EQ(copy.GRADE.str(), "");
        EXPECT_EQ(copy.COMMENTS.str(), "");
        EXPECT_EQ(copy.LASTNAME.str(), "Adams");
        EXPECT_EQ(copy.FIRSTNAME.str(), "Jo");
        EXPECT_EQ(copy.CHAPTER.str(), "Unit 1");
        // The date is held in the record as the text of a day number, and the copy keeps it
        // unchanged.
        EXPECT_EQ(copy.DATE.str(), "80000");
        EXPECT_EQ(originals[0].GRADE.str(), "B+") << "the book copied from keeps its grade";
        EXPECT_EQ(originals[0].COMMENTS.str(), "Fine work");
        restart();
    }
}

// Save treats a pending entry by what was typed in it. With nothing typed it is removed silently,
// and with a title but no last name the teacher is asked first. Answering No keeps it pending, so
// a last name can be added and the same entry saved.
TEST_F(EditingTest, SaveDiscardsAnUntouchedNewEntryAndAsksBeforeDiscardingATypedOne) {
    start({{"Adams", "", "A"}});
    user.then([&] { user.click(rt::buttonOf(MainFeq::BOOKNEW)); });
    user.then([&] {
        user.click(rt::buttonOf(MainFeq::BOOKSAVE));
    });  // nothing typed: gone without a word
    user.then([&] {
        EXPECT_EQ(rows(), std::vector<std::string>{"Adams (A)"});
        EXPECT_TRUE(user.messages().empty());
        user.click(rt::buttonOf(MainFeq::BOOKNEW));
    });
    user.then([&] { user.type(MainFeq::LDQ_TITLE, "Only a title"); });
    user.answer(rt::Button::No);
    user.then([&] { user.click(rt::buttonOf(MainFeq::BOOKSAVE)); });
    user.then([&] {
        ASSERT_EQ(user.messages().size(), 1u);
        // No is the default button, so a hasty Enter keeps what was typed.
        EXPECT_EQ(user.messages()[0].defaultButton, rt::Button::No);
        EXPECT_EQ(user.focused(), MainFeq::LDQ_LASTNAME);
        // The entry is still pending after No, with the focus already in the field that has to be
        // filled.
        EXPECT_NE(PENDINGADD, 0);
        user.type(MainFeq::LDQ_LASTNAME, "Baker");
    });
    user.then([&] { user.click(rt::buttonOf(MainFeq::BOOKSAVE)); });
    run();
    EXPECT_EQ(liveNames(), (std::vector<std::string>{"Adams/A", "Baker/Only a title"}));
}

// An entry already in the file is treated differently from a pending one: an empty last name does
// not stop the save, and the teacher gets a message with only Ok to answer.
TEST_F(EditingTest, AnEntrySavedWithoutAStudentNameIsKeptNowAndTheTeacherIsTold) {
    start({{"Adams", "", "A"}});
    user.then([&] { user.replace(MainFeq::LDQ_LASTNAME, ""); });
    user.answer(rt::Button::Ok);
    user.then([&] { user.click(rt::buttonOf(MainFeq::BOOKSAVE)); });
    run();
    ASSERT_EQ(user.messages().size(), 1u);
    EXPECT_NE(user.messages()[0].text.find("no student name"), std::string::npos);
    // liveNames() joins last name and title with a slash, so an empty last name leaves "/A".
    EXPECT_EQ(liveNames(), std::vector<std::string>{"/A"});
}

TEST_F(EditingTest, ALongNameAndTitleIsSelectedAgainAfterASave) {
    // The last name fills its 20 characters and the title has 36, so with "Al" the listed name
    // would need 20 + 4 + 2 + 36 + 1 = 63 characters. Finding the row again after a save must work
    // for names this long too.
    const std::string last(20, 'M');
    const std::string title = "The Long and Winding Road of a Title";
    // Adams and Zane sort on either side of the long name, so row 2 is the right answer and
    // neither the first nor the last row would pass.
    start({{"Adams", "", "A"}, {last, "", title}, {"Zane", "", "Z"}});
    user.then([&] { user.pickRow(MainFeq::BOOKLIST, 2); });
    user.then([&] { user.replace(MainFeq::LDQ_FIRSTNAME, "Al"); });
    user.then([&] { user.click(rt::buttonOf(MainFeq::BOOKSAVE)); });
    user.then([&] {
        EXPECT_EQ(user.selectedRow(MainFeq::BOOKLIST), 2);
        EXPECT_EQ(user.fieldText(MainFeq::LDQ_FIRSTNAME), "Al");
        user.replace(MainFeq::LDQ_FIRSTNAME, "Bo");  // and once more, with Undo after it
    });
    user.then([&] { user.click(rt::buttonOf(MainFeq::BOOKSAVE)); });
    user.then([&] { user.click(rt::buttonOf(MainFeq::BOOKUNDO)); });
    user.then([&] {
        EXPECT_EQ(user.selectedRow(MainFeq::BOOKLIST), 2);
        EXPECT_EQ(user.fieldText(MainFeq::LDQ_FIRSTNAME), "Al");
    });
    run();
}

// A save makes two writes, first the flag on the old version and then the append of the new one.
// When the second fails the first has to be taken back, or the entry would have no live version
// left in the file.
TEST_F(EditingTest, ADiskThatFillsDuringASaveLeavesTheFileAndTheEditsAsTheyWere) {
    start({{"Adams", "Jo", "Holes"}});
    user.then([&] { user.replace(MainFeq::LDQ_TITLE, "Wonder"); });
    user.then([&] {
        testing_support::faultEnv().failNthWrite(LEDGERQUILL, 2);  // the append after the rewrite
        user.click(rt::buttonOf(MainFeq::BOOKSAVE));
    });
    user.answer(rt::Button::Ok);
    user.then([&] {
        ASSERT_EQ(user.messages().size(), 1u);
        EXPECT_EQ(user.messages()[0].caption, "Can't Add Saved Record");
        EXPECT_EQ(user.fieldText(MainFeq::LDQ_TITLE), "Wonder");
        // The edits must survive in the record buffer as well as on the screen, because the next
        // Save writes them without any more typing.
        EXPECT_EQ(LDQ.TITLE.str(), "Wonder");
        EXPECT_EQ(rows(), std::vector<std::string>{"Adams, Jo (Holes)"});
        const auto all = records();
        ASSERT_EQ(all.size(), 2u);
        // The flag was already written when the append failed, so a 0 here shows that the save put
        // the old version back.
        EXPECT_EQ(all[1].DELETED, 0);
        EXPECT_EQ(all[1].TITLE.str(), "Holes");
        // Passing 0 switches the failure off, so the second click on Save can complete and leave
        // only "Wonder" live.
        testing_support::faultEnv().failNthWrite(LEDGERQUILL, 0);
        user.click(rt::buttonOf(MainFeq::BOOKSAVE));  // the disk has room again
    });
    run();
    EXPECT_EQ(liveNames(), std::vector<std::string>{"Adams/Wonder"});
}

// OK in the teacher's window saves in the same way as Save does, by flagging and appending. Two
// rounds therefore give 4 records, and Undo in the main window takes back the second of them.
TEST_F(EditingTest, TheTeachersWindowSavesTheGradeAndComments) {
    start({{"Adams", "Jo", "Holes"}});
    user.then([&] { user.click(rt::buttonOf(MainFeq::BOOKTEACHER)); });
    user.then([&] {
        user.type(DialogFeq::LDQ_GRADE, "A");
        user.type(DialogFeq::LDQ_COMMENTS, "Lovely");
        user.click(DialogFeq::OK);
    });
    user.then([&] {
        user.click(rt::buttonOf(MainFeq::BOOKTEACHER));
    });  // twice: each save keeps the one before
    user.then([&] {
        // Only the grade is replaced, so this save makes a version of its own that differs from
        // the last by its grade.
        user.replace(DialogFeq::LDQ_GRADE, "B");
        user.click(DialogFeq::OK);
    });
    user.then([&] { user.click(rt::buttonOf(MainFeq::BOOKUNDO)); });
    run();
    const auto all = records();
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[2].GRADE.str(), "A");
    EXPECT_EQ(all[2].COMMENTS.str(), "Lovely");
    EXPECT_EQ(all[2].DELETED, 0);  // the undo brought the first save back
    EXPECT_EQ(all[3].GRADE.str(), "B");
    // Undo does not remove the newer version from the file. It moves the flag, so "B" is now the
    // flagged record and "A" the live one.
    EXPECT_EQ(all[3].DELETED, 1);
}

// Undo steps belong to the file they were made in, so opening another one must clear them. The
// blank record that New had added has to be removed from the first file before it is left.
TEST_F(EditingTest, OpeningAnotherFileDiscardsThePendingEntryAndTheUndoSteps) {
    start({{"Adams", "", "A"}});
    const std::string other = files_.file("other.svl");
    makeFile({{"Baker", "", "B"}}, other);
    user.then([&] { user.click(rt::buttonOf(MainFeq::BOOKNEW)); });
    user.chooseFile(other);
    user.then([&] { user.click(MainFeq::FILEOPEN); });
    user.then([&] {
        EXPECT_EQ(PENDINGADD, 0);
        EXPECT_FALSE(user.isEnabled(rt::buttonOf(MainFeq::BOOKUNDO)));
        EXPECT_TRUE(user.isEnabled(rt::buttonOf(MainFeq::BOOKNEW)));
        EXPECT_EQ(rows(), std::vector<std::string>{"Baker (B)"});
    });
    run();
    EXPECT_EQ(records(path).size(), 2u);  // the pending record is gone from the first file
    EXPECT_EQ(liveNames(other), std::vector<std::string>{"Baker/B"});
}

}  // namespace

// Steps that would throw typed changes away keep them first, as a move to another row does.
TEST_F(EditingTest, TypedChangesAreKeptBeforeListByTitleExitAndTheFileCommands) {
    // Each case is one way of leaving the entry while a typed title is still unsaved. The script
    // around it is the same, so every one of them must end with the same file.
    struct Case {
        const char* name;
        std::function<void()> step;
    };
    const std::string other = files_.file("other.svl");
    const Case cases[] = {
        {"List by Title", [&] { user.click(MainFeq::LISTBYTITLE); }},
        {"Exit", [&] { user.click(MainFeq::FILEEXIT); }},
        {"Open File",
         [&] {
             user.chooseFile(other);
             user.click(MainFeq::FILEOPEN);
         }},
        {"A file dropped on the window", [&] { user.dropFile(other); }},
        {"A file opened last", [&] { user.click(MainFeq::RECENTFILE1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The other file is made afresh in every round, so that what one case did to it cannot
        // reach the next.
        makeFile({{"Adams", "", "A"}}, other);
        start({{"Adams", "", "A"}, {"Baker", "", "B"}});
        user.then([&] { user.replace(MainFeq::LDQ_TITLE, "A2"); });
        user.then([&] { c.step(); });
        // The Exit case closes the window by its own step, so the window procedure is called
        // directly, whereas run() ends the script with an Exit of its own.
        if (std::string(c.name) == "Exit")
            DISPLAYLEDGERQUILL();
        else
            run();
        restart();
        // The names come in file order, not list order. Saving Adams flagged the old record and
        // appended "A2" behind Baker, which is why Baker is first.
        EXPECT_EQ(liveNames(), (std::vector<std::string>{"Baker/B", "Adams/A2"}));
    }
}

// A pending entry with only a first name cannot be saved by Exit, so the teacher is asked, and No
// has to leave the window open with the text still in it.
TEST_F(EditingTest, ANewEntryThatCannotBeKeptIsNotDroppedByExitWithoutAsking) {
    start({{"Adams", "", "A"}});
    user.then([&] { user.click(rt::buttonOf(MainFeq::BOOKNEW)); });
    user.then([&] { user.type(MainFeq::LDQ_FIRSTNAME, "Jo"); });
    user.answer(rt::Button::No);  // stay
    user.then([&] { user.click(MainFeq::FILEEXIT); });
    user.then([&] {
        ASSERT_EQ(user.messages().size(), 1u);
        EXPECT_NE(user.messages()[0].text.find("cannot be kept"), std::string::npos);
        EXPECT_EQ(user.fieldText(MainFeq::LDQ_FIRSTNAME), "Jo");
        user.type(MainFeq::LDQ_LASTNAME, "Baker");
    });
    run();  // the second Exit keeps the entry, which now has a last name
    EXPECT_EQ(liveNames(), (std::vector<std::string>{"Adams/A", "Baker/"}));
}

// Deleting a pending entry must bring a real one back on screen. When the last real one goes too,
// the fields are emptied and disabled, since typing would have no record to go to, and New has to
// enable them again.
TEST_F(EditingTest, AfterADiscardedNewEntryARealEntryIsShownOrNothingTakesTyping) {
    start({{"Adams", "", "A"}});
    user.then([&] { user.click(rt::buttonOf(MainFeq::BOOKNEW)); });
    user.then([&] { user.click(MainFeq::BOOKDELETE); });
    user.then([&] {
        EXPECT_EQ(rows(), std::vector<std::string>{"Adams (A)"});
        EXPECT_EQ(user.selectedRow(MainFeq::BOOKLIST), 1);
        EXPECT_EQ(user.fieldText(MainFeq::LDQ_LASTNAME), "Adams");
        user.click(rt::buttonOf(MainFeq::BOOKDELETE));  // Adams goes: nothing is left to show
    });
    user.then([&] {
        EXPECT_TRUE(rows().empty());
        EXPECT_EQ(user.fieldText(MainFeq::LDQ_LASTNAME), "");
        EXPECT_FALSE(user.isEnabled(MainFeq::LDQ_LASTNAME));
        EXPECT_FALSE(user.isEnabled(MainFeq::LDQ_REPORT));
        user.click(rt::buttonOf(MainFeq::BOOKNEW));
    });
    user.then([&] {
        EXPECT_TRUE(user.isEnabled(MainFeq::LDQ_LASTNAME));
        user.type(MainFeq::LDQ_LASTNAME, "Clark");
    });
    user.then([&] { user.click(rt::buttonOf(MainFeq::BOOKSAVE)); });
    run();
    EXPECT_EQ(liveNames(), std::vector<std::string>{"Clark/"});
}

// A paste longer than a one-line field keeps what fits and the teacher is told, in words, what
// was cut off; the saved entry holds what the field showed.
TEST_F(EditingTest, APasteLongerThanALineFieldIsCutAndWhatWasCutIsNamed) {
    struct Case {
        rt::AnyControl field;
        const char* pasted;
        const char* kept;
        const char* told;
    };
    // Each row can be counted out. The first pastes 25 letters, so 20 stay and "uvwxy" is named.
    // In the second the "Ł" is taken out first, leaving 23 characters, of which 20 stay and "opq"
    // is named. The limit therefore applies to what is left after the removal.
    const Case cases[] = {
        {MainFeq::LDQ_LASTNAME, "Abcdefghijklmnopqrstuvwxy", "Abcdefghijklmnopqrst",
         "The field holds 20 characters; the end of the pasted text did not fit and was left "
         "out, from \"uvwxy\" on."},
        // Both told at once: what the file cannot store, then what did not fit.
        {MainFeq::LDQ_LASTNAME, "Łukasz Abcdefghijklmnopq", "ukasz Abcdefghijklmn",
         "was left out: \"Ł\".\nThe field holds 20 characters; the end of the pasted text "
         "did "
         "not fit and was left out, from \"opq\" on."},
        // A "|" of the pasted text shows as itself.
        {MainFeq::LDQ_FIRSTNAME, "Jo|Ann|Beth|Carol|Dee|Eve", "Jo|Ann|Beth|Carol|De",
         "from \"e|Eve\" on."},
        {MainFeq::LDQ_CHAPTER, "Unit one: reading together", "Unit one: reading to",
         "The field holds 20 characters; the end of the pasted text did not fit and was left "
         "out, from \"gether\" on."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pasted);
        start({{"Adams", "Jo", "Holes"}});
        // The field is emptied first, so that all 20 characters are free for the paste and the cut
        // falls where the table says.
        user.then([&] { user.replace(c.field, ""); });
        user.then([&] { user.paste(c.field, c.pasted); });
        user.answer(rt::Button::Ok);
        user.then([&] {
            EXPECT_EQ(user.fieldText(c.field), c.kept);
            user.click(rt::buttonOf(MainFeq::BOOKSAVE));
        });
        // The messages of earlier rounds may still be in the list, so the count is taken before
        // run() and compared with after it. The queued steps have not run yet at this point.
        const std::size_t before = user.messages().size();
        run();
        restart();
        ASSERT_EQ(user.messages().size(), before + 1);
        const std::string told = std::string(user.messages().back().text);
        EXPECT_NE(told.find(c.told), std::string::npos) << told;
        // Saving appends, so the last record in the file is the version just saved.
        const LDQRecord saved = records().back();
        const std::string stored = c.field == MainFeq::LDQ_LASTNAME    ? saved.LASTNAME.str()
                                   : c.field == MainFeq::LDQ_FIRSTNAME ? saved.FIRSTNAME.str()
                                                                       : saved.CHAPTER.str();
        EXPECT_EQ(stored, c.kept);
    }
}

// A date that is not a date is told about once, whatever the teacher does next; what that would
// have done is not done, and the entry stays with the text to correct. A "|" typed in it shows as
// itself.
TEST_F(EditingTest, ADateThatIsNotADateIsToldOnceWhateverLeavesIt) {
    // Each case leaves the date field in a different way. Some only move the focus and others also
    // start a command, which must neither go ahead nor bring up a second message.
    struct Case {
        const char* name;
        std::function<void()> leave;
    };
    const Case cases[] = {
        {"Tab", [this] { user.tabKey(); }},
        {"SaveButton", [this] { user.click(rt::buttonOf(MainFeq::BOOKSAVE)); }},
        {"SaveMenuItem", [this] { user.click(MainFeq::BOOKSAVE); }},
        {"AnotherRow", [this] { user.pickRow(MainFeq::BOOKLIST, 2); }},
        {"ALetter", [this] { pickLetter('B'); }},
        {"ListByTitle", [this] { user.click(MainFeq::LISTBYTITLE); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start({{"Adams", "", "Holes"}, {"Baker", "", "Wonder"}});
        user.then([&] { user.replace(MainFeq::LDQ_DATE, "1|2|26"); });
        user.then([&] { c.leave(); });
        user.answer(rt::Button::Ok);
        user.then([&] {
            // The same checks hold in every case: the rejected text is still there, Adams is still
            // the selected entry even where the step aimed at Baker, and the focus is back in the
            // date field.
            EXPECT_EQ(user.fieldText(MainFeq::LDQ_DATE), "1|2|26");
            EXPECT_EQ(user.fieldText(MainFeq::LDQ_LASTNAME), "Adams");
            EXPECT_EQ(user.selectedRow(MainFeq::BOOKLIST), 1);
            EXPECT_EQ(user.focused(), MainFeq::LDQ_DATE);
            user.replace(MainFeq::LDQ_DATE, "9/14/26");
        });
        user.then([&] { user.click(rt::buttonOf(MainFeq::BOOKSAVE)); });
        const std::size_t before = user.messages().size();
        run();
        restart();
        // Exactly one more message is allowed for the whole round, which also covers the corrected
        // date and its save.
        ASSERT_EQ(user.messages().size(), before + 1);
        EXPECT_EQ(user.messages().back().text,
                  "\"1|2|26\" is not a date.\nType a date from 12/29/1800 to 12/31/9999 as "
                  "month/day/year, for example 9/14/26.");
        // The expected value is worked out with the same kind of date picture, because the record
        // holds the day number as text and not the "9/14/26" that was typed.
        std::int64_t day = 0;
        ASSERT_TRUE(rt::Picture("d1").deformat("9/14/26", day));
        const LDQRecord saved = records().back();
        EXPECT_EQ(saved.LASTNAME.str(), "Adams");
        EXPECT_EQ(saved.DATE.str(), std::to_string(day));
    }
}
