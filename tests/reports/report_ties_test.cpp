// The entries of one key value on a listing: by student, last name then first name, then by date.
// Two students of one last name, typed in the wrong order, are not split on the pages.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "platform/runtime/calendar.h"
#include "platform/runtime/charset.h"
#include "platform/testing/pages.h"
#include "tests/reports/report_fixture.h"

namespace {

using Titles = std::vector<std::string>;

class ReportTiesTest : public testing_support::ReportFixture {
protected:
    struct Typed {
        const char* last;  // UTF-8, as typed
        const char* first;
        const char* title;
        const char* chapter;
        const char* date;  // m/d/yy, or "" for none
    };
    // Types each entry into a new entry of the main window and saves it.
    void typeEntries(const std::vector<Typed>& entries) {
        for (const Typed& e : entries) {
            user.then([this] { user.click(rt::buttonOf(MainFeq::BOOKNEW)); });
            user.then([this, e] {
                user.type(MainFeq::LDQ_LASTNAME, e.last);
                user.type(MainFeq::LDQ_FIRSTNAME, e.first);
                user.type(MainFeq::LDQ_TITLE, e.title);
                user.type(MainFeq::LDQ_CHAPTER, e.chapter);
                if (*e.date) user.type(MainFeq::LDQ_DATE, e.date);
            });
            user.then([this] { user.click(rt::buttonOf(MainFeq::BOOKSAVE)); });
        }
    }
    // The titles among `titles` that the pages show, top to bottom and page after page.
    static Titles shownTitles(const std::vector<rt::PageFile>& pages, const Titles& titles) {
        const std::set<std::string> wanted(titles.begin(), titles.end());
        std::vector<std::tuple<std::size_t, int, std::string>> found;
        for (std::size_t i = 0; i < pages.size(); ++i)
            for (const rt::PageItem* t : pages[i].texts())
                if (wanted.count(t->text)) found.emplace_back(i, t->box.y, t->text);
        std::sort(found.begin(), found.end());
        Titles out;
        for (const auto& f : found) out.push_back(std::get<2>(f));
        return out;
    }
};

TEST_F(ReportTiesTest, OneLastNameIsNotSplitByStudentNorWithinAChapter) {
    start({});
    typeEntries({
        {"Garc\u00EDa", "Mar\u00EDa", "Matilda", "Unit 1", "3/1/26"},
        {"Garc\u00EDa", "Jos\u00E9", "Holes", "Unit 1", "3/9/26"},
        {"Adams", "Zoe", "Frindle", "Unit 2", "3/3/26"},
        {"Garc\u00EDa", "Mar\u00EDa", "Coraline", "Unit 2", "3/5/26"},
        {"Garc\u00EDa", "Jos\u00E9", "Hatchet", "Unit 1", ""},
        {"garc\u00EDa", "jos\u00E9", "Wonder", "Unit 1", "3/2/26"},
    });
    const Titles titles = {"Matilda", "Holes", "Frindle", "Coraline", "Hatchet", "Wonder"};
    const struct {
        const char* report;
        Titles order;
    } listings[] = {
        // José's books by date, the undated last, then María's; "garcía, josé" is the same
        // student, as the last name's key ignores case.
        {"Print by Student", {"Frindle", "Wonder", "Holes", "Hatchet", "Matilda", "Coraline"}},
        {"Print by Chapter", {"Wonder", "Holes", "Hatchet", "Matilda", "Frindle", "Coraline"}},
    };
    for (const auto& l : listings)
        printAndLook(reportItem(l.report), [&l, &titles](const std::vector<rt::PageFile>& pages) {
            SCOPED_TRACE(l.report);
            EXPECT_EQ(pages.size(), 2u);
            EXPECT_EQ(shownTitles(pages, titles), l.order);
        });
    run();

    // What was typed is what the file holds.
    std::vector<std::string> stored;
    for (const LDQRecord& r : records())
        if (r.DELETED == 0 && !r.TITLE.blank())
            stored.push_back(r.LASTNAME.str() + ", " + r.FIRSTNAME.str() + ", " + r.TITLE.str() +
                             ", " + r.CHAPTER.str() + ", " + r.DATE.str());
    const auto day = [](int d) { return std::to_string(rt::dayNumber(2026, 3, d)); };
    EXPECT_EQ(stored, (std::vector<std::string>{
                          "Garc\u00EDa, Mar\u00EDa, Matilda, Unit 1, " + day(1),
                          "Garc\u00EDa, Jos\u00E9, Holes, Unit 1, " + day(9),
                          "Adams, Zoe, Frindle, Unit 2, " + day(3),
                          "Garc\u00EDa, Mar\u00EDa, Coraline, Unit 2, " + day(5),
                          "Garc\u00EDa, Jos\u00E9, Hatchet, Unit 1, ",
                          "garc\u00EDa, jos\u00E9, Wonder, Unit 1, " + day(2),
                      }));
}

}  // namespace
