// Chapter tabs and the chapter views.

#include <gtest/gtest.h>

#include "tests/browse/browse_fixture.h"

namespace {

using testing_support::BrowseTest;
using testing_support::Entry;

using ChaptersTest = BrowseTest;

TEST_F(ChaptersTest, OneTabPerChapterInCharacterOrderAndTheComboOffersThem) {
    // The order is by character, not by number and not ignoring case: "Unit 10" precedes "Unit 2"
    // because '1' comes before '2', and "unit 2" follows both because small letters come after
    // capitals. Evans has no chapter and so adds no tab.
    start({{"Adams", "", "A", "Unit 2"},
           {"Baker", "", "B", "unit 2"},
           {"Clark", "", "C", "Unit 10"},
           {"Dunn", "", "D", "Unit 2"},
           {"Evans", "", "E"}});
    user.then([&] {
        EXPECT_EQ(tabs(), (std::vector<std::string>{"ALL", "Unit 10", "Unit 2", "unit 2"}));
        EXPECT_EQ(user.rows(MainFeq::LDQ_CHAPTER),
                  (std::vector<std::string>{"Unit 10", "Unit 2", "unit 2"}));
        pickTab("Unit 2");
    });
    user.then([&] {
        EXPECT_EQ(rows(), (std::vector<std::string>{"Adams (A)", "Dunn (D)"}));
        // Three chapters from five entries: ALL is a tab but has no record in the queue.
        EXPECT_EQ(CHAPTERQUEUE.records(), 3u);
    });
    run();
}

TEST_F(ChaptersTest, AChapterViewFoundEmptyRemovesItsTab) {
    start({{"Adams", "", "A", "Unit 1"}, {"Baker", "", "B", "Unit 2"}});
    user.then([&] { user.pickRow(MainFeq::BOOKLIST, 1); });
    user.then([&] {
        user.click(rt::buttonOf(MainFeq::BOOKDELETE));
    });  // from the ALL view: the tab stays
    user.then([&] {
        EXPECT_EQ(tabs(), (std::vector<std::string>{"ALL", "Unit 1", "Unit 2"}));
        // Unit 1 has no live entry by now, but its tab goes only when its view is opened and found
        // empty; the selection then falls back to ALL.
        pickTab("Unit 1");
    });
    user.then([&] {
        EXPECT_EQ(tabs(), (std::vector<std::string>{"ALL", "Unit 2"}));
        EXPECT_EQ(user.currentTab(MainFeq::SHEET), "ALL");
        EXPECT_EQ(rows(), std::vector<std::string>{"Baker (B)"});
    });
    run();
}

TEST_F(ChaptersTest, DeletingTheLastEntryOnItsTabRemovesTheChapterAtOnce) {
    // Unlike a delete from ALL, this one empties the view on show, so the tab goes without being
    // picked again.
    start({{"Adams", "", "A", "Unit 1"}, {"Baker", "", "B", "Unit 2"}});
    user.then([&] { pickTab("Unit 1"); });
    user.then([&] { user.click(rt::buttonOf(MainFeq::BOOKDELETE)); });
    user.then([&] {
        EXPECT_EQ(tabs(), (std::vector<std::string>{"ALL", "Unit 2"}));
        EXPECT_EQ(user.currentTab(MainFeq::SHEET), "ALL");
        EXPECT_EQ(rows(), std::vector<std::string>{"Baker (B)"});
    });
    run();
}

TEST_F(ChaptersTest, ANewChapterBetweenTwoRelabelsTheTabsAndTheSelectionStaysWithItsChapter) {
    start(
        {{"Adams", "", "A", "Unit 1"}, {"Baker", "", "B", "Unit 3"}, {"Clark", "", "C", "Unit 3"}});
    user.then([&] { pickTab("Unit 3"); });
    user.then([&] { user.pickRow(MainFeq::BOOKLIST, 2); });
    // Row 2 of the Unit 3 view is Clark. Moving Clark to Unit 2 puts the new tab third, where Unit
    // 3 was, and pushes Unit 3 to fourth. A selection kept by position would now show Unit 2, so
    // it has to follow the chapter.
    user.then([&] { user.replace(MainFeq::LDQ_CHAPTER, "Unit 2"); });
    user.then([&] { user.click(rt::buttonOf(MainFeq::BOOKSAVE)); });
    user.then([&] {
        EXPECT_EQ(tabs(), (std::vector<std::string>{"ALL", "Unit 1", "Unit 2", "Unit 3"}));
        EXPECT_EQ(user.currentTab(MainFeq::SHEET), "Unit 3");
        EXPECT_EQ(rows(), std::vector<std::string>{"Baker (B)"});
        pickTab("Unit 2");
    });
    user.then([&] { EXPECT_EQ(rows(), std::vector<std::string>{"Clark (C)"}); });
    run();
}

TEST_F(ChaptersTest, ChaptersThatBeginAlikeKeepTheirOwnEntries) {
    // One name is the whole beginning of the other. A view that matched only the first 18
    // characters would list Baker under "Reading Group Blue" as well, both on first showing and
    // after the save.
    start({{"Adams", "", "A", "Reading Group Blue"}, {"Baker", "", "B", "Reading Group Bluebird"}});
    user.then([&] { pickTab("Reading Group Blue"); });
    user.then([&] {
        EXPECT_EQ(rows(), std::vector<std::string>{"Adams (A)"});
        user.replace(MainFeq::LDQ_TITLE, "A2");
    });
    user.then([&] { user.click(rt::buttonOf(MainFeq::BOOKSAVE)); });
    user.then([&] {
        EXPECT_EQ(user.currentTab(MainFeq::SHEET), "Reading Group Blue");
        EXPECT_EQ(rows(), std::vector<std::string>{"Adams (A2)"});
        pickTab("Reading Group Bluebird");
    });
    user.then([&] { EXPECT_EQ(rows(), std::vector<std::string>{"Baker (B)"}); });
    run();
}

TEST_F(ChaptersTest, NewOnAChapterTabTakesItsChapter) {
    start({{"Adams", "", "A", "Unit 1"}});
    user.then([&] { pickTab("Unit 1"); });
    user.then([&] { user.click(rt::buttonOf(MainFeq::BOOKNEW)); });
    user.then([&] {
        EXPECT_EQ(user.fieldText(MainFeq::LDQ_CHAPTER), "Unit 1");
        EXPECT_EQ(user.focused(), MainFeq::LDQ_LASTNAME);
        // Only the last name is typed, so the chapter in the saved record must have come from the
        // tab. The list shows the missing title as empty brackets.
        user.type(MainFeq::LDQ_LASTNAME, "Baker");
    });
    user.then([&] { user.click(rt::buttonOf(MainFeq::BOOKSAVE)); });
    user.then([&] { EXPECT_EQ(rows(), (std::vector<std::string>{"Adams (A)", "Baker ()"})); });
    run();
    const auto all = records();
    // A save adds its record at the end of the file, so the new entry is the last in physical
    // order.
    ASSERT_EQ(all.back().LASTNAME.str(), "Baker");
    EXPECT_EQ(all.back().CHAPTER.str(), "Unit 1");
}

}  // namespace

