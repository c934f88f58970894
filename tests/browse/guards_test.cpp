// Faults the window guards against: positions past 16 bits, refused writes, steps with nothing
// displayed.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "tests/browse/browse_fixture.h"

namespace {

using testing_support::BrowseTest;
using testing_support::Entry;

using GuardsTest = BrowseTest;

// A save stores the edited entry as a new version at a new position, so raising the file's
// position counter is enough to push the next save past 65535. The list, the fetch of a picked row
// and Undo must then each carry the whole position.
TEST_F(GuardsTest, PositionsBeyondSixteenBitsLeadBackToTheirRecords) {
    start({{"Adams", "", "A"}, {"Baker", "", "B"}});
    // A file that has seen many saves: the next record gets position 70001, whose low 16 bits
    // (4465) name no record.
    sqlite3* db = nullptr;
    // This second connection changes the file before run() plays the queued steps, and is closed
    // again before they start.
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    // SQLite counts on from the larger of seq and the highest position in use, so 70000 makes the
    // next one 70001. An UPDATE that matches no row also returns SQLITE_OK; the check of
    // CURRENTPOINTER below would catch that.
    ASSERT_EQ(sqlite3_exec(db, "UPDATE sqlite_sequence SET seq = 70000 WHERE name = 'records'",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    user.then([&] { user.replace(MainFeq::LDQ_TITLE, "A2"); });
    user.then([&] { user.click(rt::buttonOf(MainFeq::BOOKSAVE)); });
    user.then([&] {
        EXPECT_EQ(CURRENTPOINTER, 70001);
        EXPECT_EQ(rows(), (std::vector<std::string>{"Adams (A2)", "Baker (B)"}));
        // Leaving Adams for Baker and coming back makes the window fetch the entry again by its
        // position, instead of showing what the fields still hold.
        user.pickRow(MainFeq::BOOKLIST, 2);
    });
    user.then([&] { user.pickRow(MainFeq::BOOKLIST, 1); });
    user.then([&] {
        EXPECT_EQ(user.fieldText(MainFeq::LDQ_TITLE), "A2");
        user.click(rt::buttonOf(MainFeq::BOOKUNDO));
    });
    user.then([&] { EXPECT_EQ(rows(), (std::vector<std::string>{"Adams (A)", "Baker (B)"})); });
    run();
    EXPECT_EQ(liveNames(), (std::vector<std::string>{"Adams/A", "Baker/B"}));
}

TEST_F(GuardsTest, ARefusedRewriteOfThePreviousVersionLeavesTheFileAndTheQueuesAsTheyWere) {
    start({{"Adams", "", "A"}, {"Baker", "", "B"}});
    user.then([&] { user.replace(MainFeq::LDQ_TITLE, "A2"); });
    user.then([&] {
        // Armed in the same step as the click, so that no earlier write uses up the failure.
        testing_support::faultEnv().failNthWrite(LEDGERQUILL, 1);
        user.click(rt::buttonOf(MainFeq::BOOKSAVE));
    });
    // Queued before run(), so the answer is waiting when the message box opens.
    user.answer(rt::Button::Ok);
    user.then([&] {
        ASSERT_EQ(user.messages().size(), 1u);
        EXPECT_EQ(user.messages()[0].caption, "Can't Save Book");
        EXPECT_EQ(rows(), (std::vector<std::string>{"Adams (A)", "Baker (B)"}));
        EXPECT_EQ(LDQ.TITLE.str(), "A2");
        EXPECT_FALSE(LEDGERQUILL.inTransaction());
        // The header and the two entries: no new version was added once the old one could not be
        // rewritten.
        EXPECT_EQ(records().size(), 3u);
        EXPECT_TRUE(user.isEnabled(rt::buttonOf(MainFeq::BOOKSAVE)));
    });
    // Only the first write fails, so the save on Exit succeeds; its new version goes behind Baker,
    // hence Adams comes last.
    run();
    // The edit the file refused stayed on screen; Exit keeps it, as a move to another row would.
    EXPECT_EQ(liveNames(), (std::vector<std::string>{"Baker/B", "Adams/A2"}));
}

TEST_F(GuardsTest, UndoOfTheFirstNewEntryOfAnEmptyFileEmptiesTheHistory) {
    start({});
    user.then([&] { user.click(rt::buttonOf(MainFeq::BOOKNEW)); });
    user.then([&] { user.click(rt::buttonOf(MainFeq::BOOKUNDO)); });
    user.then([&] {
        EXPECT_TRUE(rows().empty());
        EXPECT_FALSE(user.isEnabled(rt::buttonOf(MainFeq::BOOKUNDO)));
        EXPECT_EQ(UNDOQUEUE.records(), 0u);
    });
    run();
    // Only the header is left: records() also returns entries flagged DELETED, so the undone entry
    // left not even one of those.
    EXPECT_EQ(records().size(), 1u);
}

TEST_F(GuardsTest, DeleteWithNothingListedLeavesTheHeaderAlone) {
    start({});
    user.then([&] { user.click(rt::buttonOf(MainFeq::BOOKDELETE)); });
    user.then([&] { EXPECT_FALSE(user.isEnabled(rt::buttonOf(MainFeq::BOOKUNDO))); });
    run();
    const auto all = records();
    // Record 0 is the header, the one record a delete could hit here.
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].DELETED, 0);
}

TEST_F(GuardsTest, ANewEntryTheFileRefusesIsReportedAndNothingIsPending) {
    start({{"Adams", "", "A"}});
    user.then([&] {
        testing_support::faultEnv().failNthWrite(LEDGERQUILL, 1);
        user.click(rt::buttonOf(MainFeq::BOOKNEW));
    });
    user.answer(rt::Button::Ok);
    user.then([&] {
        ASSERT_EQ(user.messages().size(), 1u);
        EXPECT_EQ(user.messages()[0].caption, "Can't Add New Book");
        // New writes to the file at once, so the refusal comes before any edit; a blank row or an
        // Undo step left behind would stand for an entry the file does not hold.
        EXPECT_EQ(PENDINGADD, 0);
        EXPECT_EQ(rows(), std::vector<std::string>{"Adams (A)"});
        EXPECT_TRUE(user.isEnabled(rt::buttonOf(MainFeq::BOOKNEW)));
        EXPECT_FALSE(user.isEnabled(rt::buttonOf(MainFeq::BOOKUNDO)));
    });
    run();
}

}  // namespace
