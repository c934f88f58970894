// The reload of the class after a report, and the one behind List by Title: what the teacher did
// before them stays as it was, a copy included, and every step can still be taken back.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "tests/reports/report_fixture.h"

namespace {

using testing_support::Entry;
using testing_support::textsOf;

class ReloadsTest : public testing_support::ReportFixture {
protected:
    // The ways out of the displayed entry that read the class again, and a row click, which
    // does not.
    struct Way {
        const char* name;
        rt::AnyControl item;     // a report's menu item, List by Title, or 0 for a click on row 2
        bool onFindTab = false;  // the copy is made on the tab of a find
    };
    static std::vector<Way> reloads() {
        return {{"Print by Student", reportItem("Print by Student")},
                {"Print by Chapter", reportItem("Print by Chapter")},
                {"List by Title", MainFeq::LISTBYTITLE}};
    }

    // Leaves the displayed entry by `way`; a report's preview is left by Exit, and `printed`
    // gets the texts of every page it showed.
    void leave(const Way& way, std::vector<std::string>* printed = nullptr) {
        if (way.item == 0) return user.then([&] { user.pickRow(MainFeq::BOOKLIST, 2); });
        if (way.item == MainFeq::LISTBYTITLE)
            return user.then([&] { user.click(MainFeq::LISTBYTITLE); });
        printAndLook(way.item, [printed](const std::vector<rt::PageFile>& pages) {
            for (const rt::PageFile& p : pages)
                for (const std::string& t : textsOf(p))
                    if (printed) printed->push_back(t);
        });
    }

