// The keys, the views of the list, List by Title, the letter bar and moving between rows.

#include <gtest/gtest.h>

#include "tests/browse/browse_fixture.h"

namespace {

using testing_support::BrowseTest;
using testing_support::Entry;

TEST(BuildKeys, NameAndTitleKeysFromNamesAndTitle) {
    struct Case {
        const char* last;
        const char* first;
        const char* title;
        const char* nameKey;
        const char* titleKey;
    } cases[] = {
        {"Adams", "Jo", "Holes", "Adams, Jo (Holes)", "Holes (Jo Adams)"},
        {"Adams", "", "Holes", "Adams (Holes)", "Holes (Adams)"},
        {"", "Jo", "Holes", ", Jo (Holes)", "Holes (Jo)"},
        {"Adams", "Jo", "", "Adams, Jo ()", " (Jo Adams)"},
        {"", "", "Holes", "", "Holes"},
    };
    for (const Case& c : cases) {
        LDQ.clear();
        LDQ.LASTNAME = c.last;
        LDQ.FIRSTNAME = c.first;
        LDQ.TITLE = c.title;
        BUILDKEYS();
        EXPECT_EQ(LDQ.NAMEKEY.str(), c.nameKey) << c.last << "/" << c.first << "/" << c.title;
        EXPECT_EQ(LDQ.TITLEKEY.str(), c.titleKey) << c.last << "/" << c.first << "/" << c.title;
    }
}

TEST(BuildKeys, TheLongestNamesAndTitleFitTheKeysWhole) {
    LDQ.clear();
    LDQ.LASTNAME = std::string(20, 'L');
    LDQ.FIRSTNAME = std::string(20, 'F');
    LDQ.TITLE = std::string(45, 'T');
    BUILDKEYS();
    EXPECT_EQ(LDQ.NAMEKEY.str(), std::string(20, 'L') + ", " + std::string(20, 'F') + " (" +
                                     std::string(45, 'T') + ")");
    EXPECT_EQ(LDQ.TITLEKEY.str(), std::string(45, 'T') + " (" + std::string(20, 'F') + " " +
                                      std::string(20, 'L') + ")");
}

using ViewsTest = BrowseTest;

TEST_F(ViewsTest, EqualKeysAreListedInTheOrderTheyWereAdded) {
    start({{"Adams", "Jo", "Holes", "", "First"},
           {"Baker", "", "Wonder"},
           {"Adams", "Jo", "Holes", "", "Second"}});
    user.then([&] {
        EXPECT_EQ(rows(), (std::vector<std::string>{"Adams, Jo (Holes)", "Adams, Jo (Holes)",
                                                    "Baker (Wonder)"}));
        user.pickRow(FEQ::BOOKLIST, 2);
    });
    user.then([&] { EXPECT_EQ(LDQ.AUTHOR.str(), "Second"); });
    run();
}

TEST_F(ViewsTest, ListByTitleResortsTheAllViewAndAChapterView) {
    start({{"Adams", "Jo", "Zebra", "Unit 1"},
           {"Baker", "Al", "Apple", "Unit 1"},
           {"Clark", "", "Mango"}});
    user.then([&] { user.click(FEQ::LISTBYTITLE); });
    user.then([&] {
        EXPECT_EQ(rows(), (std::vector<std::string>{"Apple (Al Baker)", "Mango (Clark)",
                                                    "Zebra (Jo Adams)"}));
        pickTab("Unit 1");
    });
    user.then([&] {
        EXPECT_EQ(rows(), (std::vector<std::string>{"Apple (Al Baker)", "Zebra (Jo Adams)"}));
        user.click(FEQ::LISTBYTITLE);
    });
    user.then([&] {
        EXPECT_EQ(user.currentTab(FEQ::SHEET), "Unit 1");
        EXPECT_EQ(rows(), (std::vector<std::string>{"Adams, Jo (Zebra)", "Baker, Al (Apple)"}));
        EXPECT_EQ(user.selectedRow(FEQ::BOOKLIST), 1);
        EXPECT_EQ(LDQ.LASTNAME.str(), "Adams");
    });
    run();
}

TEST_F(ViewsTest, LetterJumpsToTheFirstKeyAtOrAfterTheLetter) {
    start({{"nash", "", "A"}, {"Miller", "", "B"}, {"Baker", "", "C"}, {"", "Al", "E"}});
    // Rows by character code: ", Al (E)", "Baker (C)", "Miller (B)", "nash (A)". The leading
    // comma is passed over and the small n counts as its capital.
    struct Case {
        char letter;
        int row;
        int shownLetter;  // the letter of the row it lands on
    } cases[] = {{'N', 4, 14}, {'M', 3, 13}, {'C', 3, 13}, {'Z', 4, 14}, {'A', 2, 2}};
    for (const Case& c : cases) {
        user.then([&, c] { pickLetter(c.letter); });
        user.then([&, c] {
            EXPECT_EQ(user.selectedRow(FEQ::BOOKLIST), c.row) << c.letter;
            EXPECT_EQ(LETTER, c.shownLetter) << c.letter;
        });
    }
    run();
}

TEST_F(ViewsTest, EditingThenClickingAnotherRowSavesAndShowsTheClickedEntry) {
    start({{"Adams", "Jo", "Holes"}, {"Baker", "Al", "Wonder"}, {"Clark", "", "Matilda"}});
    user.then([&] { user.pickRow(FEQ::BOOKLIST, 1); });
    user.then([&] { user.replace(FEQ::LDQ_LASTNAME, "Young"); });  // Adams becomes the last row
    user.then([&] { user.pickRow(FEQ::BOOKLIST, 2); });            // Baker, by key
    user.then([&] {
        EXPECT_EQ(rows(), (std::vector<std::string>{"Baker, Al (Wonder)", "Clark (Matilda)",
                                                    "Young, Jo (Holes)"}));
        EXPECT_EQ(LDQ.LASTNAME.str(), "Baker");
        EXPECT_EQ(user.fieldText(FEQ::LDQ_LASTNAME), "Baker");
        EXPECT_EQ(user.selectedRow(FEQ::BOOKLIST), 1);
    });
    run();
    EXPECT_EQ(liveNames(),
              (std::vector<std::string>{"Baker/Wonder", "Clark/Matilda", "Young/Holes"}));
}

TEST_F(ViewsTest, EditingThenChoosingALetterOrATabLosesTheEdit) {
    start({{"Adams", "Jo", "Holes", "Unit 1"}, {"Baker", "Al", "Wonder"}});
    user.then([&] { user.replace(FEQ::LDQ_TITLE, "Changed"); });
    user.then([&] { pickLetter('B'); });
    user.then([&] { user.pickRow(FEQ::BOOKLIST, 1); });
    user.then([&] { user.replace(FEQ::LDQ_TITLE, "Changed too"); });
    user.then([&] { pickTab("Unit 1"); });
    user.then([&] { pickTab("ALL"); });
    run();
    EXPECT_EQ(liveNames(), (std::vector<std::string>{"Adams/Holes", "Baker/Wonder"}));
}

TEST_F(ViewsTest, TypingAfterTheEntryWasShownAgainCountsAsAChange) {
    start({{"Adams", "Jo", "Holes"}, {"Baker", "Al", "Wonder"}});
    user.then([&] { user.focus(FEQ::LDQ_TITLE); });
    user.then([&] { pickLetter('B'); });  // shows Baker; the title field keeps the focus
    user.then([&] { user.replace(FEQ::LDQ_TITLE, "Wonderstruck"); });
    user.then([&] { user.pickRow(FEQ::BOOKLIST, 1); });
    run();
    EXPECT_EQ(liveNames(), (std::vector<std::string>{"Adams/Holes", "Baker/Wonderstruck"}));
}

}  // namespace

// Keys that start with a small letter count as their capital, however many there are.
TEST_F(ViewsTest, SmallLettersCountAsTheirCapitals) {
    start({{"adams", "", "A"}, {"baker", "", "B"}, {"bell", "", "C"}, {"clark", "", "D"}});
    user.then([&] { pickLetter('B'); });
    user.then([&] {
        EXPECT_EQ(user.fieldText(FEQ::LDQ_LASTNAME), "baker");
        pickLetter('C');
    });
    user.then([&] { EXPECT_EQ(user.fieldText(FEQ::LDQ_LASTNAME), "clark"); });
    run();
}
