// Find: the find tab, what matches, and the marking of the found text.

#include <gtest/gtest.h>

#include "tests/browse/browse_fixture.h"

namespace {

using testing_support::BrowseTest;
using testing_support::Entry;

class FindTest : public BrowseTest {
protected:
    // Asks for `text` in the find dialog.
    void findText(const std::string& text, bool ignoreCase) {
        user.then([&] { user.click(FEQ::FIND); });
        user.then([&, text, ignoreCase] {
            EXPECT_EQ(user.caption(), "Find Matching Book Entries");
            user.replace(FEQ::FINDSTRING, text);
            if (user.isChecked(FEQ::IGNORECASE) != ignoreCase) user.click(FEQ::IGNORECASE);
            user.click(FEQ::OK);
        });
    }
};

TEST_F(FindTest, IgnoringCaseFindsEveryFieldIncludingComments) {
    start({{"Adams", "", "Holes"},
           {"Baker", "", "B", "", "", "I dug HOLES"},
           {"Clark", "", "C", "", "", "", "holes!"},
           {"Dunn", "", "Wonder"}});
    findText("holes", true);
    user.then([&] {
        EXPECT_EQ(tabs(), (std::vector<std::string>{"ALL", "Has \"holes\""}));
        EXPECT_EQ(user.currentTab(FEQ::SHEET), "Has \"holes\"");
        EXPECT_EQ(rows(), (std::vector<std::string>{"Adams (Holes)", "Baker (B)", "Clark (C)"}));
        EXPECT_FALSE(user.isEnabled(FEQ::SAVE));
        EXPECT_FALSE(user.isEnabled(FEQ::UNDO));
        user.click(FEQ::FIND);
    });
    user.then([&] {
        EXPECT_EQ(user.fieldText(FEQ::FINDSTRING), "HOLES");
        EXPECT_TRUE(user.isChecked(FEQ::IGNORECASE));
        user.click(FEQ::CANCEL);
    });
    run();
}

TEST_F(FindTest, WithoutIgnoringCaseOnlyTheExactCaseMatches) {
    start({{"Adams", "", "Holes"}, {"Baker", "", "HOLES"}, {"Clark", "", "holes"}});
    findText("holes", false);
    user.then([&] { EXPECT_EQ(rows(), std::vector<std::string>{"Clark (holes)"}); });
    run();
}

TEST_F(FindTest, ATextCanRunAcrossTheEndOfOneFieldIntoTheNext) {
    // The last name's blanks run into the first name: "Adams" padded to 20, then "Jo".
    start({{"Adams", "Jo", "Holes"}, {"Baker", "Jo", "Wonder"}});
    findText("ms" + std::string(15, ' ') + "Jo", false);
    user.then([&] { EXPECT_EQ(rows(), std::vector<std::string>{"Adams, Jo (Holes)"}); });
    run();
}

TEST_F(FindTest, AnEntryWithoutNamesIsListedByItsTitleKey) {
    start({{"Adams", "", "Holes"}});
    user.then([&] { user.click(FEQ::NEW); });
    user.then([&] { user.type(FEQ::LDQ_TITLE, "Holes Again"); });
    user.answer(rt::Button::Ok);                         // told it has no student name
    user.then([&] { user.pickRow(FEQ::BOOKLIST, 1); });  // keeps it: it has a title
    findText("Holes", false);
    user.then([&] {
        EXPECT_EQ(rows(), (std::vector<std::string>{"Adams (Holes)", "Holes Again"}));
    });
    run();
}

TEST_F(FindTest, NoMatchSaysSoAndKeepsTheDisplayedEntryAndItsEdits) {
    start({{"Adams", "", "Holes"}, {"Baker", "", "Wonder"}});
    user.then([&] { user.replace(FEQ::LDQ_TITLE, "Holes, revised"); });
    user.answer(rt::Button::Ok);
    findText("nothing like it", false);
    user.then([&] {
        ASSERT_EQ(user.messages().size(), 1u);
        EXPECT_EQ(user.messages()[0].text, "No Matching Books Were Found");
        EXPECT_EQ(user.messages()[0].caption, "Find Matching Book Entries");
        EXPECT_EQ(user.messages()[0].icon, rt::Icon::None);
        EXPECT_EQ(tabs(), std::vector<std::string>{"ALL"});
        user.focus(FEQ::LDQ_TITLE);
    });
    user.then([&] { user.click(FEQ::SAVE); });
    run();
    // The save wrote the displayed entry, not the last record the search read.
    EXPECT_EQ(liveNames(), (std::vector<std::string>{"Baker/Wonder", "Adams/Holes, revised"}));
}

TEST_F(FindTest, ATextOfBlanksDoesNothing) {
    start({{"Adams", "", "Holes"}});
    findText("   ", false);
    user.then([&] {
        EXPECT_EQ(tabs(), std::vector<std::string>{"ALL"});
        EXPECT_TRUE(user.messages().empty());
    });
    run();
}

TEST_F(FindTest, PickingAnotherTabRemovesTheFindTabAndBringsUndoBack) {
    start({{"Adams", "", "Holes", "Unit 1"}, {"Baker", "", "Wonder"}});
    user.then([&] { user.replace(FEQ::LDQ_TITLE, "Holes 2"); });
    user.then([&] { user.click(FEQ::SAVE); });
    findText("Holes", false);
    user.then([&] {
        EXPECT_EQ(tabs(), (std::vector<std::string>{"ALL", "Unit 1", "Has \"Holes\""}));
        EXPECT_FALSE(user.isEnabled(FEQ::UNDO));
        pickTab("Unit 1");
    });
    user.then([&] {
        EXPECT_EQ(tabs(), (std::vector<std::string>{"ALL", "Unit 1"}));
        EXPECT_TRUE(user.isEnabled(FEQ::UNDO));
        EXPECT_TRUE(user.isEnabled(FEQ::BOOKUNDO));
        EXPECT_EQ(rows(), std::vector<std::string>{"Adams (Holes 2)"});
    });
    run();
}

TEST_F(FindTest, AFindFromTheFindTabListsItsMatchesThereAndTheTabGoesAsBefore) {
    start({{"Adams", "", "Holes", "Unit 1"}, {"Baker", "", "Wonder"}, {"Clark", "", "Wonder"}});
    findText("Holes", false);
    findText("Wonder", false);
    user.then([&] {
        EXPECT_EQ(tabs(), (std::vector<std::string>{"ALL", "Unit 1", "Has \"Wonder\""}));
        EXPECT_EQ(user.currentTab(FEQ::SHEET), "Has \"Wonder\"");
        EXPECT_EQ(rows(), (std::vector<std::string>{"Baker (Wonder)", "Clark (Wonder)"}));
        EXPECT_EQ(user.fieldText(FEQ::LDQ_LASTNAME), "Baker");
        EXPECT_FALSE(user.isEnabled(FEQ::SAVE));
        pickTab("ALL");
    });
    user.then([&] {
        EXPECT_EQ(tabs(), (std::vector<std::string>{"ALL", "Unit 1"}));
        EXPECT_EQ(rows().size(), 3u);
    });
    run();
}

TEST_F(FindTest, TheLastMarkedFieldKeepsTheFocusWithTheTextSelected) {
    start({{"Holmes", "", "Wonder", "", "", "Mr Holmes and I"}});
    findText("olm", false);
    user.then([&] {
        EXPECT_EQ(user.focused(), FEQ::LDQ_REPORT);
        EXPECT_EQ(user.selectedText(FEQ::LDQ_REPORT), (std::pair<int, int>{5, 7}));
        EXPECT_EQ(user.selectedText(FEQ::LDQ_LASTNAME), (std::pair<int, int>{2, 4}));
    });
    run();
}

TEST_F(FindTest, OnTheFindTabEnteringAFieldOtherThanChapterDisablesSave) {
    start({{"Adams", "", "Holes"}});
    findText("Holes", false);
    user.then([&] { user.focus(FEQ::LDQ_AUTHOR); });
    user.then([&] {
        EXPECT_FALSE(user.isEnabled(FEQ::SAVE));
        user.focus(FEQ::LDQ_CHAPTER);
    });
    user.then([&] { EXPECT_TRUE(user.isEnabled(FEQ::SAVE)); });
    run();
}

}  // namespace

