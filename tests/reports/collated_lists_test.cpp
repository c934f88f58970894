// The lists of a class file of the second version stand as its keys do, in the order people of
// the desktop's language look for names, and so in the order Print by Student prints them; the
// letter bar files names by their letters in that language, and Print One Student takes the
// student's names as equal when the collation does. A class file of the first version keeps the
// order of its character codes, whatever the language.
//
// The desktop's collation is made once in a program's life, so each language is tried in a
// program of its own: the test runs this test program again with the locale set, and the cases
// there (disabled here) check the language the collation says it has.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "platform/runtime/collation.h"
#include "platform/testing/pages.h"
#include "tests/reports/report_fixture.h"

namespace {

using Names = std::vector<std::string>;

struct Typed {
    const char* last;
    const char* first;
    const char* title;
};

// Typed in this order, which is none of the orders listed.
const std::vector<Typed> kClass = {
    {"Zander", "Oskar", "Holes"},
    {"\u00D6berg", "Anna", "Matilda"},
    {"Olsen", "Per", "Wonder"},
    {"\u00C7elik", "Elif", "Frindle"},
    {"\u00C5ngstr\u00F6m", "Eva", "Hatchet"},
    {"\u0160imek", "Jan", "Coraline"},
    {"Adams", "Zoe", "Inkheart"},
};

struct Listing {
    const char* language;  // whose rules the collation follows, as it names them
    int version;           // of the class file
    Names order;           // last names, top to bottom
    // The entry shown after a click on the letter B and on the letter O.
    const char* atB;
    const char* atO;
    std::int32_t letterOfOberg;  // the letter the bar marks with Öberg shown
};

const Names kCodeOrder = {"Adams",      "Olsen",     "Zander", "\u0160imek", "\u00C5ngstr\u00F6m",
                          "\u00C7elik", "\u00D6berg"};

const Listing kListings[] = {
    // Swedish: Å, Ä and Ö are letters of their own after Z; Ç and Š are C and S.
    {"sv",
     2,
     {"Adams", "\u00C7elik", "Olsen", "\u0160imek", "Zander", "\u00C5ngstr\u00F6m", "\u00D6berg"},
     "\u00C7elik",
     "Olsen",
     27},
    // German, which orders by the rules of no language ("root"): Ö is an O, Å an A.
    {"root",
     2,
     {"Adams", "\u00C5ngstr\u00F6m", "\u00C7elik", "\u00D6berg", "Olsen", "\u0160imek", "Zander"},
     "\u00C7elik",
     "\u00D6berg",
     'O' - 64},
    // The first version lists by Windows-1252 code in every language: Š (0x8A) after Z, then
    // Å, Ç, Ö; the letter bar files them past Z.
    {"sv", 1, kCodeOrder, "Olsen", "Olsen", 0xD6 - 64},
    {"root", 1, kCodeOrder, "Olsen", "Olsen", 0xD6 - 64},
};

class CollatedListsTest : public testing_support::ReportFixture {
protected:
    void typeEntries(const std::vector<Typed>& entries) {
        for (const Typed& e : entries) {
            user.then([this] { user.click(rt::buttonOf(MainFeq::BOOKNEW)); });
            user.then([this, e] {
                user.type(MainFeq::LDQ_LASTNAME, e.last);
                user.type(MainFeq::LDQ_FIRSTNAME, e.first);
                user.type(MainFeq::LDQ_TITLE, e.title);
            });
            user.then([this] { user.click(rt::buttonOf(MainFeq::BOOKSAVE)); });
        }
    }
    // The list's rows by their last names ("Öberg, Anna (Matilda)" is Öberg's).
    Names listedNames() const {
        Names out;
        for (const std::string& row : rows()) out.push_back(row.substr(0, row.find(',')));
        return out;
    }
    // The titles the pages show, top to bottom and page after page.
    static Names printedTitles(const std::vector<rt::PageFile>& pages) {
        std::set<std::string> wanted;
        for (const Typed& e : kClass) wanted.insert(e.title);
        std::vector<std::tuple<std::size_t, int, std::string>> found;
        for (std::size_t i = 0; i < pages.size(); ++i)
            for (const rt::PageItem* t : pages[i].texts())
                if (wanted.count(t->text)) found.emplace_back(i, t->box.y, t->text);
        std::sort(found.begin(), found.end());
        Names out;
        for (const auto& f : found) out.push_back(std::get<2>(f));
        return out;
    }
    static Names titlesOf(const Names& lastNames) {
        std::map<std::string, std::string> title;
        for (const Typed& e : kClass) title[e.last] = e.title;
        Names out;
        for (const std::string& last : lastNames) out.push_back(title[last]);
        return out;
    }
    // The row of the list whose last name is `last`, from 1; 0 if none.
    int rowOf(const std::string& last) const {
        const Names shown = listedNames();
        const auto at = std::find(shown.begin(), shown.end(), last);
        return at == shown.end() ? 0 : static_cast<int>(at - shown.begin()) + 1;
    }
};

TEST_F(CollatedListsTest, DISABLED_ListsAsTheKeysOfTheFileStand) {
    const std::string language = rt::Collation::desktop().locale();
    int tried = 0;
    for (const Listing& l : kListings) {
        if (language != l.language) continue;
        ++tried;
        SCOPED_TRACE(std::string(l.language) + ", version " + std::to_string(l.version));
        if (tried > 1) restart();
        makeFile({}, path, l.version);
        remember(path);
        typeEntries(kClass);
        // Each entry was put in its place as it was saved.
        user.then([&] { EXPECT_EQ(listedNames(), l.order) << "as typed"; });
        // The reports list by the file's keys: the same order, row for row.
        printAndLook(reportItem("Print by Student"), [&](const std::vector<rt::PageFile>& pages) {
            EXPECT_EQ(printedTitles(pages), titlesOf(l.order));
        });
        // The list read again after the report.
        user.then([&] { EXPECT_EQ(listedNames(), l.order) << "after the report"; });
        user.then([&] { pickLetter('B'); });
        user.then([&] { EXPECT_EQ(LDQ.LASTNAME.str(), l.atB); });
        user.then([&] { pickLetter('O'); });
        user.then([&] { EXPECT_EQ(LDQ.LASTNAME.str(), l.atO); });
        user.then([&] { user.pickRow(MainFeq::BOOKLIST, rowOf("\u00D6berg")); });
        user.then([&] {
            EXPECT_EQ(LDQ.LASTNAME.str(), "\u00D6berg");
            EXPECT_EQ(LETTER, l.letterOfOberg);
        });
        run();
        // At the next start the file is read in bulk and sorted once.
        restart();
        user.then([&] {
            EXPECT_EQ(listedNames(), l.order) << "at the next start";
            EXPECT_EQ(LEDGERQUILL.version(), l.version);
        });
        run();
    }
    EXPECT_EQ(tried, 2) << "no listing for the collation of " << language;
}

// Print One Student takes the student of the entry shown by names equal as the file's keys
// compare them. A name holding a soft hyphen (pasted from a word processor), "OBER-MEIER" in
// upper case, is one student with "Obermeier" to the collation, which ignores case and the soft
// hyphen, and so to the second version's key that the listing follows; to the first version's
// upper-cased codes it is another. "Obermaier" is another to both.
TEST_F(CollatedListsTest, DISABLED_OneStudentIsTheStudentTheKeysSee) {
    const struct {
        int version;
        Names printed;
    } cases[] = {{2, {"Holes", "Matilda"}}, {1, {"Holes"}}};
    bool first = true;
    for (const auto& c : cases) {
        SCOPED_TRACE("version " + std::to_string(c.version));
        if (!first) restart();
        first = false;
        makeFile({{"Obermeier", "Anna", "Holes"},
                  {"Obermaier", "Anna", "Wonder"},
                  {"OBER\u00ADMEIER", "ANNA", "Matilda"},
                  {"Olsen", "Anna", "Frindle"}},
                 path, c.version);
        remember(path);
        user.then([&] { user.pickRow(MainFeq::BOOKLIST, rowOf("Obermeier")); });
        printAndLook(reportItem("Print One Student"), [&](const std::vector<rt::PageFile>& pages) {
            Names titles;
            for (const rt::PageFile& page : pages)
                for (const rt::PageItem* t : page.texts())
                    if (t->points == 10 && t->italic) titles.push_back(t->text);
            EXPECT_EQ(titles, c.printed);
        });
        run();
    }
}

// Runs this test program's disabled cases above with the locale `locale`; true when they passed.
bool passesIn(const std::string& locale) {
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string command = "LC_ALL=" + locale + " '" + self +
                                "' --gtest_also_run_disabled_tests"
                                " --gtest_filter='CollatedListsTest.DISABLED_*'";
    const int status = std::system(command.c_str());
    return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(CollatedLists, InSwedishAndInGerman) {
    for (const char* locale : {"sv_SE.UTF-8", "de_DE.UTF-8"})
        EXPECT_TRUE(passesIn(locale)) << locale;
}

}  // namespace