    std::vector<std::string> sortedLiveNames() {
        std::vector<std::string> names = liveNames();
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(ReloadsTest, UndoTakesBackADeleteOrASaveMadeBeforeAReload) {
    enum class Step { Delete, Save };
    for (const Way& way : reloads()) {
        for (const Step step : {Step::Delete, Step::Save}) {
            SCOPED_TRACE(std::string(way.name) + (step == Step::Delete ? ", Delete" : ", Save"));
            // Listed by title the entry brought back is not on the first row.
            start({{"Adams", "Jo", "Zebra", "Unit 1"}, {"Baker", "Al", "Wonder", "Unit 1"}});
            if (step == Step::Delete) {
                user.then([&] { user.click(rt::buttonOf(MainFeq::BOOKDELETE)); });
                user.then(
                    [&] { EXPECT_EQ(liveNames(), std::vector<std::string>{"Baker/Wonder"}); });
            } else {
                user.then([&] { user.replace(MainFeq::LDQ_LASTNAME, "Young"); });
                user.then([&] { user.click(rt::buttonOf(MainFeq::BOOKSAVE)); });
                user.then([&] {
                    EXPECT_EQ(sortedLiveNames(),
                              (std::vector<std::string>{"Baker/Wonder", "Young/Zebra"}));
                });
            }
            leave(way);
            user.then([&] {
                ASSERT_TRUE(user.isEnabled(rt::buttonOf(MainFeq::BOOKUNDO)));
                user.click(rt::buttonOf(MainFeq::BOOKUNDO));
            });
            user.then([&] {
                EXPECT_EQ(liveNames(), (std::vector<std::string>{"Adams/Zebra", "Baker/Wonder"}));
                EXPECT_EQ(rows().size(), 2u);
                EXPECT_EQ(user.fieldText(MainFeq::LDQ_LASTNAME), "Adams");
                EXPECT_FALSE(user.isEnabled(rt::buttonOf(MainFeq::BOOKUNDO)))
                    << "the history is taken back";
                EXPECT_FALSE(user.isEnabled(MainFeq::BOOKUNDO));
            });
            run();
            // The next start purges what the history kept: only the two entries are left.
            restart();
            run();
            EXPECT_EQ(records().size(), 3u);
            EXPECT_EQ(liveNames(), (std::vector<std::string>{"Adams/Zebra", "Baker/Wonder"}));
            restart();
        }
    }
}

TEST_F(ReloadsTest, ACopyLeftUntouchedBecomesAnEntryAndNewAndCopyComeBack) {
    std::vector<Way> ways = reloads();
    ways.push_back({"a row click", 0});
    ways.push_back({"a row click on the find tab", 0, true});
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        start({{"Quill", "Jo", "Holes", "Unit 1"}, {"Young", "Al", "Wonder", "Unit 1"}});
        std::vector<std::string> printed;
        if (way.onFindTab) {
            user.then([&] { user.click(rt::buttonOf(MainFeq::BOOKFIND)); });
            user.then([&] {
                user.replace(DialogFeq::FINDSTRING, "Unit 1");
                user.click(DialogFeq::OK);
            });
        }
        user.then([&] { user.click(rt::buttonOf(MainFeq::BOOKDUPLICATE)); });
        leave(way, &printed);
        user.then([&] {
            EXPECT_EQ(sortedLiveNames(),
                      (std::vector<std::string>{"Quill/Holes", "Quill/Holes", "Young/Wonder"}));
            EXPECT_EQ(rows().size(), 3u);
            for (const rt::AnyControl feq : std::initializer_list<rt::AnyControl>{
                     rt::buttonOf(MainFeq::BOOKNEW), rt::buttonOf(MainFeq::BOOKDUPLICATE),
                     MainFeq::BOOKNEW, MainFeq::BOOKDUPLICATE})
                EXPECT_TRUE(user.isEnabled(feq)) << feq;
            if (way.item != 0 && way.item != MainFeq::LISTBYTITLE) {
                EXPECT_EQ(std::count(printed.begin(), printed.end(), "Quill"), 2)
                    << "the copy is printed";
            }
            user.click(rt::buttonOf(MainFeq::BOOKNEW));
        });
        user.then([&] {
            EXPECT_EQ(rows().size(), 4u);
            EXPECT_EQ(rows().back(), "");
            EXPECT_EQ(user.fieldText(MainFeq::LDQ_LASTNAME), "");
        });
        run();
        restart();
        run();
        EXPECT_EQ(sortedLiveNames(),
                  (std::vector<std::string>{"Quill/Holes", "Quill/Holes", "Young/Wonder"}));
        restart();
    }
}

// Exit keeps a copy as the reloads do, by its menu item or by the window's close box.
TEST_F(ReloadsTest, ACopyLeftByExitIsKept) {
    for (const bool closeBox : {false, true}) {
        SCOPED_TRACE(closeBox ? "close box" : "Exit");
        start({{"Quill", "Jo", "Holes", "Unit 1"}, {"Young", "Al", "Wonder", "Unit 1"}});
        user.then([&] { user.click(rt::buttonOf(MainFeq::BOOKDUPLICATE)); });
        if (closeBox) user.then([&] { user.closeBox(); });
        run();
        EXPECT_EQ(sortedLiveNames(),
                  (std::vector<std::string>{"Quill/Holes", "Quill/Holes", "Young/Wonder"}));
        restart();
    }
}

// Undo takes the kept copy back in two steps, its keeping and its making: the class is as it
// was before Copy.
TEST_F(ReloadsTest, UndoingAKeptCopyTwiceTakesItAway) {
    std::vector<Way> ways = reloads();
    ways.push_back({"a row click", 0});
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        start({{"Quill", "Jo", "Holes", "Unit 1"}, {"Young", "Al", "Wonder", "Unit 1"}});
        user.then([&] { user.click(rt::buttonOf(MainFeq::BOOKDUPLICATE)); });
        leave(way);
        user.then([&] { user.click(rt::buttonOf(MainFeq::BOOKUNDO)); });
        user.then([&] {
            EXPECT_EQ(rows().size(), 3u) << "the copy is back as it was made";
            user.click(rt::buttonOf(MainFeq::BOOKUNDO));
        });
        user.then([&] {
            EXPECT_EQ(sortedLiveNames(), (std::vector<std::string>{"Quill/Holes", "Young/Wonder"}));
            EXPECT_EQ(rows().size(), 2u);
            EXPECT_EQ(user.fieldText(MainFeq::LDQ_LASTNAME), "Quill") << "the entry copied from";
            EXPECT_FALSE(user.isEnabled(rt::buttonOf(MainFeq::BOOKUNDO)));
            EXPECT_TRUE(user.isEnabled(rt::buttonOf(MainFeq::BOOKNEW)));
        });
        run();
        restart();
        run();
        EXPECT_EQ(sortedLiveNames(), (std::vector<std::string>{"Quill/Holes", "Young/Wonder"}));
        restart();
    }
}

// When the file refuses to keep the copy before a report, nothing is printed, the teacher is told,
// and the copy is still the pending entry: the next report, which the file lets through, keeps it.
TEST_F(ReloadsTest, ACopyTheFileRefusesBeforeAReportStaysAndIsKeptByTheNextOne) {
    start({{"Quill", "Jo", "Holes", "Unit 1"}, {"Young", "Al", "Wonder", "Unit 1"}});
    user.then([&] { user.click(rt::buttonOf(MainFeq::BOOKDUPLICATE)); });
    user.then([&] {
        testing_support::faultEnv().failNth(LEDGERQUILL, driver::Env::Step::Commit, 1, ENOSPC);
        user.click(reportItem("Print by Student"));
    });
    user.answer(rt::Button::Ok);
    user.then([&] {
        testing_support::faultEnv().failNth(LEDGERQUILL, driver::Env::Step::Commit, 0, 0);
        ASSERT_EQ(user.messages().size(), 1u);
        EXPECT_EQ(user.messages()[0].caption, "Can't Add Saved Record");
        EXPECT_FALSE(inProgress()) << "nothing is printed";
        EXPECT_EQ(sortedLiveNames(), (std::vector<std::string>{"Quill/Holes", "Young/Wonder"}));
        EXPECT_EQ(rows().size(), 3u) << "the copy is still listed, pending";
    });
    std::vector<std::string> printed;
    leave({"Print by Student", reportItem("Print by Student")}, &printed);
    user.then([&] {
        EXPECT_EQ(std::count(printed.begin(), printed.end(), "Quill"), 2);
        EXPECT_TRUE(user.isEnabled(rt::buttonOf(MainFeq::BOOKNEW)));
    });
    run();
    EXPECT_EQ(sortedLiveNames(),
              (std::vector<std::string>{"Quill/Holes", "Quill/Holes", "Young/Wonder"}));
}

// An undo step whose record has gone from the file (here removed behind the window's back) can
// never be taken back: the teacher is told, and Undo is no longer offered.
TEST_F(ReloadsTest, AStepWhoseRecordIsGoneEndsTheHistoryAndSaysSo) {
    start({{"Adams", "Jo", "Holes"}, {"Baker", "Al", "Wonder"}});
    user.then([&] { user.click(rt::buttonOf(MainFeq::BOOKDELETE)); });
    user.then([&] {
        const LDQRecord shown = LDQ;
        LEDGERQUILL.get(2);
        ASSERT_EQ(rt::errorCode(), 0);
        LEDGERQUILL.remove();
        ASSERT_EQ(rt::errorCode(), 0);
        LDQ = shown;
        user.answer(rt::Button::Ok);
        user.click(rt::buttonOf(MainFeq::BOOKUNDO));
    });
    user.then([&] {
        ASSERT_EQ(user.messages().size(), 1u);
        EXPECT_EQ(user.messages()[0].caption, "Undo");
        EXPECT_NE(user.messages()[0].text.find("cannot be taken back"), std::string::npos);
        EXPECT_FALSE(user.isEnabled(rt::buttonOf(MainFeq::BOOKUNDO)));
        EXPECT_FALSE(user.isEnabled(MainFeq::BOOKUNDO));
        EXPECT_EQ(rows(), std::vector<std::string>{"Baker, Al (Wonder)"});
    });
    run();
    EXPECT_EQ(liveNames(), std::vector<std::string>{"Baker/Wonder"});
}

}  // namespace
