// Print One Student: the books of the student whose entry is shown, each with its whole report
// and all of its comments, over as many pages as they take; other students, and a student of
// the same last name only, are left out. With no student shown there is nothing to print.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/testing/pages.h"
#include "tests/reports/report_fixture.h"
#include "tests/support/shell.h"

namespace {

using testing_support::Entry;
using testing_support::output;
using testing_support::quoted;
using testing_support::textsOf;

// The words of `text`, split at blanks and line breaks.
std::vector<std::string> wordsOf(const std::string& text) {
    std::vector<std::string> out;
    std::string word;
    for (const char ch : text + " ") {
        if (ch == ' ' || ch == '\r' || ch == '\n') {
            if (!word.empty()) out.push_back(word);
            word.clear();
        } else {
            word += ch;
        }
    }
    return out;
}

class OneStudentTest : public testing_support::ReportFixture {
protected:
    // The books' titles on the pages, in the order they are printed (the 10-point italic).
    static std::vector<std::string> titlesOf(const std::vector<rt::PageFile>& pages) {
        std::vector<std::string> out;
        for (const rt::PageFile& page : pages)
            for (const rt::PageItem* t : page.texts())
                if (t->points == 10 && t->italic) out.push_back(t->text);
        return out;
    }

    // The report texts and comments of the pages, as the teacher reads them: the lines of the
    // small italic print, page after page, top to bottom.
    static std::vector<std::string> textWords(const std::vector<rt::PageFile>& pages) {
        std::vector<std::string> out;
        for (const rt::PageFile& page : pages)
            for (const rt::PageItem* t : page.texts())
                if (t->italic && t->points == 8)
                    for (const std::string& w : wordsOf(t->text)) out.push_back(w);
        return out;
    }
};

// Seventy lines of report: more than one page holds.
std::string longReport() {
    std::string out;
    for (int i = 1; i <= 70; ++i) {
        char line[48];
        std::snprintf(line, sizeof line, "%sStanley digs hole %02d.", i > 1 ? "\r\n" : "", i);
        out += line;
    }
    return out;
}

// One paragraph that wraps over many lines.
std::string longParagraph(const char* word, int count) {
    std::string out;
    for (int i = 1; i <= count; ++i)
        out += (i > 1 ? " " : "") + std::string(word) + std::to_string(i);
    return out;
}

TEST_F(OneStudentTest, TheShownStudentsBooksWithWholeReportsAndCommentsAndNoOneElse) {
    const std::string holes = longReport();
    const std::string holesComments = "Careful reading.\r\nSee me about the ending.\r\nWell done.";
    const std::string matilda = longParagraph("matilda", 150);
    // Typed into the entry shown just before printing, and not saved: the report keeps it first.
    const std::string wonder = longParagraph("wonder", 40);
    start(
        {{"Adams", "Jo", "Holes", "Fiction", "Sachar", holes, holesComments, 0, "B", "80000"},
         {"Adams", "Jolene", "Frindle", "Fiction", "Clements", "Jolene's report.", "", 0, "A",
          "80005"},
         {"Adams", "Jo", "Matilda", "Fiction", "Dahl", matilda, "Lively.", 0, "A-", "80010"},
         {"Adamson", "Jo", "Coraline", "Fiction", "Gaiman", "Adamson's report.", "", 0, "C",
          "80012"},
         // The file's keys take names in upper case as the same.
         {"ADAMS", "JO", "Wonder", "Fiction", "Palacio", "Old report.", "Good.", 0, "B+", "80020"},
         {"Baker", "Al", "Holes", "Fiction", "Sachar", "Baker's report.", "", 0, "C", "80030"}});
    const std::string pdf = files_.file("adams.pdf");
    std::vector<rt::PageFile> pages;
    user.then([&] {
        int shown = 0;
        for (std::size_t i = 0; i < rows().size(); ++i)
            if (rows()[i].find("ADAMS, JO (Wonder)") == 0) shown = static_cast<int>(i) + 1;
        ASSERT_NE(shown, 0) << testing::PrintToString(rows());
        user.pickRow(MainFeq::BOOKLIST, shown);
    });
    user.then([&] { user.replace(MainFeq::LDQ_REPORT, wonder); });
    user.then([&] { user.keys("Alt+R"); });
    user.then([&] { user.keys("O"); });
    tickUntilDone([&] {
        ASSERT_TRUE(inPreview()) << testing::PrintToString(user.messages().size());
        pages = shownPages();
        user.chooseFile(pdf);
        user.answer(rt::Button::Ok);
        user.click(PreviewFeq::SAVEPDF);
    });
    user.then([&] { user.click(PreviewFeq::EXIT); });
    run();

    // The typed report was kept before the report read the file.
    bool kept = false;
    for (const LDQRecord& r : records())
        if (r.DELETED == 0 && r.TITLE.str() == "Wonder") kept = r.REPORT.clipped() == wonder;
    EXPECT_TRUE(kept) << "the report typed into the entry is in the file";

    // Holes's seventy lines go on over the second page; the other two books follow.
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_NE(rt::findText(pages[0], "Stanley digs hole 01."), nullptr);
    EXPECT_NE(rt::findText(pages[1], "Stanley digs hole 70."), nullptr);
    std::vector<std::string> expected;
    for (const std::string& text :
         {holes, holesComments, matilda, std::string("Lively."), wonder, std::string("Good.")})
        for (const std::string& w : wordsOf(text)) expected.push_back(w);
    EXPECT_EQ(textWords(pages), expected) << "every word of the reports and comments, in order";
    std::vector<std::string> titles;
    for (std::size_t p = 0; p < pages.size(); ++p) {
        SCOPED_TRACE("page " + std::to_string(p + 1));
        const rt::PageFile& page = pages[p];
        EXPECT_NE(rt::findText(page, "- One Student"), nullptr);
        EXPECT_NE(rt::findText(page, "ADAMS, JO"), nullptr) << "the name shown heads the page";
        char footer[24];
        std::snprintf(footer, sizeof footer, "Page %4d", static_cast<int>(p) + 1);
        EXPECT_NE(rt::findText(page, footer), nullptr) << footer;
        for (const char* other : {"Jolene", "Frindle", "Adamson", "Coraline", "Baker",
                                  "Jolene's report.", "Old report."})
            EXPECT_EQ(rt::findText(page, other), nullptr)
                << other << " in " << testing::PrintToString(textsOf(page));
        for (const rt::PageItem* t : page.texts())
            if (t->points == 10 && t->italic) titles.push_back(t->text);
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"Holes", "Matilda", "Wonder"})) << "by date";

    // The PDF file says the same, in the same order.
    const std::string text = output("pdftotext " + quoted(pdf) + " - 2>&1");
    std::size_t at = 0;
    for (const char* said :
         {"- One Student", "ADAMS, JO", "Stanley digs hole 01", "Stanley digs hole 70",
          "See me about the ending.", "Matilda", "matilda150", "Lively.", "Wonder",
          "wonder1 wonder2", "wonder40", "Good."}) {
        const std::size_t found = text.find(said, at);
        EXPECT_NE(found, std::string::npos) << said << " after " << at << " in:\n" << text;
        if (found != std::string::npos) at = found;
    }
    for (const char* other : {"Jolene", "Adamson", "Baker", "Old report"})
        EXPECT_EQ(text.find(other), std::string::npos) << other;
}

