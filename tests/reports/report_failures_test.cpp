// The listings when something goes wrong under them: a record that cannot be read, a view that
// cannot be opened, a record count that cannot be had, a disk that fills while pages are
// written. Each is told, nothing half-made is shown or printed, the program goes on, and the main
// window is back as it was. Also the percentage line step by step, and a save after a listing.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/resource.h>

#include <QApplication>
#include <QProgressBar>
#include <csignal>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/testing/pages.h"
#include "reports/reports.h"
#include "tests/reports/report_fixture.h"
#include "tests/support/print_server.h"
#include "tests/support/scoped_env.h"

namespace {

using testing_support::Entry;

// A second connection to the data file, as another program on the machine would have: it changes
// the file under the program between two of its steps.
class Meddler {
public:
    explicit Meddler(const std::string& path) {
        if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK) ADD_FAILURE() << "cannot open " << path;
    }
    ~Meddler() { sqlite3_close(db_); }
    Meddler(const Meddler&) = delete;
    Meddler& operator=(const Meddler&) = delete;

    void exec(const std::string& sql) {
        char* why = nullptr;
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &why) != SQLITE_OK)
            ADD_FAILURE() << sql << ": " << (why ? why : "?");
        sqlite3_free(why);
    }

private:
    sqlite3* db_ = nullptr;
};

class ReportFailuresTest : public testing_support::ReportFixture {
protected:
    ~ReportFailuresTest() override { testing_support::faultEnv().observe({}); }

    // Runs `act` once, the next time the data file's driver is asked for `operation` ("open",
    // "send QUICKSCAN=on", ...).
    void on(std::string_view operation, std::function<void()> act) {
        acts_.push_back({std::string(operation), std::move(act)});
        testing_support::faultEnv().observe([this](const driver::File& file, std::string_view op) {
            if (&file != &LEDGERQUILL) return;
            std::vector<std::function<void()>> due;
            for (auto it = acts_.begin(); it != acts_.end();) {
                if (it->first != op) {
                    ++it;
                    continue;
                }
                due.push_back(std::move(it->second));
                it = acts_.erase(it);
            }
            for (auto& act : due) act();
        });
    }

    // The column that holds the student key, by its place among the declared keys.
    static std::string studentKeyColumn() {
        const auto& keys = LEDGERQUILL.declaration().keys;
        for (std::size_t i = 0; i < keys.size(); ++i)
            if (keys[i].name == LDQ_STUDENTKEY) return "k" + std::to_string(i + 1);
        ADD_FAILURE() << "no student key";
        return "";
    }

    std::vector<std::string> captions() const {
        std::vector<std::string> out;
        for (const auto& m : user.messages()) out.push_back(m.caption);
        return out;
    }

    // Clicks the listing and lets it run; then checks that no preview opened, that nothing is
    // left of its pages and that the main window is back with the rows it had.
    void runExpectingNoPreview(rt::AnyControl item) {
        user.then([this, item] {
            before_ = rows();
            caption_ = user.caption();
            user.click(item);
        });
        tickUntilDone([this] {
            EXPECT_FALSE(inPreview());
            EXPECT_EQ(user.caption(), caption_);
            EXPECT_EQ(rows(), before_);
            EXPECT_TRUE(tmpEmpty()) << "the page folder is gone";
            EXPECT_EQ(GLOBALRESPONSE, RequestCancelled);
            EXPECT_TRUE(LEDGERQUILL.isOpen());
            EXPECT_EQ(LEDGERQUILL.USED, 0);
        });
        run();
        EXPECT_FALSE(user.halted());
    }

    void unreadableEntry(int entry, const char* listing = "Print by Student");

    std::vector<std::pair<std::string, std::function<void()>>> acts_;
    std::vector<std::string> before_;
    std::string caption_;
};

constexpr const char* kRetrieval =
    ") attempting to access a record from the Ledgerquill file.  Returning to previous window.";

// Entry `entry` of 60 (by student, as the list shows them too) cannot be read when the listing
// comes to it.
void ReportFailuresTest::unreadableEntry(int entry, const char* listing) {
    start(numbered(60));
    Meddler other(path);
    // Positions follow the order the file was written in: the header is 1.
    const std::string pos = std::to_string(entry + 1);
    on("send QUICKSCAN=on", [&] {
        other.exec("CREATE TEMP TABLE kept AS SELECT pos, data FROM records WHERE pos = " + pos);
        other.exec("UPDATE records SET data = x'00' WHERE pos = " + pos);
    });
    // The file is mended when the main window opens it again after the listing.
    on("send QUICKSCAN=off", [&] {
        on("open", [&] {
            other.exec("UPDATE records SET data = (SELECT data FROM temp.kept) WHERE pos = " + pos);
        });
    });
    user.answer(rt::Button::Ok);
    runExpectingNoPreview(reportItem(listing));
    ASSERT_EQ(captions(), std::vector<std::string>{"Record Retrieval Error"});
    const std::string& text = user.messages()[0].text;
    EXPECT_EQ(text.rfind("Error: (", 0), 0u) << text;
    EXPECT_NE(text.find(kRetrieval), std::string::npos) << text;
    EXPECT_NE(text.find("(36)"), std::string::npos) << "the driver's error is named: " << text;
}

