// The keys, the views of the list, List by Title, the letter bar and moving between rows.

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "browse/queues.h"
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
        user.pickRow(MainFeq::BOOKLIST, 2);
    });
    user.then([&] { EXPECT_EQ(LDQ.AUTHOR.str(), "Second"); });
    run();
}

// A class file of the first version keeps its keys in the order of Windows-1252's codes, and the
// list agrees with it, loaded, sorted again and with an entry saved into it: the letters of the
// 0x80 block (Š, Œ, Ž, Ÿ) come after Z and before the accented capitals (É), not where their
// code points would put them.
TEST_F(ViewsTest, NamesAreListedInTheOrderOfTheFirstVersionsCodes) {
    start({{"Émile", "", "E"},
           {"Zoë", "", "Z"},
           {"Šimek", "", "S"},
           {"Ÿvonne", "", "Y"},
           {"Adams", "", "A"}});
    user.then([&] {
        EXPECT_EQ(rows(), (std::vector<std::string>{"Adams (A)", "Zoë (Z)", "Šimek (S)",
                                                    "Ÿvonne (Y)", "Émile (E)"}));
        user.pickRow(MainFeq::BOOKLIST, 1);
    });
    user.then([&] { user.replace(MainFeq::LDQ_LASTNAME, "Žák"); });
    user.then([&] { user.pickRow(MainFeq::BOOKLIST, 2); });
    user.then([&] {
        EXPECT_EQ(rows(), (std::vector<std::string>{"Zoë (Z)", "Šimek (S)", "Žák (A)", "Ÿvonne (Y)",
                                                    "Émile (E)"}));
        user.click(MainFeq::LISTBYTITLE);
    });
    user.then([&] {
        EXPECT_EQ(rows(), (std::vector<std::string>{"A (Žák)", "E (Émile)", "S (Šimek)",
                                                    "Y (Ÿvonne)", "Z (Zoë)"}));
        user.click(MainFeq::LISTBYTITLE);
    });
    user.then([&] {
        EXPECT_EQ(rows(), (std::vector<std::string>{"Zoë (Z)", "Šimek (S)", "Žák (A)", "Ÿvonne (Y)",
                                                    "Émile (E)"}));
        // The letter bar files Š under its code too: past Z, so Z lands on Zoë's row.
        pickLetter('Z');
    });
    user.then([&] { EXPECT_EQ(user.selectedRow(MainFeq::BOOKLIST), 1); });
    run();
    // The reports read the file by its keys; the keys order the names the same way.
    LEDGERQUILLFILE = path;
    LEDGERQUILL.open(driver::kReadOnlyDenyNone);
    driver::View byStudent(LEDGERQUILL, {EntryField::DELETED, EntryField::LASTNAME});
    byStudent.setOrder(LDQ_STUDENTKEY);
    byStudent.open();
    std::vector<std::string> keyOrder;
    for (byStudent.next(); rt::errorCode() == 0; byStudent.next())
        if (LDQ.DELETED == 0) keyOrder.push_back(LDQ.LASTNAME.str());
    LEDGERQUILL.close();
    EXPECT_EQ(keyOrder, (std::vector<std::string>{"Zoë", "Šimek", "Žák", "Ÿvonne", "Émile"}));
}

TEST_F(ViewsTest, ListByTitleResortsTheAllViewAndAChapterView) {
    start({{"Adams", "Jo", "Zebra", "Unit 1"},
           {"Baker", "Al", "Apple", "Unit 1"},
           {"Clark", "", "Mango"}});
    user.then([&] { user.click(MainFeq::LISTBYTITLE); });
    user.then([&] {
        EXPECT_EQ(rows(), (std::vector<std::string>{"Apple (Al Baker)", "Mango (Clark)",
                                                    "Zebra (Jo Adams)"}));
        pickTab("Unit 1");
    });
    user.then([&] {
        EXPECT_EQ(rows(), (std::vector<std::string>{"Apple (Al Baker)", "Zebra (Jo Adams)"}));
        user.click(MainFeq::LISTBYTITLE);
    });
    user.then([&] {
        EXPECT_EQ(user.currentTab(MainFeq::SHEET), "Unit 1");
        EXPECT_EQ(rows(), (std::vector<std::string>{"Adams, Jo (Zebra)", "Baker, Al (Apple)"}));
        EXPECT_EQ(user.selectedRow(MainFeq::BOOKLIST), 1);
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
            EXPECT_EQ(user.selectedRow(MainFeq::BOOKLIST), c.row) << c.letter;
            EXPECT_EQ(LETTER, c.shownLetter) << c.letter;
        });
    }
    run();
}

