// Every step that leaves the displayed entry keeps what was typed into it: the edit is saved, or
// the teacher is asked, or, when the file refuses the save, the step is not taken and the edits
// stay on screen. Checked in the file afterwards.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "preview/equates.h"
#include "tests/browse/browse_fixture.h"

namespace {

using testing_support::BrowseTest;

enum class Step { Tab, Letter, Row, Find, New, ListByTitle, Report, Exit };
enum class Typed { ChangedEntry, NewEntry, TitleOnlyNewEntry, RefusedSave };

struct StepCase {
    const char* name;
    Step step;
    bool readsFileAgain;  // the step reads the file again, or ends the window
};
const StepCase kSteps[] = {
    {"TabClick", Step::Tab, false},
    {"LetterButton", Step::Letter, false},
    {"RowClick", Step::Row, false},
    {"Find", Step::Find, false},
    {"New", Step::New, false},
    {"ListByTitle", Step::ListByTitle, true},
    {"PrintByStudent", Step::Report, true},
    {"Exit", Step::Exit, true},
};

struct TypedCase {
    const char* name;
    Typed typed;
};
const TypedCase kTyped[] = {
    {"ChangedEntry", Typed::ChangedEntry},
    {"NewEntry", Typed::NewEntry},
    {"TitleOnlyNewEntry", Typed::TitleOnlyNewEntry},
    {"RefusedSave", Typed::RefusedSave},
};

class LeavingEntryTest : public BrowseTest {
protected:
    // The step as the teacher takes it; a report's preview is left with Exit once it shows.
    void take(Step step) {
        switch (step) {
            case Step::Tab:
                return pickTab("Unit 1");
            case Step::Letter:
                return pickLetter('B');
            case Step::Row:
                return user.pickRow(MainFeq::BOOKLIST, 2);
            case Step::Find:
                user.click(rt::buttonOf(MainFeq::BOOKFIND));
                user.thenFirst([this] {
                    user.replace(DialogFeq::FINDSTRING, "Baker");
                    user.click(DialogFeq::OK);
                });
                return;
            case Step::New:
                return user.click(rt::buttonOf(MainFeq::BOOKNEW));
            case Step::ListByTitle:
                return user.click(MainFeq::LISTBYTITLE);
            case Step::Exit:
                return user.click(MainFeq::FILEEXIT);
            case Step::Report:
                user.click(reportItem("Print by Student"));
                user.thenFirst(leavePreview());
                return;
        }
    }