TEST_F(ReportFailuresTest, AnEntryThatCannotBeReadWhilePrimingIsToldAndNothingIsShown) {
    unreadableEntry(1);
    EXPECT_EQ(ticks, 0);
}

TEST_F(ReportFailuresTest, AnEntryThatCannotBeReadMidReportIsToldAndNothingIsShown) {
    unreadableEntry(40);
    EXPECT_EQ(ticks, 2) << "the failure came in the second tick, after pages were laid";
}

TEST_F(ReportFailuresTest, AnEntryOfTheListShownThatCannotBeReadWhilePrimingIsTold) {
    unreadableEntry(1, "Print This Tab");
    EXPECT_EQ(ticks, 0);
}

TEST_F(ReportFailuresTest, AnEntryOfTheListShownThatCannotBeReadMidReportIsTold) {
    unreadableEntry(40, "Print This Tab");
    EXPECT_EQ(ticks, 2) << "the failure came in the second tick, after pages were laid";
}

// Another program deletes an entry the list shows just as the listing of the list starts: the
// listing passes over it and prints the rows after it.
TEST_F(ReportFailuresTest, AnEntryOfTheListShownGoneFromTheFileIsPassedOver) {
    start({{"Adams", "Jo", "Holes"}, {"Baker", "Al", "Wonder"}, {"Clark", "Cy", "Emma"}});
    Meddler other(path);
    on("send QUICKSCAN=on", [&] { other.exec("DELETE FROM records WHERE pos = 3"); });
    printAndLook(reportItem("Print This Tab"), [](const std::vector<rt::PageFile>& pages) {
        ASSERT_EQ(pages.size(), 1u);
        EXPECT_NE(rt::findText(pages[0], "Adams"), nullptr);
        EXPECT_EQ(rt::findText(pages[0], "Baker"), nullptr);
        EXPECT_NE(rt::findText(pages[0], "Clark"), nullptr) << "the rows after it are printed";
    });
    run();
    EXPECT_TRUE(user.messages().empty());
}

TEST_F(ReportFailuresTest, AViewThatCannotOpenIsToldAndThenTheReadDecides) {
    start(numbered(12));
    Meddler other(path);
    const std::string column = studentKeyColumn();
    // Another program takes the listing's key away as the listing starts (the record count
    // that follows lets the program see it), and puts it back once the listing is over.
    user.then([&] {
        on("open", [&] { other.exec("ALTER TABLE records RENAME COLUMN " + column + " TO gone"); });
        on("send QUICKSCAN=off",
           [&] { other.exec("ALTER TABLE records RENAME COLUMN gone TO " + column); });
    });
    user.answer(rt::Button::Ok);
    user.answer(rt::Button::Ok);
    runExpectingNoPreview(reportItem("Print by Student"));
    // The view is not open, so its first read fails too: that read ends the listing.
    EXPECT_EQ(captions(), (std::vector<std::string>{"View Open Error", "Record Retrieval Error"}));
    ASSERT_FALSE(user.messages().empty());
    EXPECT_NE(user.messages()[0].text.find(
                  ") attempting to open the current VIEW. Filter and Range Limits ignored."),
              std::string::npos)
        << user.messages()[0].text;
}

TEST_F(ReportFailuresTest, AFullDiskWhilePagesAreWrittenEndsTheListingWithAMessage) {
    start(numbered(60));
    struct sigaction ignore {};
    struct sigaction previous {};
    ignore.sa_handler = SIG_IGN;
    rlimit normal{};
    getrlimit(RLIMIT_FSIZE, &normal);
    const auto giveBackTheDisk = [&] {
        setrlimit(RLIMIT_FSIZE, &normal);
        sigaction(SIGXFSZ, &previous, nullptr);
    };
    on("send QUICKSCAN=off", giveBackTheDisk);
    user.answer(rt::Button::Ok);
    user.then([&] {
        before_ = rows();
        user.click(reportItem("Print by Student"));
    });
    user.then([&] {
        ASSERT_TRUE(inProgress());
        // From the first tick on no file may grow past a few bytes, as on a full disk.
        sigaction(SIGXFSZ, &ignore, &previous);
        rlimit tiny = normal;
        tiny.rlim_cur = 64;
        setrlimit(RLIMIT_FSIZE, &tiny);
        ++ticks;
        user.advance(10);
    });
    tickUntilDone([&] {
        EXPECT_FALSE(inPreview());
        EXPECT_EQ(rows(), before_);
        EXPECT_TRUE(tmpEmpty()) << "nothing is left of the pages";
        EXPECT_EQ(GLOBALRESPONSE, RequestCancelled);
        EXPECT_EQ(LEDGERQUILL.USED, 0);
    });
    run();
    giveBackTheDisk();
    EXPECT_EQ(ticks, 1) << "the first page ends the listing";
    ASSERT_EQ(captions(), std::vector<std::string>{"Generating Report"});
    const std::string& text = user.messages()[0].text;
    EXPECT_NE(text.find("A page of the report cannot be written"), std::string::npos) << text;
    EXPECT_NE(text.find("Nothing is printed."), std::string::npos) << text;
    EXPECT_FALSE(user.halted());
}

