// Chapter tabs and the chapter views.

#include <gtest/gtest.h>

#include "tests/browse/browse_fixture.h"

namespace {

using testing_support::BrowseTest;
using testing_support::Entry;

using ChaptersTest = BrowseTest;

TEST_F(ChaptersTest, OneTabPerChapterInCharacterOrderAndTheComboOffersThem) {
    start({{"Adams", "", "A", "Unit 2"},
           {"Baker", "", "B", "unit 2"},
           {"Clark", "", "C", "Unit 10"},
           {"Dunn", "", "D", "Unit 2"},
           {"Evans", "", "E"}});
    user.then([&] {
        EXPECT_EQ(tabs(), (std::vector<std::string>{"ALL", "Unit 10", "Unit 2", "unit 2"}));
        EXPECT_EQ(user.rows(FEQ::LDQ_CHAPTER), (std::vector<std::string>{"Unit 10", "Unit 2", "unit 2"}));
        pickTab("Unit 2");
    });
    user.then([&] {
        EXPECT_EQ(rows(), (std::vector<std::string>{"Adams (A)", "Dunn (D)"}));
        EXPECT_EQ(CHAPTERQUEUE.records(), 3u);
    });
    run();
}

TEST_F(ChaptersTest, AChapterViewFoundEmptyRemovesItsTab) {
    start({{"Adams", "", "A", "Unit 1"}, {"Baker", "", "B", "Unit 2"}});
    user.then([&] { user.pickRow(FEQ::BOOKLIST, 1); });
    user.then([&] { user.click(FEQ::DELETE); });  // from the ALL view: the tab stays
    user.then([&] {
        EXPECT_EQ(tabs(), (std::vector<std::string>{"ALL", "Unit 1", "Unit 2"}));
        pickTab("Unit 1");
    });
    user.then([&] {
        EXPECT_EQ(tabs(), (std::vector<std::string>{"ALL", "Unit 2"}));
        EXPECT_EQ(user.currentTab(FEQ::SHEET), "ALL");
        EXPECT_EQ(rows(), std::vector<std::string>{"Baker (B)"});
    });
    run();
}

TEST_F(ChaptersTest, DeletingTheLastEntryOnItsTabRemovesTheChapterAtOnce) {
    start({{"Adams", "", "A", "Unit 1"}, {"Baker", "", "B", "Unit 2"}});
    user.then([&] { pickTab("Unit 1"); });
    user.then([&] { user.click(FEQ::DELETE); });
    user.then([&] {
        EXPECT_EQ(tabs(), (std::vector<std::string>{"ALL", "Unit 2"}));
        EXPECT_EQ(user.currentTab(FEQ::SHEET), "ALL");
        EXPECT_EQ(rows(), std::vector<std::string>{"Baker (B)"});
    });
    run();
}

TEST_F(ChaptersTest, ANewChapterBetweenTwoRelabelsTheTabsAndTheSelectionStaysWithItsChapter) {
    start(
        {{"Adams", "", "A", "Unit 1"}, {"Baker", "", "B", "Unit 3"}, {"Clark", "", "C", "Unit 3"}});
    user.then([&] { pickTab("Unit 3"); });
    user.then([&] { user.pickRow(FEQ::BOOKLIST, 2); });
    user.then([&] { user.replace(FEQ::LDQ_CHAPTER, "Unit 2"); });
    user.then([&] { user.click(FEQ::SAVE); });
    user.then([&] {
        EXPECT_EQ(tabs(), (std::vector<std::string>{"ALL", "Unit 1", "Unit 2", "Unit 3"}));
        EXPECT_EQ(user.currentTab(FEQ::SHEET), "Unit 3");
        EXPECT_EQ(rows(), std::vector<std::string>{"Baker (B)"});
        pickTab("Unit 2");
    });
    user.then([&] { EXPECT_EQ(rows(), std::vector<std::string>{"Clark (C)"}); });
    run();
}

TEST_F(ChaptersTest, ChaptersThatBeginAlikeKeepTheirOwnEntries) {
    start({{"Adams", "", "A", "Reading Group Blue"}, {"Baker", "", "B", "Reading Group Bluebird"}});
    user.then([&] { pickTab("Reading Group Blue"); });
    user.then([&] {
        EXPECT_EQ(rows(), std::vector<std::string>{"Adams (A)"});
        user.replace(FEQ::LDQ_TITLE, "A2");
    });
    user.then([&] { user.click(FEQ::SAVE); });
    user.then([&] {
        EXPECT_EQ(user.currentTab(FEQ::SHEET), "Reading Group Blue");
        EXPECT_EQ(rows(), std::vector<std::string>{"Adams (A2)"});
        pickTab("Reading Group Bluebird");
    });
    user.then([&] { EXPECT_EQ(rows(), std::vector<std::string>{"Baker (B)"}); });
    run();
}

TEST_F(ChaptersTest, NewOnAChapterTabTakesItsChapter) {
    start({{"Adams", "", "A", "Unit 1"}});
    user.then([&] { pickTab("Unit 1"); });
    user.then([&] { user.click(FEQ::NEW); });
    user.then([&] {
        EXPECT_EQ(user.fieldText(FEQ::LDQ_CHAPTER), "Unit 1");
        EXPECT_EQ(user.focused(), FEQ::LDQ_LASTNAME);
        user.type(FEQ::LDQ_LASTNAME, "Baker");
    });
    user.then([&] { user.click(FEQ::SAVE); });
    user.then([&] { EXPECT_EQ(rows(), (std::vector<std::string>{"Adams (A)", "Baker ()"})); });
    run();
    const auto all = records();
    ASSERT_EQ(all.back().LASTNAME.str(), "Baker");
    EXPECT_EQ(all.back().CHAPTER.str(), "Unit 1");
}

}  // namespace
