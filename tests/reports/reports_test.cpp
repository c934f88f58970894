// The six listings from the Reports menu: what their pages say, how many there are, the pacing
// of the progress window, cancelling, and the main window before and after.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/resource.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include <string>
#include <vector>

#include "platform/testing/pages.h"
#include "tests/reports/report_fixture.h"

namespace {

using testing_support::Entry;
using testing_support::textsOf;

class ReportsTest : public testing_support::ReportFixture {};

// A small class: authors differing only in case, a nameless entry, an accented name, texts of
// Accented letters and signs, a line break, a flagged entry and the superseded version of an entry.
std::vector<Entry> smallClass() {
    return {
        {"Zoë", "Ann", "A title that is longer than thirty characters", "Poetry", "louis sachar",
         "First line\r\nSecond line", "Costs € 5, “quoted”", 0, "B-", "80100"},
        {"Adams", "Jo", "Holes", "Fiction", "Louis Sachar", "Tom & Jerry <b>x</b>", "Fine", 0, "B+",
         "80000"},
        {"", "", "Nameless", "Fiction", "Nobody"},
        {"Brown", "Al", "Old version", "Fiction", "Old Author", "", "", 1, "C", "80050"},
        {"Baker", "Bo", "Flagged away", "Fiction", "Gone Author", "", "", 1, "A", "80060"},
        {"Brown", "Al", "New version", "Mystery", "Agatha Christie", "", "", 0, "A+", "80050"},
    };
}

struct Layout {
    rt::AnyControl item;
    const char* title;
    std::vector<std::string> order;  // last names top to bottom
    const char* boldText;            // a text printed bold
    int authorX;
    int gradeX;
};

TEST_F(ReportsTest, EachListingPrintsTheLiveEntriesInItsOrderWithItsTitleAndBoldField) {
    const std::vector<Layout> layouts = {
        {reportItem("Print by Student"),
         "- By Student",
         {"Adams", "Brown", "Zoë"},
         "Adams",
         5510,
         6708},
        {reportItem("Print by Author"),
         "- By Author",
         {"Brown", "Adams", "Zoë"},  // one author in two cases: then by student
         "Louis Sachar",
         4979,
         6688},
        {reportItem("Print by Title"),
         "- By Title",
         {"Zoë", "Adams", "Brown"},
         "Holes",
         5510,
         6708},
        {reportItem("Print by Date"),
         "- By Date",
         {"Adams", "Brown", "Zoë"},
         "01/09/20",
         5510,
         6708},
        {reportItem("Print by Chapter"),
         "- By Chapter",
         {"Adams", "Brown", "Zoë"},
         "Fiction",
         4979,
         6688},
        {reportItem("Print by Grade"), "- By Grade", {"Brown", "Adams", "Zoë"}, "B+", 5510, 6708},
    };
    start(smallClass());
    for (const Layout& l : layouts) {
        printAndLook(l.item, [this, l](const std::vector<rt::PageFile>& pages) {
            SCOPED_TRACE(l.title);
            ASSERT_EQ(pages.size(), 1u);
            const rt::PageFile& p = pages[0];
            const rt::PageItem* title = rt::findText(p, l.title);
            ASSERT_NE(title, nullptr) << testing::PrintToString(textsOf(p));
            EXPECT_TRUE(title->bold);
            EXPECT_EQ(title->points, 16);
            std::vector<std::pair<rt::AnyControl, std::string>> names;
            for (const rt::PageItem* t : p.texts())
                if (t->box.x == 1094 && (t->box.y - 2260) % 1396 == 104)
                    names.push_back({t->box.y, t->text});
            std::sort(names.begin(), names.end());
            std::vector<std::string> order;
            for (const auto& n : names) order.push_back(n.second);
            EXPECT_EQ(order, l.order) << "flagged, superseded and nameless entries never print";
            for (const char* never : {"Old version", "Flagged away", "LASTNAME "})
                EXPECT_EQ(rt::findText(p, never), nullptr) << never;
            const rt::PageItem* bold = rt::findText(p, l.boldText);
            ASSERT_NE(bold, nullptr) << l.boldText;
            EXPECT_TRUE(bold->bold);
            for (const char* plain : {"Adams", "Louis Sachar", "Fiction", "B+", "01/09/20"}) {
                const rt::PageItem* t = rt::findText(p, plain);
                ASSERT_NE(t, nullptr) << plain;
                EXPECT_EQ(t->bold, std::string(plain) == l.boldText) << plain;
            }
            EXPECT_EQ(rt::findText(p, "Louis Sachar")->box.x, l.authorX);
            EXPECT_EQ(rt::findText(p, "B+")->box.x, l.gradeX) << "both characters of the grade";
            EXPECT_NE(rt::findText(p, "B-"), nullptr);
            EXPECT_NE(rt::findText(p, "A title that is longer than th"), nullptr) << "cut to 30";
            EXPECT_NE(rt::findText(p, "First line"), nullptr) << "CR LF breaks the line";
            EXPECT_NE(rt::findText(p, "Tom & Jerry <b>x</b>"), nullptr) << "plain text";
            EXPECT_NE(rt::findText(p, "Costs € 5, “quoted”"), nullptr);
            EXPECT_NE(rt::findText(p, "Page    1"), nullptr);
            EXPECT_NE(rt::findText(p, "Scrivelander"), nullptr);
        });
    }
    run();
    EXPECT_EQ(LEDGERQUILL.USED, 0);
}

TEST_F(ReportsTest, FiveEntriesFillAPageAndTheFooterCountsThePages) {
    const struct {
        int entries;
        std::size_t pages;
    } cases[] = {{5, 1}, {6, 2}, {10, 2}, {11, 3}, {60, 12}};
    for (const auto& c : cases) {
        start(numbered(c.entries));
        printAndLook(reportItem("Print by Student"), [&](const std::vector<rt::PageFile>& pages) {
            ASSERT_EQ(pages.size(), c.pages) << c.entries << " entries";
            if (c.pages == 12) {
                EXPECT_NE(rt::findText(pages[11], "Page   12"), nullptr);
            }
            EXPECT_EQ(user.status(2), "Page 1 of " + std::to_string(c.pages));
        });
        run();
        restart();
    }
}

TEST_F(ReportsTest, TwentyFiveEntriesATickAndNothingPrintedBeforeTheFirst) {
    const struct {
        int entries;
        int ticks;
    } cases[] = {{1, 1}, {25, 1}, {26, 2}, {1000, 40}};
    for (const auto& c : cases) {
        start(numbered(c.entries));
        ticks = 0;
        user.then([&] { user.click(reportItem("Print by Student")); });
        user.then([&] {
            ASSERT_TRUE(inProgress());
            EXPECT_EQ(user.caption(), "Generating Report");
            EXPECT_TRUE(pageFiles().empty()) << "nothing is printed before the first tick";
            ++ticks;
            user.advance(10);
        });
        tickUntilDone([&] {
            EXPECT_TRUE(inPreview());
            user.click(PreviewFeq::EXIT);
        });
        run();
        EXPECT_EQ(ticks, c.ticks) << c.entries << " entries";
        restart();
    }
}

// On a clock that moves a millisecond at each reading the tick reads it once before its first
// entry and once after each: it stops after five entries, and each next tick begins at the entry
// after the last printed, so the pages hold every entry once, in order.
TEST_F(ReportsTest, ATickStopsOnceItHasWorkedItsTimeAndTheNextGoesOnFromTheNextEntry) {
    const struct {
        int entries;
        int ticks;
    } cases[] = {{5, 1}, {6, 2}, {26, 6}};  // five entries a tick, an entry a millisecond
    for (const auto& c : cases) {
        start(numbered(c.entries));
        ticks = 0;
        user.then([&] { user.click(reportItem("Print by Student")); });
        user.then([&] {
            ASSERT_TRUE(inProgress());
            user.clock().moveOnEachReading(1);
            ++ticks;
            user.advance(10);
        });
        tickUntilDone([&] {
            user.clock().moveOnEachReading(0);
            ASSERT_TRUE(inPreview());
            std::vector<std::string> printed, expected;
            for (const rt::PageFile& page : shownPages())
                for (const std::string& text : textsOf(page))
                    if (text.rfind("Student ", 0) == 0) printed.push_back(text);
            for (const Entry& e : numbered(c.entries)) expected.push_back(e.last);
            EXPECT_EQ(printed, expected);
            user.click(PreviewFeq::EXIT);
        });
        run();
        EXPECT_EQ(ticks, c.ticks) << c.entries << " entries";
        restart();
    }
}

TEST_F(ReportsTest, ThePercentageIsShownOnceTheFirstEntryIsReadAndReachesAHundred) {
    // Three entries and the header: the header counts among the records the percentage is of.
    start(numbered(3));
    user.then([&] { user.click(reportItem("Print by Student")); });
    user.then([&] {
        EXPECT_EQ(user.fieldText(ProgressFeq::PROGRESS_PCTTEXT), " 25% Completed");
        user.advance(10);
    });
    user.then([&] { user.click(PreviewFeq::EXIT); });
    run();
}

TEST_F(ReportsTest, CancelOrTheCloseBoxShowsNoPreviewPrintsNothingAndLeavesNoPages) {
    for (const bool closeBox : {false, true}) {
        start(numbered(200));
        std::vector<std::string> before;
        user.then([&] {
            before = rows();
            user.click(reportItem("Print by Student"));
        });
        if (!closeBox) {
            user.then([&] { user.advance(10); });
            user.then([&] { user.advance(10); });
        }
        user.then([&] {
            ASSERT_TRUE(inProgress());
            if (closeBox)
                user.closeBox();
            else
                user.click(ProgressFeq::PROGRESS_CANCEL);
        });
        user.then([&] {
            EXPECT_FALSE(inPreview());
            EXPECT_EQ(rows(), before);
            EXPECT_TRUE(tmpEmpty()) << "the page folder is gone";
            EXPECT_EQ(GLOBALRESPONSE, RequestCancelled);
            EXPECT_TRUE(LEDGERQUILL.isOpen());
            EXPECT_EQ(LEDGERQUILL.USED, 0);
        });
        run();
        EXPECT_TRUE(user.messages().empty());
        restart();
    }
}

TEST_F(ReportsTest, AnEmptyFileShowsNoPreviewAndNoMessage) {
    start({});
    user.then([&] { user.click(reportItem("Print by Grade")); });
    user.then([&] {
        EXPECT_FALSE(inPreview());
        EXPECT_FALSE(inProgress());
        EXPECT_EQ(GLOBALRESPONSE, RequestCancelled);
    });
    run();
    EXPECT_TRUE(user.messages().empty());
    EXPECT_TRUE(tmpEmpty());
}

TEST_F(ReportsTest, TypedChangesAreSavedBeforeTheReportAndPrintedByIt) {
    start({{"Adams", "Jo", "Holes", "Fiction", "Louis Sachar"}});
    std::string caption;
    user.then([&] {
        caption = user.caption();
        user.replace(MainFeq::LDQ_TITLE, "Wayside School");
    });
    printAndLook(reportItem("Print by Title"), [&](const std::vector<rt::PageFile>& pages) {
        ASSERT_EQ(pages.size(), 1u);
        EXPECT_NE(rt::findText(pages[0], "Wayside School"), nullptr);
        EXPECT_EQ(rt::findText(pages[0], "Holes"), nullptr);
    });
    user.then([&] {
        EXPECT_EQ(user.caption(), caption);
        EXPECT_EQ(user.fieldText(MainFeq::LDQ_TITLE), "Wayside School");
        user.focus(MainFeq::LDQ_AUTHOR);
    });
    user.then([&] { user.replace(MainFeq::LDQ_AUTHOR, "Sachar"); });
    user.then([&] { user.click(rt::buttonOf(MainFeq::BOOKSAVE)); });
    run();
    const auto names = liveNames();
    EXPECT_EQ(names, std::vector<std::string>{"Adams/Wayside School"});
    for (const LDQRecord& r : records())
        if (r.DELETED == 0 && !r.LASTNAME.blank()) {
            EXPECT_EQ(r.AUTHOR.str(), "Sachar");
        }
}

TEST_F(ReportsTest, WithNoFileOpenTheReportsSaySoAndMakeNoFile) {
    const std::string stale = files_.file("gone.svl");
    remember(stale);
    user.cancelFile();            // the Open dialog that follows the missing file
    user.answer(rt::Button::Ok);  // the missing file is explained
    user.answer(rt::Button::Ok);  // nothing to print
    user.then([&] { user.click(reportItem("Print by Date")); });
    run();
    EXPECT_FALSE(std::filesystem::exists(stale));
    ASSERT_FALSE(user.messages().empty());
    EXPECT_NE(user.messages().back().text.find("nothing to print"), std::string::npos);
}

// A record that cannot be read, late in the listing, is told with the data file's label and,
// below it, the file's path; nothing is previewed or printed.
TEST_F(ReportsTest, AFailedReadNamesTheFileAndShowsNoPreview) {
    path = files_.file("class|4b.svl");  // a "|" in the path must not split the message
    makeFile(numbered(200));
    // The last entry, in the file and in the listing, as another program might have left it.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "UPDATE records SET data = x'00' WHERE pos = 201", nullptr, nullptr,
                           nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    remember(path);
    // The load's notice that the file is damaged, the warning, the notice of the load after it.
    for (int box = 0; box < 3; ++box) user.answer(rt::Button::Ok);
    user.then([&] { user.click(reportItem("Print by Student")); });
    tickUntilDone([&] {
        EXPECT_FALSE(inPreview());
        EXPECT_EQ(GLOBALRESPONSE, RequestCancelled);
        EXPECT_TRUE(tmpEmpty()) << "the page folder is gone";
    });
    run();
    ASSERT_EQ(user.messages().size(), 3u);
    const rt::MessageRequest& box = user.messages()[1];
    EXPECT_EQ(box.caption, "Record Retrieval Error");
    EXPECT_EQ(box.text,
              "Error: (Invalid Data File (36)) attempting to access a record from the Ledgerquill "
              "file.  Returning to previous window.\n" +
                  path);
}

// A page that the system refuses to write ends the report with the system's reason, not only
// the word that the system refused.
TEST_F(ReportsTest, APageThatCannotBeWrittenIsToldWithTheSystemsReason) {
    start(numbered(40));
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    user.answer(rt::Button::Ok);
    user.then([&] { user.click(reportItem("Print by Student")); });
    user.then([&] {
        ASSERT_TRUE(inProgress());
        rlimit tiny = before;
        tiny.rlim_cur = 64;  // no page file is as small
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
    });
    tickUntilDone([&] {
        setrlimit(RLIMIT_FSIZE, &before);
        EXPECT_FALSE(inPreview());
        EXPECT_EQ(GLOBALRESPONSE, RequestCancelled);
    });
    run();
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, oldHandler);
    ASSERT_EQ(user.messages().size(), 1u);
    const std::string text = user.messages()[0].text;
    EXPECT_EQ(
        text.rfind("A page of the report cannot be written.\n" + std::string(std::strerror(EFBIG)),
                   0),
        0u)
        << text;
    EXPECT_NE(text.find("\nNothing is printed."), std::string::npos) << text;
}

}  // namespace