TEST_F(ReportFailuresTest, ARecordCountThatFailsShowsAHundredPercentAndTheListingRunsToTheEnd) {
    start(numbered(30));
    Meddler other(path);
    // Another program holds the file for writing while the listing counts its records, and lets
    // it go before the first entry is read.
    user.then([&] {
        on("open", [&] { other.exec("BEGIN EXCLUSIVE"); });
        on("send QUICKSCAN=on", [&] { other.exec("COMMIT"); });
        user.click(reportItem("Print by Student"));
    });
    user.then([&] {
        ASSERT_TRUE(inProgress());
        EXPECT_EQ(user.fieldText(ProgressFeq::PROGRESS_PCTTEXT), "100% Completed");
        ++ticks;
        user.advance(10);
    });
    tickUntilDone([&] {
        ASSERT_TRUE(inPreview());
        EXPECT_EQ(shownPages().size(), 6u) << "all 30 entries";
        user.click(PreviewFeq::EXIT);
    });
    run();
    EXPECT_EQ(ticks, 2);
    EXPECT_TRUE(user.messages().empty());
}

TEST_F(ReportFailuresTest, ThePercentageLineOfThreeEntriesInAFileWithoutAHeader) {
    // Three entries and nothing else, so each is a third of the records.
    LEDGERQUILLFILE = path;
    LEDGERQUILL.create();
    LEDGERQUILL.open();
    for (const Entry& e : numbered(3)) {
        fill(LDQ, e);
        BUILDKEYS();
        LEDGERQUILL.add();
    }
    LEDGERQUILL.close();
    ASSERT_EQ(rt::errorCode(), 0) << rt::error();
    LDQ.clear();

    std::vector<std::string> lines;
    on("send QUICKSCAN=on", [&] {
        rt::Window& progress = *rt::currentWindow();
        ASSERT_EQ(progress.caption(), "Generating Report");
        lines.push_back(user.fieldText(ProgressFeq::PROGRESS_PCTTEXT));
        auto* bar = qobject_cast<QProgressBar*>(
            progress.impl()
                .find(static_cast<int>(ProgressFeq::PROGRESS_THERMOMETER))
                ->widget.data());
        ASSERT_NE(bar, nullptr);
        // Every redraw of the bar shows the line as it is then.
        QObject::connect(bar, &QProgressBar::valueChanged,
                         [&] { lines.push_back(user.fieldText(ProgressFeq::PROGRESS_PCTTEXT)); });
    });
    // The splash's click of the fixture lands on the progress window and does nothing there.
    user.then([&] { user.advance(10); });
    user.then([&] {
        EXPECT_TRUE(inPreview());
        user.click(PreviewFeq::EXIT);
    });
    printReport(0);  // by student
    EXPECT_EQ(lines, (std::vector<std::string>{"0% Completed", " 33% Completed", " 66% Completed",
                                               "100% Completed"}));
    EXPECT_EQ(GLOBALRESPONSE, RequestCompleted);
    EXPECT_EQ(LEDGERQUILL.USED, 0);
    EXPECT_FALSE(LEDGERQUILL.isOpen());
}