// With no student's entry shown there is nothing to print: the teacher is told, nothing is
// laid on a page and the file is as it was.
// The student's books come by their dates, whatever the order they were entered in; a book
// without a date comes last.
TEST_F(OneStudentTest, TheBooksComeByDateNotByTheOrderTheyWereEntered) {
    start({{"Ruiz", "Ana", "Wonder", "Fiction", "Palacio", "Third.", "", 0, "B", "80020"},
           {"Ruiz", "Ana", "Undated", "Fiction", "Nobody", "Last.", "", 0, "C", ""},
           {"Ruiz", "Ana", "Holes", "Fiction", "Sachar", "First.", "", 0, "A", "80000"},
           {"Ruiz", "Ana", "Matilda", "Fiction", "Dahl", "Second.", "", 0, "A-", "80010"}});
    user.then([&] { user.pickRow(MainFeq::BOOKLIST, 1); });
    std::vector<std::string> titles;
    printAndLook(reportItem("Print One Student"),
                 [&](const std::vector<rt::PageFile>& pages) { titles = titlesOf(pages); });
    run();
    EXPECT_EQ(titles, (std::vector<std::string>{"Holes", "Matilda", "Wonder", "Undated"}));
}

// A name typed into the entry shown and not kept (No to saving it, as the find tab asks) is not
// the student printed: the report prints the student of the entry as the class file holds it.
TEST_F(OneStudentTest, ANameTypedAndNotKeptIsNotTheStudentPrinted) {
    start(
        {{"Adams", "Jo", "Holes", "Fiction", "Sachar", "Adams's report.", "", 0, "B", "80000"},
         {"Baker", "Al", "Wonder", "Fiction", "Palacio", "Baker's report.", "", 0, "C", "80010"}});
    user.then([&] { user.click(rt::buttonOf(MainFeq::BOOKFIND)); });
    user.then([&] {
        user.replace(DialogFeq::FINDSTRING, "Holes");
        user.click(DialogFeq::OK);
    });
    user.then([&] { user.pickRow(MainFeq::BOOKLIST, 1); });
    user.then([&] {
        user.replace(MainFeq::LDQ_LASTNAME, "Baker");
        user.replace(MainFeq::LDQ_FIRSTNAME, "Al");
        user.answer(rt::Button::No);
    });
    std::vector<std::string> titles;
    printAndLook(reportItem("Print One Student"),
                 [&](const std::vector<rt::PageFile>& pages) { titles = titlesOf(pages); });
    run();
    ASSERT_EQ(user.messages().size(), 1u) << "asked whether to save the name typed";
    EXPECT_EQ(user.messages()[0].text,
              "The changes to this entry have not been saved.\nSave them now?");
    EXPECT_EQ(titles, (std::vector<std::string>{"Holes"}));
}

