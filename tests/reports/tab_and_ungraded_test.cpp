// Print This Tab, which lists the rows of the tab shown as the list stands, and Print Not Yet
// Graded, which lists the live entries that have no grade, by student.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/testing/pages.h"
#include "tests/reports/report_fixture.h"

namespace {

using testing_support::Entry;
using testing_support::textsOf;

// Scripts a user who prints the two reports from the keyboard and compares the last names on the
// pages with those expected or shown in the list. The helpers that act on windows only queue steps
// on user; the steps play in order during run(), so a check that depends on a window's state has
// to be a queued step too. A test calls start, queues its actions, then chooseFromReports, then
// lookAtPreview or its own step, and last run(). Looped cases end with restart() so that the next
// one begins afresh. Steps may capture a test's locals by reference because run() returns before
// those go out of scope.
class TabAndUngradedTest : public testing_support::ReportFixture {
protected:
    // The last names the pages list, top to bottom and page after page.
    static std::vector<std::string> namesOn(const std::vector<rt::PageFile>& pages) {
        std::vector<std::string> out;
        for (const rt::PageFile& page : pages) {
            // Names are gathered and sorted page by page, since heights start over on each page;
            // one sort over all pages would mix them.
            std::vector<std::pair<int, std::string>> names;
            // An entry's block is 1396 high and the first starts at 2260, with the last name 104
            // below the block's top: heights 2364, 3760, 5156 and so on pass. The left edge of
            // 1094 and the height must both match, which keeps out the other texts of the block.
            for (const rt::PageItem* t : page.texts())
                if (t->box.x == 1094 && (t->box.y - 2260) % 1396 == 104)
                    names.push_back({t->box.y, t->text});
            std::sort(names.begin(), names.end());
            for (const auto& n : names) out.push_back(n.second);
        }
        return out;
    }

    // The last names of the list's rows, as the list shows them: "Adams, Jo (Zebra Tales)" by
    // name, "Zebra Tales (Jo Adams)" by title.
    std::vector<std::string> namesListed() const {
        std::vector<std::string> out;
        for (const std::string& row : rows()) {
            // A comma before the first parenthesis marks a row listed by name. A title with a
            // comma in it would be taken for such a row when listing by title, so the test entries
            // have none.
            const auto comma = row.find(',');
            if (comma != std::string::npos && comma < row.find('(')) {
                out.push_back(row.substr(0, comma));
                continue;
            }
            // By title the last name is the final word inside the closing parenthesis. In "Zebra
            // Tales (Jo Adams)" close is 21 and space is 15, so five characters from 16 give
            // "Adams". A last name of two words would lose its first.
            const auto close = row.rfind(')');
            const auto space = row.rfind(' ', close);
            out.push_back(row.substr(space + 1, close - space - 1));
        }
        return out;
    }

    // Asks the find dialog for `text`, case ignored.
    void findText(const std::string& text) {
        user.then([&] { user.click(rt::buttonOf(MainFeq::BOOKFIND)); });
        // text is copied because the step runs after findText has returned and its parameter is
        // gone.
        user.then([&, text] {
            user.replace(DialogFeq::FINDSTRING, text);
            // A click toggles the box, so it is clicked only when unchecked; otherwise a box
            // already checked would be turned off.
            if (!user.isChecked(DialogFeq::IGNORECASE)) user.click(DialogFeq::IGNORECASE);
            user.click(DialogFeq::OK);
        });
    }

    // Chooses the Reports menu's item by its access letter, as a teacher at the keyboard does.
    void chooseFromReports(const char* letter) {
        user.then([&] { user.keys("Alt+R"); });
        // Only the pointer is copied, so letter must outlive run(); the callers pass string
        // literals.
        user.then([&, letter] { user.keys(letter); });
    }