TEST_F(ReportFailuresTest, ASaveAfterAListingWritesTheEntryShownNotTheLastOneTheListingRead) {
    start({{"Adams", "Jo", "Holes", "Fiction", "Louis Sachar"},
           {"Baker", "Al", "Wonder", "Fiction", "R. J. Palacio"},
           {"Clark", "Di", "Matilda", "Fiction", "Roald Dahl"}});
    std::string caption, shown;
    user.then([&] { caption = user.caption(); });
    // By student the listing reads Clark last.
    printAndLook(reportItem("Print by Student"),
                 [](const std::vector<rt::PageFile>& pages) { ASSERT_EQ(pages.size(), 1u); });
    user.then([&] {
        EXPECT_EQ(user.caption(), caption);
        EXPECT_TRUE(LEDGERQUILL.isOpen());
        EXPECT_EQ(LEDGERQUILL.USED, 0);
        shown = user.fieldText(MainFeq::LDQ_LASTNAME);
        ASSERT_NE(shown, "Clark") << "the entry shown must not be the one read last";
        ASSERT_FALSE(shown.empty());
        user.replace(MainFeq::LDQ_TITLE, "Changed After The Listing");
    });
    user.then([&] { user.click(rt::buttonOf(MainFeq::BOOKSAVE)); });
    run();
    int changed = 0;
    for (const LDQRecord& r : records()) {
        if (r.DELETED != 0 || r.LASTNAME.blank()) continue;
        if (r.TITLE.str() == "Changed After The Listing") {
            ++changed;
            EXPECT_EQ(r.LASTNAME.str(), shown);
        }
        if (r.LASTNAME.str() == "Clark") {
            EXPECT_EQ(r.TITLE.str(), "Matilda");
        }
    }
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(liveNames().size(), 3u);
}

// A print that fails (here the print server does not answer) is told, and the preview stays open
// with its pages, so the teacher can try again (by the button, or Ctrl+P), save a PDF file
// instead or leave; the report is not made again for it.
TEST_F(ReportFailuresTest, AFailedPrintIsToldAndThePreviewStaysOpen) {
    const std::string server = files_.file("no-print-server.sock");
    const testing_support::ScopedEnv noServer("CUPS_SERVER", server);
    // The printing system keeps the first server a process asked about: it is told of this one.
    struct NamedServer {
        explicit NamedServer(const std::string& name) {
            testing_support::renamePrintServer(name.c_str());
        }
        ~NamedServer() { testing_support::renamePrintServer(nullptr); }
    } const named(server);
    start(numbered(12));
    std::size_t pages = 0;
    int made = 0;
    user.then([&] { user.click(reportItem("Print by Student")); });
    tickUntilDone([&] {
        ASSERT_TRUE(inPreview());
        pages = pageFiles().size();
        made = ticks;
        user.answer(rt::Button::Ok);
        user.click(rt::buttonOf(PreviewFeq::PRINT));
    });
    user.then([&] {
        EXPECT_TRUE(inPreview()) << "the preview is still open after the failed print";
        EXPECT_EQ(pageFiles().size(), pages) << "its pages are kept";
        EXPECT_EQ(ticks, made) << "no report was made again";
        user.answer(rt::Button::Ok);
        user.keys("Ctrl+P");
    });
    user.then([&] {
        EXPECT_TRUE(inPreview());
        user.click(PreviewFeq::EXIT);
    });
    run();
    ASSERT_EQ(user.messages().size(), 2u);
    for (const auto& m : user.messages()) {
        EXPECT_EQ(m.caption, "Print");
        EXPECT_EQ(
            m.text.rfind(
                "The report was not printed.\nThe print server " + server + " does not answer", 0),
            0u)
            << m.text;
    }
    EXPECT_TRUE(tmpEmpty());
    EXPECT_FALSE(user.halted());
}

// A printer that takes the job and then cannot finish it (its device is a file in a folder that
// is not there): the teacher is told which printer stopped and why, the preview stays open and
// the job is not left to come out later.
TEST_F(ReportFailuresTest, AJobThePrinterCannotFinishIsToldWithThePrinterAndWhatBefellIt) {
    testing_support::PrivatePrintServer server;
    ASSERT_TRUE(server.answers()) << "the private print server did not start: " << server.log();
    ASSERT_TRUE(server.addPrinter("broken", files_.file("missing/broken.pdf")));
    start(numbered(12));
    user.then([&] { user.click(reportItem("Print by Student")); });
    tickUntilDone([&] {
        ASSERT_TRUE(inPreview());
        user.answer(rt::Button::Ok);
        user.click(rt::buttonOf(PreviewFeq::PRINT));
    });
    bool stillInPreview = false;
    user.then([&] {
        stillInPreview = inPreview();
        user.click(PreviewFeq::EXIT);
    });
    run();
    EXPECT_TRUE(stillInPreview);
    ASSERT_EQ(user.messages().size(), 1u);
    const auto& m = user.messages()[0];
    EXPECT_EQ(m.caption, "Print");
    // The printer's name and what befell the job, with the server's reason when it gives one.
    EXPECT_TRUE(std::regex_match(m.text, std::regex("The report was not printed\\.\nThe printer "
                                                    "broken stopped in the middle of the "
                                                    "report( \\(.+\\))?\\.")))
        << m.text;
    EXPECT_EQ(server.unfinishedJobs("broken"), "");
    EXPECT_TRUE(tmpEmpty());
    EXPECT_FALSE(user.halted());
}

}  // namespace