namespace {

// An entry saved since the load is found once, as it is now: its earlier version is not listed.
TEST_F(FindTest, AnEntrySavedSinceTheLoadIsListedOnceAsSaved) {
    start({{"Adams", "", "Holes"}, {"Baker", "", "Wonder"}});
    user.then([&] { user.replace(FEQ::LDQ_TITLE, "Holes Again"); });
    user.then([&] { user.click(FEQ::SAVE); });
    findText("Holes", false);
    user.then([&] { EXPECT_EQ(rows(), std::vector<std::string>{"Adams (Holes Again)"}); });
    run();
}

// A date that is not a date, left by a click on another row: told once, before the move; the
// entry stays shown with the text to correct.
TEST_F(FindTest, ADateThatIsNotADateKeepsTheEntryWhenAnotherRowIsClicked) {
    start({{"Adams", "", "Holes"}, {"Baker", "", "Wonder"}});
    user.then([&] { user.replace(FEQ::LDQ_DATE, "13/45/26"); });
    user.answer(rt::Button::Ok);
    user.then([&] { user.pickRow(FEQ::BOOKLIST, 2); });
    user.then([&] {
        ASSERT_EQ(user.messages().size(), 1u);
        EXPECT_NE(user.messages()[0].text.find("is not a date"), std::string::npos);
        EXPECT_EQ(user.selectedRow(FEQ::BOOKLIST), 1);
        EXPECT_EQ(user.fieldText(FEQ::LDQ_LASTNAME), "Adams");
        EXPECT_EQ(user.fieldText(FEQ::LDQ_DATE), "13/45/26");
        EXPECT_EQ(user.focused(), FEQ::LDQ_DATE);
        user.replace(FEQ::LDQ_DATE, "9/14/26");
    });
    user.then([&] { user.pickRow(FEQ::BOOKLIST, 2); });
    user.then([&] { EXPECT_EQ(user.fieldText(FEQ::LDQ_LASTNAME), "Baker"); });
    run();
    EXPECT_EQ(user.messages().size(), 1u);
    EXPECT_EQ(liveNames(), (std::vector<std::string>{"Baker/Wonder", "Adams/Holes"}));
}

}  // namespace
