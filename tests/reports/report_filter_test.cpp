// The listings' own filter: records a save or a delete has flagged stay in the file while the
// teacher works (the undo history leads back to them), and a listing printed then passes over
// them itself; nothing has purged them yet.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/testing/pages.h"
#include "tests/reports/report_fixture.h"

namespace {

using testing_support::textsOf;

class ReportFilterTest : public testing_support::ReportFixture {};

TEST_F(ReportFilterTest, FlaggedVersionsStillInTheFileNeverPrintInAnyListing) {
    start({{"Adams", "Jo", "Holes", "Fiction", "Sachar", "", "", 0, "B", "80000"},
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
        printAndLook(reportItem(name), [name](const std::vector<rt::PageFile>& pages) {
            SCOPED_TRACE(name);
            ASSERT_EQ(pages.size(), 1u);
            const rt::PageFile& p = pages[0];
            const bool all = name != "Print One Student";
            for (const char* shown : {"Holes Again", "Adams"})
                EXPECT_NE(rt::findText(p, shown), nullptr)
                    << shown << " in " << testing::PrintToString(textsOf(p));
            for (const char* other : {"Matilda", "Clark"})
                EXPECT_EQ(rt::findText(p, other) != nullptr, all)
                    << other << " in " << testing::PrintToString(textsOf(p));
            for (const char* never : {"Holes", "Wonder", "Baker", "Palacio"})
                EXPECT_EQ(rt::findText(p, never), nullptr)
                    << never << " in " << testing::PrintToString(textsOf(p));
        });
    }
    run();
}

}  // namespace