// The Chapter field keeps a chapter that exists, whichever way the teacher gives it.
class ChapterFieldTest : public BrowseTest {
protected:
    // Every test in this class starts with these rows in the ALL view: 1 Adams, 2 Baker, 3 Clark.
    // The tests pick rows by these numbers, so adding an entry here can shift them.
    ChapterFieldTest() {
        start({{"Adams", "", "A", "Unit 2"}, {"Baker", "", "B"}, {"Clark", "", "C", "Unit 10"}});
    }
    // The saved version of Baker's entry: the last live record with that name.
    std::string savedChapterOf(const std::string& last) {
        // Tells a name with no live record, "(none)", from a live record whose chapter is empty.
        // Later matches overwrite earlier ones, which makes the last in the file win.
        std::string chapter = "(none)";
        for (const LDQRecord& r : records())
            if (r.DELETED == 0 && r.LASTNAME.str() == last) chapter = r.CHAPTER.str();
        return chapter;
    }
};

TEST_F(ChapterFieldTest, AChapterTypedAndEnteredIsKeptAsTyped) {
    struct Case {
        const char* typed;
        std::vector<std::string> tabs;
    };
    // Case matters: "unit 2" is a chapter of its own beside "Unit 2".
    const Case cases[] = {
        {"Unit 2", {"ALL", "Unit 10", "Unit 2"}},
        {"unit 2", {"ALL", "Unit 10", "Unit 2", "unit 2"}},
        {"Unit 10", {"ALL", "Unit 10", "Unit 2"}},
    };
    // Each case is a whole run of the program, and run() is inside the loop because the steps hold
    // c by reference.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        user.then([&] { user.pickRow(MainFeq::BOOKLIST, 2); });  // Baker, no chapter
        user.then([&] {
            ASSERT_EQ(user.fieldText(MainFeq::LDQ_LASTNAME), "Baker");
            user.replace(MainFeq::LDQ_CHAPTER, "");
            user.type(MainFeq::LDQ_CHAPTER, c.typed);
            user.press(MainFeq::LDQ_CHAPTER, rt::Key::Enter);
        });
        user.then([&] {
            EXPECT_EQ(user.fieldText(MainFeq::LDQ_CHAPTER), c.typed);
            user.click(rt::buttonOf(MainFeq::BOOKSAVE));
        });
        user.then([&] {
            EXPECT_EQ(savedChapterOf("Baker"), c.typed);
            EXPECT_EQ(tabs(), c.tabs);
            // The class file carries over from case to case. Left alone, the "unit 2" of the
            // second case would still be in it when the third starts, whose expected tabs do not
            // include it.
            user.replace(MainFeq::LDQ_CHAPTER, "");  // back to no chapter for the next case
        });
        user.then([&] { user.click(rt::buttonOf(MainFeq::BOOKSAVE)); });
        user.then([&] { EXPECT_EQ(savedChapterOf("Baker"), ""); });
        run();
        restart();
    }
}

