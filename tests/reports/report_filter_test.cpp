// The listings' own filter: records a save or a delete has flagged stay in the file while the
// teacher works (the undo history leads back to them), and a listing printed then passes over
// them itself; nothing has purged them yet.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "platform/testing/pages.h"
#include "tests/reports/report_fixture.h"

namespace {

using testing_support::textsOf;

class ReportFilterTest : public testing_support::ReportFixture {};

TEST_F(ReportFilterTest, FlaggedVersionsStillInTheFileNeverPrintInAnyListing) {
    // Adams is not graded yet: Print by Grade leaves the entry out, Print Not Yet Graded lists it
    // alone.
    start({{"Adams", "Jo", "Holes", "Fiction", "Sachar", "", "", 0, "", "80000"},
           {"Baker", "Al", "Wonder", "Fiction", "Palacio", "", "", 0, "A", "80010"},
           {"Clark", "Cy", "Matilda", "Fiction", "Dahl", "", "", 0, "C", "80020"}});
    // Adams's title is edited and saved (the old version is flagged), Baker is deleted.
    user.then([&] { user.pickRow(MainFeq::BOOKLIST, 1); });
    user.then([&] { user.replace(MainFeq::LDQ_TITLE, "Holes Again"); });
    user.then([&] { user.click(rt::buttonOf(MainFeq::BOOKSAVE)); });
    user.then([&] { user.pickRow(MainFeq::BOOKLIST, 2); });
    user.then([&] {
        ASSERT_EQ(user.fieldText(MainFeq::LDQ_LASTNAME), "Baker");
        user.click(rt::buttonOf(MainFeq::BOOKDELETE));
    });
    user.then([&] {
        const auto stored = records();
        const auto flagged = std::count_if(stored.begin(), stored.end(),
                                           [](const LDQRecord& r) { return r.DELETED != 0; });
        ASSERT_EQ(flagged, 2) << "the flagged versions are still in the file for the listing";
    });
    // Adams is shown: Print One Student lists Adams's entry alone.
    user.then([&] { user.pickRow(MainFeq::BOOKLIST, 1); });
    for (const ReportRow& listing : reportRows()) {
        const std::string name = listing.name;
        std::vector<std::string_view> shown = {"Holes Again", "Matilda", "Adams", "Clark"};
        if (name == "Print by Grade") shown = {"Matilda", "Clark"};
        if (name == "Print Not Yet Graded" || name == "Print One Student")
            shown = {"Holes Again", "Adams"};
        printAndLook(reportItem(name), [name, shown](const std::vector<rt::PageFile>& pages) {
            SCOPED_TRACE(name);
            ASSERT_EQ(pages.size(), 1u);
            const rt::PageFile& p = pages[0];
            for (const char* live : {"Holes Again", "Matilda", "Adams", "Clark"}) {
                const bool listed =
                    std::find(shown.begin(), shown.end(), std::string_view(live)) != shown.end();
                EXPECT_EQ(rt::findText(p, live) != nullptr, listed)
                    << live << " in " << testing::PrintToString(textsOf(p));
            }
            for (const char* never : {"Holes", "Wonder", "Baker", "Palacio"})
                EXPECT_EQ(rt::findText(p, never), nullptr)
                    << never << " in " << testing::PrintToString(textsOf(p));
        });
    }
    run();
}

}  // namespace