TEST_F(OneStudentTest, WithNoStudentShownItSaysSoAndPrintsNothing) {
    struct Case {
        const char* what;
        std::vector<Entry> entries;
        const char* before;  // keys pressed first; "" none
    };
    const Case cases[] = {
        {"an empty class", {}, ""},
        {"a new entry without a name yet",
         {{"Adams", "Jo", "Holes", "Fiction", "Sachar", "Digging.", "", 0, "B", "80000"}},
         "Ctrl+N"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (&c != cases) restart();
        start(c.entries);
        const std::size_t said = user.messages().size();
        const std::vector<std::string> before = liveNames();
        bool previewed = false;
        if (*c.before != '\0') user.then([&] { user.keys(c.before); });
        user.then([&] {
            user.answer(rt::Button::Ok);
            user.keys("Alt+R");
        });
        user.then([&] { user.keys("O"); });
        tickUntilDone([&] {
            previewed = inPreview();
            if (previewed) user.click(PreviewFeq::EXIT);
        });
        run();
        EXPECT_FALSE(previewed);
        ASSERT_EQ(user.messages().size(), said + 1);
        EXPECT_EQ(user.messages()[said].caption, "Print One Student");
        EXPECT_EQ(user.messages()[said].text,
                  "Choose a student's entry first: Print One Student prints the books of the "
                  "student shown.");
        EXPECT_TRUE(tmpEmpty()) << "no page was laid";
        EXPECT_EQ(liveNames(), before);
        EXPECT_EQ(LEDGERQUILL.USED, 0);
    }
}

}  // namespace
