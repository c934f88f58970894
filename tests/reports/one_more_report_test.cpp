// A build whose reports' table has one row more than the program's: that row alone gives the
// Reports menu its item, its hint and key, and the listing its title, order and entries.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testing/pages.h"
#include "tests/reports/report_fixture.h"

namespace {

using testing_support::textsOf;

class OneMoreReportTest : public testing_support::ReportFixture {
protected:
    // The last names a page lists, top to bottom.
    static std::vector<std::string> namesOn(const rt::PageFile& page) {
        std::vector<std::pair<int, std::string>> names;
        for (const rt::PageItem* t : page.texts())
            if (t->box.x == 1094 && (t->box.y - 2260) % 1396 == 104)
                names.push_back({t->box.y, t->text});
        std::sort(names.begin(), names.end());
        std::vector<std::string> out;
        for (const auto& n : names) out.push_back(n.second);
        return out;
    }
};

TEST_F(OneMoreReportTest, TheRowIsAnItemOfTheReportsMenuThatPrintsItsListing) {
    // Added in another order than their names', Clark and Baker graded, Adams not yet.
    start({{"Adams", "Jo", "Holes", "Fiction", "Sachar", "", "", 0, "", "80000", 80000, 100},
           {"Clark", "Cy", "Matilda", "Fiction", "Dahl", "", "", 0, "B", "80020", 80000, 200},
           {"Baker", "Al", "Wonder", "Fiction", "Palacio", "", "", 0, "A", "80010", 80001, 50}});
    const MainFeq item = reportItem("Print Graded by Entry");
    const auto lookAtListing = [this](const char* how) {
        return [this, how] {
            if (!inPreview()) {
                ADD_FAILURE() << how << ": no preview opened";
                return;
            }
            const std::vector<rt::PageFile> pages = shownPages();
            ASSERT_EQ(pages.size(), 1u) << how;
            EXPECT_NE(rt::findText(pages[0], "- Graded, by Entry"), nullptr)
                << how << ": " << testing::PrintToString(textsOf(pages[0]));
            EXPECT_EQ(namesOn(pages[0]), (std::vector<std::string>{"Clark", "Baker"})) << how;
            user.click(PreviewFeq::EXIT);
        };
    };
    user.then([&] {
        const rt::AnyControl shown = item;
        EXPECT_EQ(rt::currentWindow()->text(shown.feq), "Print Graded by &Entry");
        EXPECT_EQ(rt::currentWindow()->tip(shown.feq), "Only the graded entries, oldest first");
        EXPECT_EQ(reportItem(reportRows()[reportRows().size() - 2].name) + 1, item)
            << "after the program's own";
        user.answer(rt::Button::Ok);
        user.keys("Ctrl+P");
    });
    user.then([&] {
        ASSERT_EQ(user.messages().size(), 1u);
        const std::string& said = user.messages().front().text;
        EXPECT_NE(said.find(", Not Yet Graded or Graded by Entry. Ctrl+P"), std::string::npos)
            << said;
        user.keys("Alt+R");
    });
    user.then([&] { user.keys("E"); });
    tickUntilDone(lookAtListing("chosen from the menu"));
    user.then([&] { user.keys("Ctrl+G"); });
    tickUntilDone(lookAtListing("by its key"));
    user.then([&] { user.keys("Ctrl+P"); });
    tickUntilDone(lookAtListing("printed again"));
    run();
    EXPECT_EQ(LEDGERQUILL.USED, 0);
}

}  // namespace