    // Live entries as last name/title/report, in order.
    std::vector<std::string> stored() {
        std::vector<std::string> out;
        const auto all = records();
        for (std::size_t i = 1; i < all.size(); ++i)
            if (all[i].DELETED == 0)
                out.push_back(all[i].LASTNAME.str() + "/" + all[i].TITLE.str() + "/" +
                              all[i].REPORT.str());
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST_F(LeavingEntryTest, TypedTextIsKeptOrAskedAboutByEveryStepThatLeavesTheEntry) {
    for (const StepCase& s : kSteps) {
        for (const TypedCase& t : kTyped) {
            // New is not offered while a new entry is pending.
            if (s.step == Step::New &&
                (t.typed == Typed::NewEntry || t.typed == Typed::TitleOnlyNewEntry))
                continue;
            SCOPED_TRACE(std::string(s.name) + " / " + t.name);
            start({{"Adams", "", "A", "Unit 1"}, {"Baker", "", "B"}});
            previews = 0;
            const std::size_t before = user.messages().size();
            // What the teacher types before the step.
            switch (t.typed) {
                case Typed::ChangedEntry:
                case Typed::RefusedSave:
                    user.then([&] { user.replace(MainFeq::LDQ_REPORT, "A fine book"); });
                    break;
                case Typed::NewEntry:
                    user.then([&] { user.click(rt::buttonOf(MainFeq::BOOKNEW)); });
                    user.then([&] {
                        user.type(MainFeq::LDQ_LASTNAME, "Dunn");
                        user.type(MainFeq::LDQ_REPORT, "Sad");
                    });
                    break;
                case Typed::TitleOnlyNewEntry:
                    user.then([&] { user.click(rt::buttonOf(MainFeq::BOOKNEW)); });
                    user.then([&] {
                        user.type(MainFeq::LDQ_TITLE, "Holes");
                        user.type(MainFeq::LDQ_REPORT, "Dug");
                    });
                    break;
            }
            user.then([&] {
                if (t.typed == Typed::RefusedSave)
                    testing_support::faultEnv().failNth(LEDGERQUILL, driver::Env::Step::Commit, 1,
                                                        ENOSPC);
                take(s.step);
            });
            // A title-only entry is saved and the teacher told it needs a name; a step after
            // which it would be gone asks first, and the teacher stays to name it.
            const bool asked = t.typed == Typed::TitleOnlyNewEntry && s.readsFileAgain;
            if (asked)
                user.answer(rt::Button::No);
            else if (t.typed == Typed::TitleOnlyNewEntry || t.typed == Typed::RefusedSave)
                user.answer(rt::Button::Ok);
            // Exit after a refused save offers to leave without the changes; the teacher stays.
            if (t.typed == Typed::RefusedSave && s.step == Step::Exit) user.answer(rt::Button::No);
            bool windowEnded = s.step == Step::Exit && !asked && t.typed != Typed::RefusedSave;
            if (t.typed == Typed::RefusedSave) {
                user.then([&] {
                    testing_support::faultEnv().failNth(LEDGERQUILL, driver::Env::Step::Commit, 0,
                                                        0);
                    // The step was not taken: the edited entry is on screen, unsaved.
                    EXPECT_EQ(tabs(), (std::vector<std::string>{"ALL", "Unit 1"}));
                    EXPECT_EQ(user.currentTab(MainFeq::SHEET), "ALL");
                    EXPECT_EQ(user.selectedRow(MainFeq::BOOKLIST), 1);
                    EXPECT_EQ(rows().size(), 2u);
                    EXPECT_FALSE(user.isChecked(MainFeq::LISTBYTITLE));
                    EXPECT_EQ(previews, 0);
                    EXPECT_EQ(user.fieldText(MainFeq::LDQ_LASTNAME), "Adams");
                    EXPECT_EQ(user.fieldText(MainFeq::LDQ_REPORT), "A fine book");
                    EXPECT_EQ(stored(), (std::vector<std::string>{"Adams/A/", "Baker/B/"}));
                    user.click(rt::buttonOf(MainFeq::BOOKSAVE));
                });
            } else if (asked) {
                user.then([&] {
                    EXPECT_EQ(user.focused(), MainFeq::LDQ_LASTNAME);
                    EXPECT_EQ(user.fieldText(MainFeq::LDQ_REPORT), "Dug");
                    user.type(MainFeq::LDQ_LASTNAME, "Ellis");
                    take(s.step);
                });
                windowEnded = s.step == Step::Exit;
            }
            if (!windowEnded && s.step != Step::Exit && t.typed != Typed::RefusedSave) {
                // The step was taken, after the entry had been kept.
                user.then([&] {
                    switch (s.step) {
                        case Step::Tab:
                            EXPECT_EQ(user.currentTab(MainFeq::SHEET), "Unit 1");
                            break;
                        case Step::Letter:
                        case Step::Row:
                            EXPECT_EQ(user.fieldText(MainFeq::LDQ_LASTNAME), "Baker");
                            break;
                        case Step::Find:
                            EXPECT_EQ(user.currentTab(MainFeq::SHEET), "Has \"Baker\"");
                            EXPECT_EQ(user.fieldText(MainFeq::LDQ_LASTNAME), "Baker");
                            break;
                        case Step::New:
                            EXPECT_EQ(rows().back(), "");
                            EXPECT_EQ(user.focused(), MainFeq::LDQ_LASTNAME);
                            break;
                        case Step::ListByTitle:
                            EXPECT_TRUE(user.isChecked(MainFeq::LISTBYTITLE));
                            break;
                        case Step::Report:
                            EXPECT_EQ(previews, 1);
                            break;
                        case Step::Exit:
                            break;
                    }
                });
            }
            if (!windowEnded) user.then([&] { user.click(MainFeq::FILEEXIT); });
            DISPLAYLEDGERQUILL();
            restart();

            std::vector<std::string> expected;
            std::vector<std::string> told;
            switch (t.typed) {
                case Typed::ChangedEntry:
                    expected = {"Adams/A/A fine book", "Baker/B/"};
                    break;
                case Typed::NewEntry:
                    expected = {"Adams/A/", "Baker/B/", "Dunn//Sad"};
                    break;
                case Typed::TitleOnlyNewEntry:
                    if (asked) {
                        expected = {"Adams/A/", "Baker/B/", "Ellis/Holes/Dug"};
                        told = {
                            "This entry has no student name and would be removed when the "
                            "file is read again.\nDiscard the changes to it?"};
                    } else {
                        expected = {"/Holes/Dug", "Adams/A/", "Baker/B/"};
                        told = {
                            "This entry has no student name. It is saved, but it will be "
                            "removed the next time the file is opened.\nType a last or "
                            "first name to keep it."};
                    }
                    break;
                case Typed::RefusedSave:
                    expected = {"Adams/A/A fine book", "Baker/B/"};
                    told = {"          File System Error\n" + path + ": No space left on device."};
                    if (s.step == Step::Exit)
                        told.push_back(
                            "The changes to this entry could not be saved.\nExit anyway, and "
                            "lose them?");
                    break;
            }
            EXPECT_EQ(stored(), expected);
            std::vector<std::string> shown;
            for (std::size_t i = before; i < user.messages().size(); ++i)
                shown.push_back(user.messages()[i].text);
            EXPECT_EQ(shown, told);
        }
    }
}

// A file that refuses every save (a full disk, a class file moved away) does not hold the teacher
// in the program: after the refusal, Exit and the close box offer to leave without the changes,
// and Yes leaves with the file as it was.
TEST_F(LeavingEntryTest, AnExitWhoseSaveIsRefusedMayLeaveWithoutTheChanges) {
    for (const bool closeBox : {false, true}) {
        SCOPED_TRACE(closeBox ? "close box" : "File > Exit");
        if (closeBox) restart();
        start({{"Adams", "", "A", "Unit 1"}, {"Baker", "", "B"}});
        const std::size_t before = user.messages().size();
        user.then([&] { user.replace(MainFeq::LDQ_REPORT, "A fine book"); });
        user.then([&] {
            testing_support::faultEnv().failNth(LEDGERQUILL, driver::Env::Step::Commit, 1, ENOSPC);
            if (closeBox)
                user.closeBox();
            else
                user.click(MainFeq::FILEEXIT);
        });
        user.answer(rt::Button::Ok);
        user.answer(rt::Button::Yes);
        DISPLAYLEDGERQUILL();
        testing_support::faultEnv().failNth(LEDGERQUILL, driver::Env::Step::Commit, 0, 0);
        EXPECT_EQ(rt::currentWindow(), nullptr) << "the window ended";
        ASSERT_EQ(user.messages().size(), before + 2);
        EXPECT_EQ(user.messages()[before + 1].caption, "Exit");
        EXPECT_EQ(stored(), (std::vector<std::string>{"Adams/A/", "Baker/B/"}));
    }
}

// The save made on the way to another tab can make a chapter tab to the left of the one picked,
// relabelling the tabs after it: the chapter picked is the one shown.
TEST_F(LeavingEntryTest, ATabClickWhoseSaveMakesAChapterTabShowsTheChapterPicked) {
    start({{"Adams", "", "A", "Unit 1"}, {"Baker", "", "B"}});
    user.then([&] { user.pickRow(MainFeq::BOOKLIST, 2); });
    user.then([&] { user.replace(MainFeq::LDQ_CHAPTER, "Art"); });
    user.then([&] { pickTab("Unit 1"); });
    user.then([&] {
        EXPECT_EQ(tabs(), (std::vector<std::string>{"ALL", "Art", "Unit 1"}));
        EXPECT_EQ(user.currentTab(MainFeq::SHEET), "Unit 1");
        EXPECT_EQ(rows(), std::vector<std::string>{"Adams (A)"});
        EXPECT_EQ(user.fieldText(MainFeq::LDQ_LASTNAME), "Adams");
    });
    run();
    std::string chapter = "(none)";
    for (const LDQRecord& r : records())
        if (r.DELETED == 0 && r.LASTNAME.str() == "Baker") chapter = r.CHAPTER.str();
    EXPECT_EQ(chapter, "Art");
}

}  // namespace