TEST_F(ViewsTest, EditingThenClickingAnotherRowSavesAndShowsTheClickedEntry) {
    start({{"Adams", "Jo", "Holes"}, {"Baker", "Al", "Wonder"}, {"Clark", "", "Matilda"}});
    user.then([&] { user.pickRow(MainFeq::BOOKLIST, 1); });
    user.then([&] { user.replace(MainFeq::LDQ_LASTNAME, "Young"); });  // Adams becomes the last row
    user.then([&] { user.pickRow(MainFeq::BOOKLIST, 2); });            // Baker, by key
    user.then([&] {
        EXPECT_EQ(rows(), (std::vector<std::string>{"Baker, Al (Wonder)", "Clark (Matilda)",
                                                    "Young, Jo (Holes)"}));
        EXPECT_EQ(LDQ.LASTNAME.str(), "Baker");
        EXPECT_EQ(user.fieldText(MainFeq::LDQ_LASTNAME), "Baker");
        EXPECT_EQ(user.selectedRow(MainFeq::BOOKLIST), 1);
    });
    run();
    EXPECT_EQ(liveNames(),
              (std::vector<std::string>{"Baker/Wonder", "Clark/Matilda", "Young/Holes"}));
}

TEST_F(ViewsTest, TypingAfterTheEntryWasShownAgainCountsAsAChange) {
    start({{"Adams", "Jo", "Holes"}, {"Baker", "Al", "Wonder"}});
    user.then([&] { user.focus(MainFeq::LDQ_TITLE); });
    user.then([&] { pickLetter('B'); });  // shows Baker; the title field keeps the focus
    user.then([&] { user.replace(MainFeq::LDQ_TITLE, "Wonderstruck"); });
    user.then([&] { user.pickRow(MainFeq::BOOKLIST, 1); });
    run();
    EXPECT_EQ(liveNames(), (std::vector<std::string>{"Adams/Holes", "Baker/Wonderstruck"}));
}

