// A save the file refuses, at whichever step: the teacher is told which file and why, the entry
// stays on screen with its edits, Save stays enabled, the file is as it was, and a later save
// that the file accepts keeps the edits.

#include <cerrno>
#include <cstring>

#include "tests/browse/browse_fixture.h"

namespace {

using driver::File;

struct RefusedSave {
    const char* name;
    driver::Env::Step step;
    int nth;  // counting the save's writes: 1 the rewrite of the previous version, 2 the append
    int systemError;
    const char* caption;
};
void PrintTo(const RefusedSave& c, std::ostream* os) {
    *os << c.name;
}

class RefusedSaveTest : public testing_support::BrowseTest,
                        public ::testing::WithParamInterface<RefusedSave> {
protected:
    // A "|" in the path must not split the message.
    RefusedSaveTest() { path = files_.file("class|4b.svl"); }
};

TEST_P(RefusedSaveTest, IsReportedWithTheFileAndTheReasonAndLosesNothing) {
    const RefusedSave c = GetParam();
    start({{"Adams", "Jo", "Holes"}});
    user.then([&] { user.replace(MainFeq::LDQ_TITLE, "Wonder"); });
    user.then([&] {
        testing_support::faultEnv().failNth(LEDGERQUILL, c.step, c.nth, c.systemError);
        user.click(rt::buttonOf(MainFeq::BOOKSAVE));
    });
    user.answer(rt::Button::Ok);
    user.then([&] {
        testing_support::faultEnv().failNth(LEDGERQUILL, c.step, 0, 0);
        ASSERT_EQ(user.messages().size(), 1u);
        EXPECT_EQ(user.messages()[0].caption, c.caption);
        EXPECT_EQ(user.messages()[0].text, "          File System Error\n" + path + ": " +
                                               std::strerror(c.systemError) + ".");
        EXPECT_EQ(user.fieldText(MainFeq::LDQ_TITLE), "Wonder");
        EXPECT_EQ(LDQ.TITLE.str(), "Wonder");
        EXPECT_TRUE(user.isEnabled(rt::buttonOf(MainFeq::BOOKSAVE)));
        EXPECT_FALSE(LEDGERQUILL.inTransaction());
        EXPECT_EQ(rows(), std::vector<std::string>{"Adams, Jo (Holes)"});
        const auto all = records();
        ASSERT_EQ(all.size(), 2u);
        EXPECT_EQ(all[1].DELETED, 0);
        EXPECT_EQ(all[1].TITLE.str(), "Holes");
        user.click(rt::buttonOf(MainFeq::BOOKSAVE));  // the file takes it now
    });
    user.then([&] {
        EXPECT_EQ(user.messages().size(), 1u);
        EXPECT_EQ(rows(), std::vector<std::string>{"Adams, Jo (Wonder)"});
    });
    run();
    EXPECT_EQ(liveNames(), std::vector<std::string>{"Adams/Wonder"});
}

const RefusedSave kRefusedSaves[] = {
    {"FullDiskAtBegin", driver::Env::Step::Begin, 1, ENOSPC, "Can't Save Book"},
    {"FullDiskAtRewrite", driver::Env::Step::Write, 1, ENOSPC, "Can't Save Book"},
    {"FullDiskAtAppend", driver::Env::Step::Write, 2, ENOSPC, "Can't Add Saved Record"},
    {"FullDiskAtCommit", driver::Env::Step::Commit, 1, ENOSPC, "Can't Add Saved Record"},
    {"ReadOnlyAtBegin", driver::Env::Step::Begin, 1, EROFS, "Can't Save Book"},
    {"ReadOnlyAtRewrite", driver::Env::Step::Write, 1, EROFS, "Can't Save Book"},
    {"ReadOnlyAtCommit", driver::Env::Step::Commit, 1, EROFS, "Can't Add Saved Record"},
    {"ImmutableAtAppend", driver::Env::Step::Write, 2, EPERM, "Can't Add Saved Record"},
    {"ImmutableAtCommit", driver::Env::Step::Commit, 1, EPERM, "Can't Add Saved Record"},
    {"InputOutputErrorAtCommit", driver::Env::Step::Commit, 1, EIO, "Can't Add Saved Record"},
};

INSTANTIATE_TEST_SUITE_P(Steps, RefusedSaveTest, ::testing::ValuesIn(kRefusedSaves),
                         [](const auto& info) { return std::string(info.param.name); });

// Moving to another row saves the changed entry first; when the file refuses, the teacher stays
// on the entry with the edits.
TEST_F(RefusedSaveTest, ARefusedCommitOnAMoveToAnotherRowKeepsTheEntryOnScreen) {
    start({{"Adams", "Jo", "Holes"}, {"Baker", "Al", "Wonder"}});
    user.then([&] { user.replace(MainFeq::LDQ_TITLE, "Matilda"); });
    user.then([&] {
        testing_support::faultEnv().failNth(LEDGERQUILL, driver::Env::Step::Commit, 1, ENOSPC);
        user.pickRow(MainFeq::BOOKLIST, 2);
    });
    user.answer(rt::Button::Ok);
    user.then([&] {
        testing_support::faultEnv().failNth(LEDGERQUILL, driver::Env::Step::Commit, 0, 0);
        ASSERT_EQ(user.messages().size(), 1u);
        EXPECT_EQ(user.messages()[0].caption, "Can't Add Saved Record");
        EXPECT_EQ(user.fieldText(MainFeq::LDQ_TITLE), "Matilda");
        EXPECT_EQ(user.fieldText(MainFeq::LDQ_LASTNAME), "Adams");
        EXPECT_TRUE(user.isEnabled(rt::buttonOf(MainFeq::BOOKSAVE)));
        user.click(rt::buttonOf(MainFeq::BOOKSAVE));
    });
    run();
    EXPECT_EQ(liveNames(), (std::vector<std::string>{"Baker/Wonder", "Adams/Matilda"}));
}

}  // namespace