    // Waits for the preview and hands its pages to `look`; then leaves it.
    void lookAtPreview(std::function<void(const std::vector<rt::PageFile>&)> look) {
        tickUntilDone([this, look] {
            // Without a preview the step fails and stops here, so Exit is not clicked in some
            // other window.
            if (!inPreview()) {
                ADD_FAILURE() << "no preview opened";
                return;
            }
            look(shownPages());
            user.click(PreviewFeq::EXIT);
        });
    }
};

// Titles run against the names, so the list by title is the reverse of the list by name; seven
// live entries fill more than a page.
std::vector<Entry> aClass() {
    // Evans is flagged but is also Fiction and matches "dragons", so only the flag can keep that
    // entry off each of the lists tested.
    return {
        {"Adams", "Jo", "Zebra Tales", "Fiction", "Ames", "dragons"},
        {"Baker", "Al", "Yellow Moon", "Poetry", "Bell"},
        {"Clark", "Cy", "Xylophone", "Fiction", "Cole", "two dragons"},
        {"Evans", "Ed", "Old Dragons", "Fiction", "Eddy", "dragons", "", 1},
        {"Dunn", "Di", "Winter Holes", "Fiction", "Dean"},
        {"Ford", "Fe", "Violet", "Poetry", "Fox", "dragons"},
        {"Grant", "Gu", "Umbrella", "Mystery", "Gray"},
        {"Hill", "Hu", "Tulip", "Mystery", "Holt"},
    };
}

TEST_F(TabAndUngradedTest, ThisTabPrintsTheRowsOfTheTabShownAsTheListHasThem) {
    // show queues the steps that bring up the tab. The found rows are expected in the same order
    // with either choice of listing, unlike those of ALL and Fiction.
    const struct Case {
        const char* tab;
        std::function<void()> show;
        bool byTitle;
        std::vector<std::string> names;  // as the list shows them, top to bottom
    } cases[] = {
        {"ALL", [] {}, false, {"Adams", "Baker", "Clark", "Dunn", "Ford", "Grant", "Hill"}},
        {"ALL", [] {}, true, {"Hill", "Grant", "Ford", "Dunn", "Clark", "Baker", "Adams"}},
        {"Fiction",
         [this] { user.then([this] { pickTab("Fiction"); }); },
         false,
         {"Adams", "Clark", "Dunn"}},
        {"Fiction",
         [this] { user.then([this] { pickTab("Fiction"); }); },
         true,
         {"Dunn", "Clark", "Adams"}},
        {"found", [this] { findText("dragons"); }, false, {"Adams", "Clark", "Ford"}},
        {"found", [this] { findText("dragons"); }, true, {"Adams", "Clark", "Ford"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tab) + (c.byTitle ? ", by title" : ", by name"));
        start(aClass());
        if (c.byTitle) user.then([&] { user.click(MainFeq::LISTBYTITLE); });
        c.show();
        // The list is checked before printing, so a wrong list is told apart from a wrong report.
        user.then([&] { EXPECT_EQ(namesListed(), c.names) << testing::PrintToString(rows()); });
        chooseFromReports("h");
        lookAtPreview([&](const std::vector<rt::PageFile>& pages) {
            // A failed assertion leaves only this callback; lookAtPreview still clicks Exit
            // afterwards.
            ASSERT_FALSE(pages.empty());
            EXPECT_NE(rt::findText(pages[0], "- This Tab"), nullptr)
                << testing::PrintToString(textsOf(pages[0]));
            EXPECT_EQ(namesOn(pages), c.names) << "exactly the rows of the list, in its order";
            // Five entries fit on a page, rounded up: seven names give 11 / 5 = 2 pages, three
            // give 7 / 5 = 1.
            EXPECT_EQ(pages.size(), (c.names.size() + 4) / 5);
            for (const rt::PageFile& page : pages)
                EXPECT_EQ(rt::findText(page, "Old Dragons"), nullptr) << "flagged: never listed";
        });
        user.then([&] { EXPECT_EQ(GLOBALRESPONSE, RequestCompleted); });
        run();
        EXPECT_TRUE(user.messages().empty());
        EXPECT_EQ(LEDGERQUILL.USED, 0);
        restart();
    }
}

TEST_F(TabAndUngradedTest, NotYetGradedListsTheLiveEntriesWithoutAGradeByStudent) {
    // Moss has a grade of one space, which must count as none. Old has no grade either but is
    // flagged, so it must stay out.
    start({{"Young", "Yo", "Holes", "Fiction", "Sachar", "", "", 0, "", "80000"},
           {"Baker", "Al", "Wonder", "Fiction", "Palacio", "", "", 0, "A", "80010"},
           {"Moss", "Mo", "Matilda", "Fiction", "Dahl", "", "", 0, " ", "80020"},
           {"Adams", "Jo", "Dune", "Fiction", "Herbert", "", "", 0, "", "80030"},
           {"Old", "Ol", "Forgotten", "Fiction", "Nobody", "", "", 1, "", "80040"},
           {"Kent", "Ky", "Emma", "Fiction", "Austen", "", "", 0, "", "80050"}});
    // The teacher grades Kent in the teacher's window (the ungraded version stays in the file,
    // flagged) and deletes Young.
    user.then([&] {
        EXPECT_EQ(rows(), (std::vector<std::string>{"Adams, Jo (Dune)", "Baker, Al (Wonder)",
                                                    "Kent, Ky (Emma)", "Moss, Mo (Matilda)",
                                                    "Young, Yo (Holes)"}));
        // Rows count from 1, so 3 is Kent.
        user.pickRow(MainFeq::BOOKLIST, 3);
    });
    user.then([&] { user.click(rt::buttonOf(MainFeq::BOOKTEACHER)); });
    user.then([&] {
        user.type(DialogFeq::LDQ_GRADE, "B");
        user.click(DialogFeq::OK);
    });
    // Grading Kent leaves five rows in the same order, so Young is still the fifth.
    user.then([&] { user.pickRow(MainFeq::BOOKLIST, 5); });
    user.then([&] {
        // Stops the step before the delete if another entry was picked.
        ASSERT_EQ(user.fieldText(MainFeq::LDQ_LASTNAME), "Young");
        user.click(rt::buttonOf(MainFeq::BOOKDELETE));
    });
    user.then([&] {
        const auto stored = records();
        // Proves that the file really holds a flagged, ungraded Kent; without it the report could
        // leave Kent out for want of anything to skip.
        const auto ungradedKent = std::count_if(stored.begin(), stored.end(), [](const auto& r) {
            return r.LASTNAME.str() == "Kent" && r.GRADE.clipped().empty() && r.DELETED != 0;
        });
        EXPECT_EQ(ungradedKent, 1) << "the ungraded version of Kent is still in the file";
    });
    chooseFromReports("n");
    lookAtPreview([&](const std::vector<rt::PageFile>& pages) {
        ASSERT_EQ(pages.size(), 1u);
        EXPECT_NE(rt::findText(pages[0], "- Not Yet Graded"), nullptr)
            << testing::PrintToString(textsOf(pages[0]));
        EXPECT_EQ(namesOn(pages), (std::vector<std::string>{"Adams", "Moss"}))
            << testing::PrintToString(textsOf(pages[0]));
    });
    run();
    EXPECT_TRUE(user.messages().empty());
    EXPECT_EQ(LEDGERQUILL.USED, 0);
}

TEST_F(TabAndUngradedTest, CancelShowsNoPreviewAndLeavesNoPages) {
    for (const char* letter : {"h", "n"}) {
        SCOPED_TRACE(letter);
        start(numbered(200));
        chooseFromReports(letter);
        // One tick prints at most 25 of the 200 entries, so the progress window is still open to
        // be cancelled.
        user.then([&] { user.advance(10); });
        user.then([&] {
            ASSERT_TRUE(inProgress());
            user.click(ProgressFeq::PROGRESS_CANCEL);
        });
        user.then([&] {
            EXPECT_FALSE(inPreview());
            EXPECT_TRUE(tmpEmpty()) << "the page folder is gone";
            EXPECT_EQ(GLOBALRESPONSE, RequestCancelled);
            EXPECT_EQ(rows().size(), 200u);
        });
        run();
        EXPECT_TRUE(user.messages().empty());
        EXPECT_EQ(LEDGERQUILL.USED, 0);
        restart();
    }
}

TEST_F(TabAndUngradedTest, NothingToPrintShowsNoPreviewAndNoMessageAsEveryReport) {
    // The last case has a live entry, but its grade leaves the ungraded listing with nothing to
    // print.
    const struct {
        const char* letter;
        std::vector<Entry> entries;
    } cases[] = {
        {"h", {}},
        {"n", {}},
        {"n", {{"Adams", "Jo", "Holes", "Fiction", "Sachar", "", "", 0, "A", "80000"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.letter) + " over " + std::to_string(c.entries.size()));
        start(c.entries);
        chooseFromReports(c.letter);
        // No clock tick is played before this step, so the report must have ended by itself
        // without one.
        user.then([&] {
            EXPECT_FALSE(inPreview());
            EXPECT_FALSE(inProgress());
            EXPECT_EQ(GLOBALRESPONSE, RequestCancelled);
        });
        run();
        EXPECT_TRUE(user.messages().empty());
        EXPECT_TRUE(tmpEmpty());
        restart();
    }
}

}  // namespace