// The chapter view is kept up to date by saves, deletes, undos and new entries rather than made
// again each time. After every step of a long random session it must list what making it again
// from the whole list gives: the chapter's rows of ALLQUEUE, in their order (equal keys among
// them), with the entry the step left selected being the first row of its key.
TEST_F(ViewsTest, AChapterViewAfterRandomEditsListsWhatMakingItAgainGives) {
    std::mt19937 random(20240611);
    const auto pick = [&random](std::size_t n) {
        return static_cast<std::size_t>(
            std::uniform_int_distribution<std::size_t>(0, n - 1)(random));
    };
    // Few names and titles, so that many keys are equal; names differing only in case or by a
    // trailing blank.
    const std::vector<std::string> names = {"Adams", "adams", "Baker", "Baker ", "Clark", "Zorn"};
    const std::vector<std::string> titles = {"Holes", "Holes ", "Matilda"};
    const std::vector<std::string> chapters = {"Unit 1", "Unit 1", "Unit 2", ""};
    std::vector<Entry> entries;
    for (int i = 0; i < 40; ++i)
        entries.push_back({names[pick(names.size())], "", titles[pick(titles.size())],
                           chapters[pick(chapters.size())]});
    start(entries);

    int checked = 0;
    bool savedLast = false;  // the step saved an entry, which selects the first row of its key
    const auto check = [&] {
        if (CURRENTTEXT != "Unit 1") return;
        std::vector<std::int32_t> expected;
        std::vector<std::string> shown;
        for (std::size_t i = 1; i <= ALLQUEUE.records(); ++i) {
            const AllRow& row = ALLQUEUE.row(i);
            if (row.CHAPTER != CURRENTTEXT) continue;
            expected.push_back(row.POINTER);
            shown.push_back(LISTBYTITLE == 1 ? row.TITLEKEY.str() : row.NAMEKEY.str());
        }
        std::vector<std::int32_t> listed;
        for (std::size_t i = 1; i <= TABQUEUE.records(); ++i)
            listed.push_back(TABQUEUE.row(i).POINTER);
        ASSERT_EQ(listed, expected) << "after step " << checked;
        EXPECT_EQ(rows(), shown) << "after step " << checked;
        const int selected = user.selectedRow(MainFeq::BOOKLIST);
        ASSERT_GE(selected, 1);
        ASSERT_LE(static_cast<std::size_t>(selected), shown.size());
        EXPECT_EQ(TABQUEUE.row(static_cast<std::size_t>(selected)).POINTER, CURRENTPOINTER)
            << "after step " << checked;
        if (savedLast) {
            int first = selected;
            while (first > 1 && shown[static_cast<std::size_t>(first) - 2] ==
                                    shown[static_cast<std::size_t>(selected) - 1])
                --first;
            EXPECT_EQ(selected, first) << "after step " << checked;
        }
        ++checked;
    };

    // Undoing the save of a new entry brings back its nameless first version; saved without a
    // name, it would be refused a place at the next load and the program says so.
    const auto nameIfNameless = [&] {
        if (user.fieldText(MainFeq::LDQ_LASTNAME).empty())
            user.replace(MainFeq::LDQ_LASTNAME, names[pick(names.size())]);
    };
    // The reload behind List by Title keeps the earlier versions the undo steps lead back to,
    // so the session goes on undoing across it.
    int left = 300;
    std::function<void()> step = [&] {
        check();
        if (left-- == 0) return user.click(MainFeq::FILEEXIT);
        if (user.currentTab(MainFeq::SHEET) != "Unit 1") {
            const auto t = tabs();
            if (std::find(t.begin(), t.end(), "Unit 1") == t.end())
                return user.click(MainFeq::FILEEXIT);
            pickTab("Unit 1");
            return user.then(step);
        }
        const int listed = static_cast<int>(rows().size());
        savedLast = true;
        const int row = static_cast<int>(pick(static_cast<std::size_t>(listed))) + 1;
        switch (pick(11)) {
            case 0:
            case 1:
            case 2:
            case 3:  // another name, perhaps another chapter, then Save
                user.pickRow(MainFeq::BOOKLIST, row);
                user.then([&] { user.replace(MainFeq::LDQ_LASTNAME, names[pick(names.size())]); });
                if (pick(3) == 0) {
                    const std::string& chapter = chapters[pick(chapters.size())];
                    user.then([&] { user.replace(MainFeq::LDQ_CHAPTER, chapter); });
                    // An entry saved into another chapter leaves the view; nothing is selected
                    // by its key.
                    savedLast = chapter == "Unit 1";
                }
                user.then([&] { user.click(rt::buttonOf(MainFeq::BOOKSAVE)); });
                break;
            case 4:  // an edit saved by moving to another row, which then shows that row
                savedLast = false;
                user.pickRow(MainFeq::BOOKLIST, row);
                user.then([&] {
                    user.replace(MainFeq::LDQ_TITLE, titles[pick(titles.size())]);
                    nameIfNameless();
                });
                user.then([&] {
                    user.pickRow(MainFeq::BOOKLIST, static_cast<int>(pick(rows().size())) + 1);
                });
                break;
            case 5:
                user.pickRow(MainFeq::BOOKLIST, row);
                user.then([&] { user.click(rt::buttonOf(MainFeq::BOOKDELETE)); });
                savedLast = false;
                break;
            case 6:
            case 7:
                if (user.isEnabled(rt::buttonOf(MainFeq::BOOKUNDO)))
                    user.click(rt::buttonOf(MainFeq::BOOKUNDO));
                savedLast = false;
                break;
            case 8:  // a new entry in the chapter, or a copy of the one shown
                user.click(pick(2) == 0 ? rt::buttonOf(MainFeq::BOOKNEW)
                                        : rt::buttonOf(MainFeq::BOOKDUPLICATE));
                user.then([&] { user.replace(MainFeq::LDQ_LASTNAME, names[pick(names.size())]); });
                user.then([&] { user.click(rt::buttonOf(MainFeq::BOOKSAVE)); });
                break;
            case 9:  // the other order
                user.click(MainFeq::LISTBYTITLE);
                savedLast = false;
                break;
            default:  // a save of the entry shown with its key unchanged
                user.pickRow(MainFeq::BOOKLIST, row);
                user.then([&] {
                    user.replace(MainFeq::LDQ_REPORT, "Read again");
                    nameIfNameless();
                });
                user.then([&] { user.click(rt::buttonOf(MainFeq::BOOKSAVE)); });
                break;
        }
        user.then(step);
    };
    user.then([&] {
        pickTab("Unit 1");
        user.then(step);
    });
    DISPLAYLEDGERQUILL();
    EXPECT_GT(checked, 250);
}

}  // namespace

// Keys that start with a small letter count as their capital, however many there are.
TEST_F(ViewsTest, SmallLettersCountAsTheirCapitals) {
    start({{"adams", "", "A"}, {"baker", "", "B"}, {"bell", "", "C"}, {"clark", "", "D"}});
    user.then([&] { pickLetter('B'); });
    user.then([&] {
        EXPECT_EQ(user.fieldText(MainFeq::LDQ_LASTNAME), "baker");
        pickLetter('C');
    });
    user.then([&] { EXPECT_EQ(user.fieldText(MainFeq::LDQ_LASTNAME), "clark"); });
    run();
}