TEST_F(ChapterFieldTest, AChapterChosenFromTheDropListIsKept) {
    user.then([&] { user.pickRow(MainFeq::BOOKLIST, 2); });
    user.then([&] {
        EXPECT_EQ(user.rows(MainFeq::LDQ_CHAPTER), (std::vector<std::string>{"Unit 10", "Unit 2"}));
        user.choose(MainFeq::LDQ_CHAPTER, "Unit 2");
    });
    user.then([&] {
        EXPECT_EQ(user.fieldText(MainFeq::LDQ_CHAPTER), "Unit 2");
        user.click(rt::buttonOf(MainFeq::BOOKSAVE));
    });
    user.then([&] {
        EXPECT_EQ(savedChapterOf("Baker"), "Unit 2");
        pickTab("Unit 2");
    });
    user.then([&] { EXPECT_EQ(rows(), (std::vector<std::string>{"Adams (A)", "Baker (B)"})); });
    run();
}

TEST_F(ChapterFieldTest, TabbingThroughTheChapterOfAShownEntryKeepsItWhenAnotherRowIsClicked) {
    user.then([&] { user.pickRow(MainFeq::BOOKLIST, 1); });  // Adams, Unit 2
    user.then([&] {
        user.focus(MainFeq::LDQ_CHAPTER);
        user.tabKey();
    });
    user.then([&] {
        EXPECT_EQ(user.fieldText(MainFeq::LDQ_CHAPTER), "Unit 2");
        user.pickRow(MainFeq::BOOKLIST, 3);  // the move saves Adams only if the entry changed
    });
    user.then([&] {
        EXPECT_EQ(user.fieldText(MainFeq::LDQ_LASTNAME), "Clark");
        // Four is the header plus the three entries written at the start, so no version was added.
        EXPECT_EQ(records().size(), 4u);  // it did not: a lost chapter would have been saved
        EXPECT_EQ(savedChapterOf("Adams"), "Unit 2");
        pickTab("Unit 2");
    });
    user.then([&] { EXPECT_EQ(rows(), std::vector<std::string>{"Adams (A)"}); });
    run();
}

TEST_F(ChapterFieldTest, NewOnAChapterTabTabbedThroughAndSavedStaysOnItsTab) {
    user.then([&] { pickTab("Unit 2"); });
    user.then([&] { user.click(rt::buttonOf(MainFeq::BOOKNEW)); });
    user.then([&] {
        user.type(MainFeq::LDQ_LASTNAME, "Dunn");
        user.focus(MainFeq::LDQ_CHAPTER);
        // Leaving the field by Tab must not clear the chapter that the Unit 2 tab supplied; if it
        // did, Dunn would be saved without one and drop out of this view.
        user.tabKey();
    });
    user.then([&] { user.click(rt::buttonOf(MainFeq::BOOKSAVE)); });
    user.then([&] {
        EXPECT_EQ(user.currentTab(MainFeq::SHEET), "Unit 2");
        EXPECT_EQ(rows(), (std::vector<std::string>{"Adams (A)", "Dunn ()"}));
        EXPECT_EQ(user.fieldText(MainFeq::LDQ_LASTNAME), "Dunn");
    });
    run();
    EXPECT_EQ(savedChapterOf("Dunn"), "Unit 2");
}
