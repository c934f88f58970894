// Reports: bands on pages, page breaks, text boxes, the page folder, PDF files and printing.

#include "platform/runtime/report.h"

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QPrinterInfo>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include "platform/qt/internal/convert.h"
#include "platform/qt/internal/fonts.h"
#include "platform/runtime/error.h"
#include "platform/runtime/queue.h"
#include "platform/testing/pages.h"
#include "tests/report_engine/long_folder.h"
#include "tests/support/print_server.h"
#include "tests/support/scripted_test.h"
#include "tests/support/shell.h"

namespace {

namespace fs = std::filesystem;
using rt::reportControl;
using rt::ReportControlKind;

// The number the detail band is declared under; print() picks the band by it. kDetail + 1 serves
// as a number that no band has.
constexpr int kDetail = 100;
constexpr int kBandHeight = 1000;  // five fit the body of 5000

// The queue record behind the preview. The report adds one record for each finished page and puts
// the path of that page's file in the field given to preview(). The field holds 80 characters, so
// a page path may be no longer than that.
struct PreviewRow {
    rt::Text<80> PRINTPREVIEWIMAGE;
};

using testing_support::onPath;
using testing_support::output;
using testing_support::quoted;

// The page count pdfinfo reads in a PDF file, -1 when it reads none.
int pdfPages(const std::string& path) {
    // Standard error is merged in, so when pdfinfo fails its message lands in the string, "Pages:"
    // is not found and the result is -1.
    const std::string info = output("pdfinfo " + quoted(path) + " 2>&1");
    const auto at = info.find("Pages:");
    // The 6 skips "Pages:" itself; atoi then passes over the blanks before the number and stops at
    // the first character that is not a digit.
    return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + 6);
}

// The height of one printed text line in page units, for plain weight Arial. Line spacing is
// fractional and boxes are whole numbers, so it is rounded up; the expected positions below are
// multiples of this rounded value.
int lineHeight(int points, bool italic) {
    return static_cast<int>(
        std::ceil(QFontMetricsF(rt::qt::pageFont("Arial", points, false, italic)).lineSpacing()));
}

// Holds one report, the two variables its band prints and the queue its pages are listed in. A
// test opens the report, sets NAME and STORY, prints bands, calls endPage() to finish the last
// page, and then reads the page files back to check texts and positions. Lengths are thousandths
// of an inch: 8500 by 11000 is a Letter page. The helpers that use ASSERT leave only themselves
// when they fail; the test that called them goes on.
class ReportTest : public testing_support::ScriptedTest {
protected:
    // Bound to the band's field by declaration(). The value is taken when print() runs, so it has
    // to be set before each band.
    rt::Text<30> NAME;
    // Bound to the text box. The longest story here, word1 to word600 with a blank after each,
    // takes 4692 characters and fits.
    rt::Text<6000> STORY;
    rt::Queue<PreviewRow> queue;
    rt::Report report;
    // The box is exactly three lines high, which is what lets the tests say which lines show and
    // which are cut.
    int storyHeight = 3 * lineHeight(8, true);

    // Builds the layout most tests use. Header and footer stand at fixed places on the page, while
    // detail bands are stacked in the body from y 2000 to 7000. A control's position is relative
    // to its band, so the name field of the first band is at x 1000 + 94 = 1094 and y 2000 + 104 =
    // 2104. It returns a fresh value, so a test may change its copy before opening.
    rt::ReportDeclaration declaration() {
        rt::ReportDeclaration d;
        d.x = 1000, d.y = 2000, d.width = 6000, d.height = 5 * kBandHeight;
        d.pageWidth = 8500, d.pageHeight = 11000;
        d.header = {
            0,
            1000,
            1000,
            6000,
            800,
            {reportControl(ReportControlKind::Image, 1, "ROZEV.BMP").at(0, 0, 400, 400),
             reportControl(ReportControlKind::String, 2, "Class List")
                 .at(600, 0, 3000, 300)
                 .withFont({"", 16, true}),
             reportControl(ReportControlKind::Box, 3)
                 .at(0, 400, 6000, 300)
                 .colors(0x000000, 0xE1E1E1),
             reportControl(ReportControlKind::String, 4, "NAME").at(100, 450, 900, 167).trn()}};
        // The page number stands at 9700 + 31 = 9731. Its picture gives the number four places,
        // filled with blanks on the left.
        d.footer = {0,
                    1000,
                    9700,
                    6000,
                    198,
                    {reportControl(ReportControlKind::PageNumber, 5)
                         .at(5250, 31, 698, 135)
                         .pic("pPage <<<#p")
                         .withFont({"", 8})}};
        // The order of these controls matters: the growing tests reach the text box as
        // controls[2]. Its italic 8 point font matters too, since storyLines() recognises the
        // box's lines by it.
        d.details = {{kDetail,
                      0,
                      0,
                      6000,
                      kBandHeight,
                      {reportControl(ReportControlKind::Line, 6).at(94, 31, 5792, 0),
                       reportControl(ReportControlKind::Field, 7)
                           .at(94, 104, 2010, 188)
                           .pic("s20")
                           .use(rt::bind(NAME)),
                       reportControl(ReportControlKind::TextBox, 8)
                           .at(427, 400, 5063, storyHeight)
                           .use(rt::bind(STORY))
                           .withFont({"Arial", 8, false, true})}}};
        return d;
    }

    // Opens the report and ties it to the queue before anything is printed, so that the first page
    // is listed as well. A report that was open before has to be closed first, and the queue
    // emptied if its records are to be counted.
    void openReport() {
        ASSERT_TRUE(report.open(declaration())) << rt::error() << " " << rt::fileError();
        report.preview(queue, &PreviewRow::PRINTPREVIEWIMAGE);
    }

    // Prints bands named "Student 1" up to the given count; numbering starts again at 1 on each
    // call. STORY is left as the test set it.
    void printBands(int count) {
        for (int i = 1; i <= count; ++i) {
            NAME = "Student " + std::to_string(i);
            ASSERT_TRUE(report.print(kDetail)) << rt::error();
        }
    }

    // Reads the finished pages back in page order. The page still being filled is not among them,
    // so endPage() comes first.
    std::vector<rt::PageFile> pages() const {
        std::vector<rt::PageFile> out;
        for (const std::string& path : rt::pageFiles(report)) {
            rt::PageFile page;
            // A page that cannot be read fails the test but is still added, so that an index in
            // the result stays the page's index.
            EXPECT_TRUE(rt::readPageFile(path, page)) << rt::error();
            out.push_back(std::move(page));
        }
        return out;
    }

    // The texts of the text box control on a page, top to bottom.
    static std::vector<std::string> storyLines(const rt::PageFile& page) {
        std::vector<std::string> lines;
        // The footer is also 8 points but upright, so both the slant and the size are checked. A
        // blank line has no text item and therefore does not appear in the result.
        for (const rt::PageItem* t : page.texts())
            if (t->italic && t->points == 8) lines.push_back(t->text);
        return lines;
    }
};

// Prints different numbers of bands and follows one running student number over the pages, which
// shows that no band is lost, repeated or moved to the wrong page.
TEST_F(ReportTest, ABandThatDoesNotFitStartsANewPageAndNoPageIsLeftEmpty) {
    struct Case {
        int bands;
        int pages;
    };
    // Five bands fill a page, so the page count is the band count divided by five, rounded up: 5
    // bands give 1 page, 6 give 2, 11 give 3 and 60 give 12. The exact multiples are there to
    // catch an empty page at the end.
    for (const Case c : {Case{1, 1}, {5, 1}, {6, 2}, {10, 2}, {11, 3}, {60, 12}}) {
        SCOPED_TRACE(std::to_string(c.bands) + " bands");
        // Records of the previous case would otherwise be counted with this one's pages.
        queue.free();
        openReport();
        printBands(c.bands);
        ASSERT_TRUE(report.endPage());
        ASSERT_TRUE(report.endPage());  // nothing more to finish
        ASSERT_EQ(report.pages(), c.pages);
        ASSERT_EQ(queue.records(), static_cast<std::size_t>(c.pages));
        const std::vector<rt::PageFile> all = pages();
        int student = 1;
        for (int p = 0; p < c.pages; ++p) {
            SCOPED_TRACE("page " + std::to_string(p + 1));
            // Queue records are numbered from 1, the page list from 0.
            queue.get(static_cast<std::size_t>(p) + 1);
            EXPECT_EQ(queue.buffer().PRINTPREVIEWIMAGE.str(), rt::pageFiles(report)[p]);
            const rt::PageFile& page = all[p];
            EXPECT_EQ(page.width, 8500);
            EXPECT_EQ(page.height, 11000);
            ASSERT_NE(rt::findText(page, "Class List"), nullptr);
            EXPECT_EQ(rt::findText(page, "Class List")->box.y, 1000);
            char footer[16];
            std::snprintf(footer, sizeof footer, "Page %4d", p + 1);
            ASSERT_NE(rt::findText(page, footer), nullptr) << footer;
            EXPECT_EQ(rt::findText(page, footer)->box.y, 9731);
            // With 11 bands the pages hold min(5, 11) = 5, min(5, 6) = 5 and min(5, 1) = 1.
            const int onPage = std::min(5, c.bands - 5 * p);
            for (int b = 0; b < onPage; ++b, ++student) {
                const rt::PageItem* name = rt::findText(page, "Student " + std::to_string(student));
                ASSERT_NE(name, nullptr) << "student " << student;
                // The fifth band on a page, b = 4, has its name at 2000 + 4000 + 104 = 6104.
                EXPECT_EQ(name->box.y, 2000 + b * kBandHeight + 104);
                EXPECT_EQ(name->box.x, 1094);
            }
            // By now student is the first one of the next page, who must not show up on this one.
            EXPECT_EQ(rt::findText(page, "Student " + std::to_string(student)), nullptr);
        }
        // The counter ends one past the last student, so all bands have been found.
        EXPECT_EQ(student, c.bands + 1);
        report.close();
    }
}

// The number is right-aligned in four places: page 1 has four blanks after "Page" in all and page
// 12 has three. The text with a single blank must not be found, which shows that the padding is
// kept in the page file.
TEST_F(ReportTest, TheFooterShowsThePageNumberThroughItsPicture) {
    openReport();
    printBands(60);
    ASSERT_TRUE(report.endPage());
    const std::vector<rt::PageFile> all = pages();
    ASSERT_EQ(all.size(), 12u);
    EXPECT_NE(rt::findText(all[0], "Page    1"), nullptr);
    EXPECT_NE(rt::findText(all[11], "Page   12"), nullptr);
    EXPECT_EQ(rt::findText(all[11], "Page 12"), nullptr);
}

// Header and footer do not make a page by themselves: with no band printed, endPage() succeeds and
// leaves nothing behind. Asking for an unknown band fails with BadValue and does not start a page
// either.
TEST_F(ReportTest, NothingPrintedGivesNoPage) {
    openReport();
    EXPECT_TRUE(report.endPage());
    EXPECT_EQ(report.pages(), 0);
    EXPECT_EQ(queue.records(), 0u);
    EXPECT_FALSE(report.print(kDetail + 1));  // no such band
    EXPECT_EQ(rt::errorCode(), rt::BadValue);
    EXPECT_EQ(report.pages(), 0);
}

// Checks the wrapping of a box of fixed height: three lines are kept, each filled with as many
// words as fit, and the rest of the text is dropped without an error.
TEST_F(ReportTest, ALongTextShowsOnlyTheLinesThatFitItsBox) {
    openReport();
    std::string words;
    // Each word is followed by exactly one blank, which the comparison of the joined lines below
    // relies on.
    for (int i = 1; i <= 120; ++i) words += "word" + std::to_string(i) + " ";
    STORY = words;
    printBands(1);
    ASSERT_TRUE(report.endPage());
    const std::vector<std::string> lines = storyLines(pages()[0]);
    ASSERT_EQ(lines.size(), 3u);
    // The lines are the text's first words in order, each as wide as the box allows.
    const QFontMetricsF metrics(rt::qt::pageFont("Arial", 8, false, true));
    std::string shown;
    for (const std::string& line : lines) {
        EXPECT_LE(metrics.horizontalAdvance(rt::qt::toQString(line)), 5063.0) << line;
        shown += line + " ";
    }
    // Joining the lines with one blank has to give the beginning of the story again. A word that
    // was lost, repeated or split at a line end would break the match.
    EXPECT_EQ(words.substr(0, shown.size()), shown);
    // A line ends where the next word would no longer fit.
    const std::string nextWord = lines[1].substr(0, lines[1].find(' '));
    // Without this check, lines that break too early would pass as well, since they too are
    // narrower than the box.
    EXPECT_GT(metrics.horizontalAdvance(rt::qt::toQString(lines[0] + " " + nextWord)), 5063.0);
    const rt::PageFile page = pages()[0];
    for (const rt::PageItem* t : page.texts()) {
        if (!t->italic) continue;
        // The clip is the whole box in page coordinates: 1000 + 427 = 1427 across and 2000 + 400 =
        // 2400 down.
        EXPECT_EQ(t->clip, (rt::PageRect{1427, 2400, 5063, storyHeight}));
        EXPECT_LE(t->box.y + t->box.height, 2400 + storyHeight);
    }
}

TEST_F(ReportTest, ALineBreakInATextStartsANewLine) {
    openReport();
    STORY = "First line\r\nSecond line\r\n\r\nFourth line";
    printBands(1);
    ASSERT_TRUE(report.endPage());
    // Three lines fit: the blank third line takes its place, the fourth is cut.
    EXPECT_EQ(storyLines(pages()[0]), (std::vector<std::string>{"First line", "Second line"}));
    const rt::PageFile page = pages()[0];
    // The second line stands exactly one line height under the first, so the CR LF pair counted as
    // one break.
    EXPECT_EQ(rt::findText(page, "Second line")->box.y - rt::findText(page, "First line")->box.y,
              lineHeight(8, true));
}

// CR LF, a lone LF and a lone CR each end one line. Besides the texts, the test checks where the
// lines stand, because a blank line leaves no text item and shows only as a gap.
TEST_F(ReportTest, EachKindOfLineEndStartsOneNewLine) {
    struct Case {
        const char* what;
        const char* story;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"CR LF",
         "First line\r\nSecond line\r\nThird line",
         {"First line", "Second line", "Third line"}},
        {"a lone LF",
         "First line\nSecond line\nThird line",
         {"First line", "Second line", "Third line"}},
        {"a lone CR",
         "First line\rSecond line\rThird line",
         {"First line", "Second line", "Third line"}},
        {"mixed",
         "First line\rSecond line\r\nThird line",
         {"First line", "Second line", "Third line"}},
        // LF CR is two line ends, the blank line between takes its place.
        {"LF then CR", "First line\n\rSecond line", {"First line", "Second line"}},
        {"two lone CRs", "First line\r\rThird line", {"First line", "Third line"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The report is closed before it is opened again for the next case. On the first pass
        // nothing is open yet and the call has no effect on the test.
        report.close();
        queue.free();
        openReport();
        STORY = c.story;
        printBands(1);
        ASSERT_TRUE(report.endPage());
        const rt::PageFile page = pages()[0];
        EXPECT_EQ(storyLines(page), c.lines);
        // Each line stands on the line it was given: a blank line keeps its room.
        const std::vector<std::string> words = {"First line", "Second line", "Third line"};
        for (std::size_t i = 0; i < words.size(); ++i) {
            const rt::PageItem* line = rt::findText(page, words[i]);
            // Some cases leave out the second or third line; storyLines() has already been
            // compared with what the case expects.
            if (line == nullptr) continue;
            const std::string story = c.story;
            int breaks = 0;
            // Counts the line ends before the word. A CR followed by LF is skipped, because the LF
            // is counted next. For "First line\n\rSecond line" both characters count, so the
            // second line is expected at 2400 plus two line heights.
            for (std::size_t at = 0; at < story.find(words[i]); ++at)
                if (story[at] == '\n' || (story[at] == '\r' && story[at + 1] != '\n')) ++breaks;
            EXPECT_EQ(line->box.y, 2400 + breaks * lineHeight(8, true)) << words[i];
        }
    }
}

// A growing text box shows all of its text: the band grows with it, the control under the box
// moves down with its bottom, and a band taller than the body goes on over the next pages, each
// with its header and footer, cut between lines. Every line is printed once, in order, inside
// the body, and the band after it starts under it.
TEST_F(ReportTest, AGrowingTextBoxPrintsItsWholeTextOverAsManyPagesAsItTakes) {
    struct Case {
        const char* what;
        std::string story;
        std::vector<std::string> words;  // the story's words, in order
        int pages;
    };
    std::vector<Case> cases;
    {
        Case lines{"eighty short lines", {}, {}, 3};
        for (int i = 1; i <= 80; ++i) {
            char line[16];
            std::snprintf(line, sizeof line, "Line %03d", i);
            lines.story += std::string(line) + (i < 80 ? "\r\n" : "");
            // The line is stored as the two words the pages are split into later; line + 5 points
            // past "Line " to the three digits.
            lines.words.insert(lines.words.end(), {"Line", line + 5});
        }
        cases.push_back(lines);
        Case words{"one paragraph of 600 words", {}, {}, 2};
        for (int i = 1; i <= 600; ++i) {
            words.words.push_back("word" + std::to_string(i));
            words.story += words.words.back() + " ";
        }
        cases.push_back(words);
    }
    const int line = lineHeight(8, true);
    const int bodyTop = 2000, bodyBottom = 2000 + 5 * kBandHeight;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        report.close();
        queue.free();
        rt::ReportDeclaration d = declaration();
        // Only this copy of the declaration changes; the box still starts at three lines and grows
        // from there.
        d.details[0].controls[2].grows();
        // Placed 50 under the bottom of the ungrown box, to show that a control below the box
        // keeps its distance when the box grows.
        d.details[0].controls.push_back(
            reportControl(ReportControlKind::String, 9, "The end").at(427, 400 + storyHeight + 50));
        ASSERT_TRUE(report.open(d)) << rt::error();
        report.preview(queue, &PreviewRow::PRINTPREVIEWIMAGE);
        NAME = "Student 1";
        STORY = c.story;
        ASSERT_TRUE(report.print(kDetail)) << rt::error();
        NAME = "Student 2";
        // The second band's short text lets the test see where a band lands after one that has
        // been spread over pages.
        STORY = "Short";
        ASSERT_TRUE(report.print(kDetail)) << rt::error();
        ASSERT_TRUE(report.endPage());
        const std::vector<rt::PageFile> all = pages();
        ASSERT_EQ(static_cast<int>(all.size()), c.pages);
        ASSERT_EQ(queue.records(), all.size());

        std::vector<std::string> words;
        // Kept outside the page loop because the checks after it need the top of the very last
        // line.
        int previous = 0;  // the last story line's top, page after page
        for (std::size_t p = 0; p < all.size(); ++p) {
            SCOPED_TRACE("page " + std::to_string(p + 1));
            const rt::PageFile& page = all[p];
            ASSERT_NE(rt::findText(page, "Class List"), nullptr);
            char footer[24];
            std::snprintf(footer, sizeof footer, "Page %4d", static_cast<int>(p) + 1);
            ASSERT_NE(rt::findText(page, footer), nullptr) << footer;
            std::vector<const rt::PageItem*> story;
            // Leaves out the second band's text, which is in the same font as the story.
            for (const rt::PageItem* t : page.texts())
                if (t->italic && t->points == 8 && t->text != "Short") story.push_back(t);
            ASSERT_FALSE(story.empty());
            // Continued lines start at the top of the body; each stands under the one before.
            if (p > 0) {
                EXPECT_EQ(story.front()->box.y, bodyTop);
            }
            for (const rt::PageItem* t : story) {
                // The first line on a page has no line above it there; on later pages its place is
                // checked against the top of the body instead.
                if (t != story.front()) {
                    EXPECT_EQ(t->box.y, previous + line) << t->text;
                }
                previous = t->box.y;
                EXPECT_GE(t->box.y, bodyTop) << t->text;
                EXPECT_LE(t->box.y + t->box.height, bodyBottom) << t->text;
                // In a growing box each line is clipped to its own box, whereas the fixed box
                // clips its lines to the whole box.
                EXPECT_EQ(t->clip, t->box) << t->text;
                std::string::size_type at = 0;
                const std::string& text = t->text;
                // Splits the line at blanks. At the last word find() returns npos; the length is
                // then very large and substr() stops at the end of the text.
                while (at < text.size()) {
                    const auto end = text.find(' ', at);
                    words.push_back(text.substr(at, end - at));
                    at = end == std::string::npos ? text.size() : end + 1;
                }
            }
            // The band's own controls are laid once, on the page it starts on and ends on.
            EXPECT_EQ(rt::findText(page, "Student 1") != nullptr, p == 0);
            EXPECT_EQ(rt::findText(page, "The end") != nullptr, p + 1 == all.size());
            EXPECT_EQ(rt::findText(page, "Student 2") != nullptr, p + 1 == all.size());
        }
        // The words gathered over all the pages equal the story's words, so nothing was lost,
        // repeated or put out of order at a page break.
        EXPECT_EQ(words, c.words);
        // Under the last line: the moved control, then the next band.
        const rt::PageFile& last = all.back();
        const rt::PageItem* end = rt::findText(last, "The end");
        const rt::PageItem* next = rt::findText(last, "Student 2");
        ASSERT_NE(end, nullptr);
        ASSERT_NE(next, nullptr);
        // previous + line is the bottom of the grown box, and the control keeps its 50 below that.
        EXPECT_EQ(end->box.y, previous + line + 50);
        // The first band ends below its box by the space it was declared with, 1000 - 400 -
        // storyHeight. The next band starts there and has its name 104 further down.
        EXPECT_EQ(next->box.y, previous + line + (kBandHeight - 400 - storyHeight) + 104);
        // Taking 104 off the name's position gives the top of the band; adding the band height
        // gives its bottom.
        EXPECT_LE(next->box.y + kBandHeight - 104, bodyBottom) << "the next band fits under it";
    }
}

// A growing band that would fit an empty page but not what is left of this one starts a new
// page whole, as a band of fixed height does; one that has not grown stays where it fits.
TEST_F(ReportTest, AGrownBandThatFitsAPageIsNotCut) {
    rt::ReportDeclaration d = declaration();
    d.details[0].controls[2].grows();
    ASSERT_TRUE(report.open(d)) << rt::error();
    const int line = lineHeight(8, true);
    std::string twenty;
    // The break comes before each row except the first, so there is no blank line at either end.
    for (int i = 1; i <= 20; ++i) twenty += (i > 1 ? "\r\nRow " : "Row ") + std::to_string(i);
    const struct {
        const char* name;
        std::string story;
    } bands[] = {{"First", "Short"}, {"Second", "Short"}, {"Third", twenty}, {"Fourth", "Short"}};
    for (const auto& b : bands) {
        NAME = b.name;
        STORY = b.story;
        ASSERT_TRUE(report.print(kDetail)) << rt::error();
    }
    ASSERT_TRUE(report.endPage());
    const std::vector<rt::PageFile> all = pages();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_NE(rt::findText(all[0], "Second"), nullptr);
    // Not even the first row may be on page one, although there was room for it.
    EXPECT_EQ(rt::findText(all[0], "Row 1"), nullptr);
    ASSERT_NE(rt::findText(all[1], "Third"), nullptr);
    EXPECT_EQ(rt::findText(all[1], "Third")->box.y, 2000 + 104);
    for (int i = 1; i <= 20; ++i) {
        const rt::PageItem* row = rt::findText(all[1], "Row " + std::to_string(i));
        ASSERT_NE(row, nullptr) << i;
        EXPECT_EQ(row->box.y, 2400 + (i - 1) * line);
    }
    ASSERT_NE(rt::findText(all[1], "Fourth"), nullptr);
    // The fourth band follows at the third one's real height: the declared 1000 plus the 17 lines
    // it grew by.
    EXPECT_EQ(rt::findText(all[1], "Fourth")->box.y,
              2000 + kBandHeight + (20 * line - storyHeight) + 104);
}

// A text without a width of its own is as wide as it is, whatever was printed before it in that
// place and font: texts of one length, and one text again.
TEST_F(ReportTest, ATextWithoutAWidthIsAsWideAsItsText) {
    rt::ReportDeclaration d = declaration();
    d.details = {{kDetail,
                  0,
                  0,
                  6000,
                  kBandHeight,
                  {reportControl(ReportControlKind::Field, 1)
                       .at(0, 0, 0, 200)
                       .pic("s30")
                       .use(rt::bind(NAME))
                       .withFont({"Arial", 10, false, false})}}};
    ASSERT_TRUE(report.open(d)) << rt::error();
    // "iiii" and "WWWW" have the same length but not the same width, so a width remembered by
    // place, font and length would be wrong for the second. The repeated "iiii" checks that the
    // earlier width comes back.
    const std::vector<std::string> names = {"iiii", "WWWW", "iiii", "Wimbledon Mawr"};
    for (const std::string& name : names) {
        NAME = name;
        ASSERT_TRUE(report.print(kDetail)) << rt::error();
    }
    ASSERT_TRUE(report.endPage());
    const QFontMetricsF metrics(rt::qt::pageFont("Arial", 10, false, false));
    std::vector<int> widths, expected;
    const rt::PageFile page = pages()[0];
    // Header and footer texts are on the page too; only the names are taken, in the order they
    // were printed.
    for (const rt::PageItem* t : page.texts())
        if (std::find(names.begin(), names.end(), t->text) != names.end())
            widths.push_back(t->box.width);
    for (const std::string& name : names)
        expected.push_back(
            static_cast<int>(std::ceil(metrics.horizontalAdvance(QString::fromStdString(name)))));
    EXPECT_EQ(widths, expected);
}

// Bold text of a face is wider than the plain text of the same face: each is measured, and
// wrapped, with its own metrics.
TEST_F(ReportTest, BoldAndPlainTextOfOneFaceAreEachMeasuredInTheirOwnWeight) {
    rt::ReportDeclaration d = declaration();
    const rt::Font plain{"Arial", 10, false, false};
    const rt::Font bold{"Arial", 10, true, false};
    d.details = {{kDetail,
                  0,
                  0,
                  6000,
                  kBandHeight,
                  {reportControl(ReportControlKind::Field, 1)
                       .at(0, 0, 0, 200)
                       .pic("s30")
                       .use(rt::bind(NAME))
                       .withFont(plain),
                   reportControl(ReportControlKind::Field, 2)
                       .at(3000, 0, 0, 200)
                       .pic("s30")
                       .use(rt::bind(NAME))
                       .withFont(bold),
                   reportControl(ReportControlKind::TextBox, 3)
                       .at(0, 250, 2500, 700)
                       .use(rt::bind(STORY))
                       .withFont(plain),
                   reportControl(ReportControlKind::TextBox, 4)
                       .at(3000, 250, 2500, 700)
                       .use(rt::bind(STORY))
                       .withFont(bold)}}};
    ASSERT_TRUE(report.open(d)) << rt::error();
    NAME = "Wimbledon Mawr";
    STORY =
        "Many words make a long paragraph that wraps on several lines of the box, "
        "and more words follow them.";
    ASSERT_TRUE(report.print(kDetail)) << rt::error();
    ASSERT_TRUE(report.endPage());
    const rt::PageFile page = pages()[0];

    const QFontMetricsF plainMetrics(rt::qt::pageFont("Arial", 10, false, false));
    const QFontMetricsF boldMetrics(rt::qt::pageFont("Arial", 10, true, false));
    // If the machine's bold were no wider than its plain face, the checks below could not tell the
    // two apart, so the test stops here.
    ASSERT_GT(boldMetrics.horizontalAdvance(QStringLiteral("Wimbledon Mawr")),
              plainMetrics.horizontalAdvance(QStringLiteral("Wimbledon Mawr")));
    std::vector<const rt::PageItem*> names[2];
    std::vector<std::string> lines[2];
    for (const rt::PageItem* t : page.texts()) {
        // Drops the footer and the title by their size; what is left is told apart by text and by
        // clip width.
        if (t->points != 10) continue;
        if (t->text == "Wimbledon Mawr")
            names[t->bold].push_back(t);
        else if (t->clip.width == 2500)  // a line of a text box
            lines[t->bold].push_back(t->text);
    }
    for (const bool isBold : {false, true}) {
        SCOPED_TRACE(isBold ? "bold" : "plain");
        const QFontMetricsF& metrics = isBold ? boldMetrics : plainMetrics;
        ASSERT_EQ(names[isBold].size(), 1u);
        EXPECT_EQ(names[isBold][0]->box.width, static_cast<int>(std::ceil(metrics.horizontalAdvance(
                                                   QStringLiteral("Wimbledon Mawr")))));
        ASSERT_GE(lines[isBold].size(), 2u);
        // The last line is left out because no word follows it that could be tried.
        for (std::size_t i = 0; i + 1 < lines[isBold].size(); ++i) {
            const std::string& line = lines[isBold][i];
            EXPECT_LE(metrics.horizontalAdvance(rt::qt::toQString(line)), 2500.0) << line;
            const std::string& next = lines[isBold][i + 1];
            const std::string nextWord = next.substr(0, next.find(' '));
            // Together with the check above, this shows that each line was broken at the last word
            // that fits in this weight's own metrics.
            EXPECT_GT(metrics.horizontalAdvance(rt::qt::toQString(line + " " + nextWord)), 2500.0)
                << line << " + " << nextWord;
        }
    }
    // The same paragraph in boxes of the same width must break differently, because the bold words
    // are wider.
    EXPECT_NE(lines[false], lines[true]);
}

// Markup and ampersands in a value are plain characters to the report, not formatting, and
// characters outside ASCII survive the way through the page file.
TEST_F(ReportTest, TextsArePrintedAsTheyAre) {
    openReport();
    const std::string names[] = {"<b>x</b>", "Tom & Jerry", "Zoë € 5 “quoted”"};
    for (const std::string& name : names) {
        NAME = name;
        ASSERT_TRUE(report.print(kDetail));
    }
    ASSERT_TRUE(report.endPage());
    const rt::PageFile page = pages()[0];
    // A page holds its texts in UTF-8.
    for (const std::string& name : names)
        EXPECT_NE(rt::findText(page, rt::qt::toQString(name).toUtf8().toStdString()), nullptr)
            << name;
}

// Follows the folder through the report's life: readable by its owner alone while open, and
// removed with its pages by close(). After that the report has no page files and print() fails
// with FileNotOpen.
TEST_F(ReportTest, ThePageFolderIsPrivateAndGoneAfterClose) {
    openReport();
    const std::string folder = report.folder();
    struct stat st {};
    ASSERT_EQ(stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    printBands(6);
    ASSERT_TRUE(report.endPage());
    for (const std::string& path : rt::pageFiles(report)) {
        EXPECT_EQ(fs::path(path).parent_path(), fs::path(folder));
        // The longest path the PRINTPREVIEWIMAGE field can hold.
        EXPECT_LE(path.size(), 80u);
    }
    report.close();
    EXPECT_EQ(rt::errorCode(), 0);
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_FALSE(report.isOpen());
    EXPECT_TRUE(rt::pageFiles(report).empty());
    EXPECT_FALSE(report.print(kDetail));
    EXPECT_EQ(rt::errorCode(), rt::FileNotOpen);
}

// Uses a report of its own in an inner scope, so that its destructor runs without a call to
// close() and the folder can be checked afterwards.
TEST_F(ReportTest, AReportThatGoesAwayOpenTakesItsPagesWithIt) {
    std::string folder;
    {
        rt::Report open;
        ASSERT_TRUE(open.open(declaration()));
        folder = open.folder();
        ASSERT_TRUE(open.print(kDetail));
        ASSERT_TRUE(open.endPage());
        ASSERT_TRUE(fs::exists(rt::pageFiles(open)[0]));
    }
    EXPECT_FALSE(fs::exists(folder));
}

// With a temporary folder whose path is too long for the queue's 80 characters, the report puts
// its pages under /tmp and leaves nothing in the long folder.
TEST_F(ReportTest, ALongTemporaryFolderFallsBackToTmpAndPageNamesFit) {
    const fs::path deep = testing_support::makeLongFolder(files_.path());
    bool opened = false;
    {
        testing_support::ScopedEnv tmpdir("TMPDIR", deep.string());
        // The folder is chosen while opening, so TMPDIR is changed just for this call. The result
        // is checked after the scope, when the variable has been put back.
        opened = report.open(declaration());
    }
    ASSERT_TRUE(opened) << rt::fileError();
    report.preview(queue, &PreviewRow::PRINTPREVIEWIMAGE);
    printBands(1);
    ASSERT_TRUE(report.endPage());
    queue.get(1);
    EXPECT_EQ(queue.buffer().PRINTPREVIEWIMAGE.str(), rt::pageFiles(report)[0]);
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // path begins with /tmp/.
    EXPECT_EQ(rt::pageFiles(report)[0].rfind("/tmp/", 0), 0u) << rt::pageFiles(report)[0];
    EXPECT_TRUE(fs::is_empty(deep));
}

// Simulates a full disk with a file size limit. Five bands fill the first page; the sixth needs a
// new one, so the full page is written inside that print() call and the failure shows there.
TEST_F(ReportTest, AFullDiskWhileAPageIsWrittenEndsTheReportWithNothingHalfWritten) {
    openReport();
    printBands(5);
    // Files may grow no more than a few bytes, as on a disk that is full.
    struct sigaction ignore {};
    struct sigaction previous {};
    // Going over the limit raises SIGXFSZ, which by default ends the process. Ignored, it lets the
    // write fail with EFBIG like an ordinary error.
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &previous);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit tiny = old;
    // Only the soft limit is lowered. A process may raise that again up to its hard limit, so the
    // old value can be restored below.
    tiny.rlim_cur = 64;
    setrlimit(RLIMIT_FSIZE, &tiny);
    NAME = "Student 6";
    const bool printed = report.print(kDetail);
    // Both codes are saved before anything else runs, and the checks wait until the limit and the
    // signal handler are back, since the limit holds for all files the test process writes.
    const int code = rt::errorCode();
    const std::string systemCode = rt::fileErrorCode();
    setrlimit(RLIMIT_FSIZE, &old);
    sigaction(SIGXFSZ, &previous, nullptr);

    EXPECT_FALSE(printed);
    EXPECT_EQ(code, rt::FileSystemError);
    EXPECT_EQ(systemCode, std::to_string(EFBIG));
    EXPECT_EQ(report.pages(), 0);
    EXPECT_EQ(queue.records(), 0u);
    // No page and no part of one: the folder holds only the lock that marks it in use.
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(report.folder()))
        left.push_back(e.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"owner.lock"});
    const std::string folder = report.folder();
    report.close();
    EXPECT_FALSE(fs::exists(folder));
    // Closing the report cleans up without clearing the error that ended it.
    EXPECT_EQ(rt::errorCode(), rt::FileSystemError);
    EXPECT_EQ(rt::fileErrorCode(), std::to_string(EFBIG));
}

// Prints ten plain names and two special ones, 12 bands on 3 pages, and has the poppler tools read
// the PDF back for page count, page size, fonts and text.
TEST_F(ReportTest, SavePdfGivesOnePdfPageAPageInRealTextFaces) {
    ASSERT_TRUE(onPath("pdfinfo") && onPath("pdffonts") && onPath("pdftotext"))
        << "poppler-utils is needed (scripts/deps installs it)";
    openReport();
    printBands(10);
    NAME = "Zoë € 5 “quoted”";
    ASSERT_TRUE(report.print(kDetail));
    NAME = "Tom & Jerry <b>x</b>";
    ASSERT_TRUE(report.print(kDetail));
    ASSERT_TRUE(report.endPage());
    ASSERT_EQ(report.pages(), 3);
    const std::string pdf = files_.file("class list.pdf");
    ASSERT_TRUE(report.savePdf(pdf)) << rt::error() << " " << rt::fileError();
    EXPECT_EQ(rt::errorCode(), 0);
    // No partial file stays beside the finished one.
    EXPECT_FALSE(fs::exists(pdf + ".part"));

    EXPECT_EQ(pdfPages(pdf), 3);
    const std::string info = output("pdfinfo " + quoted(pdf));
    // A point is 1/72 inch: 8.5 inches are 612 points and 11 inches are 792.
    EXPECT_NE(info.find("612 x 792 pts"), std::string::npos) << info;  // the pages' Letter size
    const std::string fonts = output("pdffonts " + quoted(pdf));
    EXPECT_NE(fonts.find("Liberation"), std::string::npos) << fonts;
    // A symbol font in the list would mean that some text was drawn with signs instead of letters.
    for (const char* symbol : {"D050000L", "Dingbat", "Symbol", "Standard Symbols"})
        EXPECT_EQ(fonts.find(symbol), std::string::npos) << fonts;
    // The final dash makes pdftotext write to standard output, where output() picks the text up.
    const std::string text = output("pdftotext -layout " + quoted(pdf) + " -");
    EXPECT_NE(text.find("Student 1"), std::string::npos) << text;
    EXPECT_NE(text.find("Student 10"), std::string::npos) << text;
    EXPECT_NE(text.find("Zoë € 5 “quoted”"), std::string::npos) << text;
    EXPECT_NE(text.find("Tom & Jerry <b>x</b>"), std::string::npos) << text;
}

// The folder in the path does not exist. The save fails with an error that names the file, and it
// does not create the folder.
TEST_F(ReportTest, APdfThatCannotBeWrittenIsAnErrorAndLeavesNothing) {
    openReport();
    printBands(1);
    ASSERT_TRUE(report.endPage());
    const std::string pdf = files_.file("no such folder/report.pdf");
    EXPECT_FALSE(report.savePdf(pdf));
    EXPECT_EQ(rt::errorCode(), rt::FileSystemError);
    EXPECT_NE(rt::fileError().find(pdf), std::string::npos) << rt::fileError();
    EXPECT_TRUE(fs::is_empty(files_.path()));
}

// The first page is intact and the second is cut short. That no PDF and no partial file exist
// afterwards shows that good pages are not written out ahead of a bad one.
TEST_F(ReportTest, ADamagedPageIsAnErrorBeforeAnythingIsWritten) {
    openReport();
    printBands(6);
    ASSERT_TRUE(report.endPage());
    fs::resize_file(rt::pageFiles(report)[1], 30);
    const std::string pdf = files_.file("report.pdf");
    EXPECT_FALSE(report.savePdf(pdf));
    EXPECT_EQ(rt::errorCode(), rt::InvalidDataFile);
    EXPECT_FALSE(fs::exists(pdf));
    EXPECT_FALSE(fs::exists(pdf + ".part"));

    report.close();
    // Closing took the pages away, so this is reported as a wrong call, BadValue, and not as a
    // file error.
    EXPECT_FALSE(report.savePdf(pdf));  // no pages now
    EXPECT_EQ(rt::errorCode(), rt::BadValue);
    EXPECT_FALSE(fs::exists(pdf));
}

// With a print server of the test's own that has no printer, whatever printers the machine has.
// One server serves all the cases.
class NoPrinterTest : public ReportTest {
protected:
    static void SetUpTestSuite() {
        // Started once for the whole suite and shared, since the tests only need it to have no
        // printer.
        server_ = std::make_unique<testing_support::PrivatePrintServer>();
    }
    static void TearDownTestSuite() { server_.reset(); }
    void SetUp() override {
        ASSERT_TRUE(server_->answers()) << "the private print server did not start (scripts/deps "
                                           "installs it): "
                                        << server_->log();
        // Stops before anything is printed if a printer is visible after all; otherwise the test
        // could send pages to it. A failed ASSERT in SetUp keeps the test body from running.
        ASSERT_TRUE(QPrinterInfo::defaultPrinter().isNull())
            << "the private print server has a printer";
        openReport();
        printBands(7);
        ASSERT_TRUE(report.endPage());
    }
    static std::unique_ptr<testing_support::PrivatePrintServer> server_;
};
// The static member needs this definition outside the class; it stays null until SetUpTestSuite()
// fills it.
std::unique_ptr<testing_support::PrivatePrintServer> NoPrinterTest::server_;

// Runs the whole offer: a save dialog filtered on *.pdf, the file written under the chosen name
// with .pdf added, and one message naming the file. The answers are queued beforehand because the
// dialogs come up inside printStoredPages().
TEST_F(NoPrinterTest, TheUserIsOfferedAPdfFileAndToldWhereItWent) {
    const std::string chosen = files_.file("Zoë's class");  // UTF-8, no extension
    user.chooseFile(chosen);
    user.answer(rt::Button::Ok);
    ASSERT_TRUE(report.printStoredPages()) << rt::error() << " " << rt::fileError();
    EXPECT_EQ(rt::errorCode(), 0);
    ASSERT_EQ(user.fileRequests().size(), 1u);
    EXPECT_EQ(user.fileRequests()[0].mode, rt::FileMode::Save);
    EXPECT_NE(user.fileRequests()[0].filter.find("*.pdf"), std::string::npos);
    EXPECT_TRUE(fs::exists(chosen + ".pdf"));
    // The name without the extension must not be left behind as a second file.
    EXPECT_FALSE(fs::exists(chosen));
    ASSERT_EQ(user.messages().size(), 1u);
    EXPECT_NE(user.messages()[0].text.find(files_.file("Zoë's class.pdf")), std::string::npos)
        << user.messages()[0].text;
    ASSERT_TRUE(onPath("pdfinfo")) << "pdfinfo is needed (scripts/deps installs it)";
    EXPECT_EQ(pdfPages(chosen + ".pdf"), 2);
}

// The ending is compared without regard to case, so report.PDF does not become report.PDF.pdf.
TEST_F(NoPrinterTest, ANameEndingInPdfIsKept) {
    const std::string chosen = files_.file("report.PDF");
    user.chooseFile(chosen);
    user.answer(rt::Button::Ok);
    ASSERT_TRUE(report.printStoredPages());
    EXPECT_TRUE(fs::exists(chosen));
    EXPECT_FALSE(fs::exists(chosen + ".pdf"));
}

// Declining returns false just as a failure does; a caller tells the two apart by errorCode(),
// which stays 0 here.
TEST_F(NoPrinterTest, DecliningThePdfPrintsNothingAndIsNoError) {
    user.cancelFile();
    EXPECT_FALSE(report.printStoredPages());
    EXPECT_EQ(rt::errorCode(), 0);
    EXPECT_TRUE(user.messages().empty());
    EXPECT_TRUE(fs::is_empty(files_.path()));
}

// The message that tells where the file went may appear only after a successful save. Here the
// folder is missing, so the error is set and no message is shown.
TEST_F(NoPrinterTest, APdfFileThatCannotBeWrittenIsAnErrorAndNoReassurance) {
    user.chooseFile(files_.file("missing/report.pdf"));
    EXPECT_FALSE(report.printStoredPages());
    EXPECT_EQ(rt::errorCode(), rt::FileSystemError);
    EXPECT_TRUE(user.messages().empty());
}

TEST(ReportFonts, TheBannerFaceIsARealCondensedTextFace) {
    // Set up before the first font is asked for, so that the substitutes are known when the face
    // is looked up.
    rt::qt::installFontSubstitutes();
    const QFont impact = rt::qt::pageFont("Impact", 22, false, false);
    const QFontInfo info(impact);
    const QString family = info.family();
    for (const char* symbol : {"D050000L", "Dingbats", "Symbol", "Standard Symbols PS"})
        EXPECT_FALSE(family.contains(QLatin1String(symbol), Qt::CaseInsensitive))
            << family.toStdString();
    EXPECT_TRUE(QFontDatabase::writingSystems(family).contains(QFontDatabase::Latin))
        << family.toStdString();
    // On a machine that has Impact itself, that is the right answer. Elsewhere the narrow
    // Liberation face takes its place and must be bold, although plain weight was asked for.
    if (family != QLatin1String("Impact")) {
        EXPECT_EQ(family, QLatin1String("Liberation Sans Narrow"));
        EXPECT_TRUE(info.bold());
    }
    EXPECT_EQ(QFontInfo(rt::qt::pageFont("Arial", 10, false, false)).family(),
              QLatin1String("Liberation Sans"));
}

// A window's face is drawn in the first family of the face and its substitutes that the machine
// has, and a face with none of them is left as named.
TEST(WindowFonts, AFaceIsDrawnInTheFirstFamilyTheMachineHasOfItAndItsSubstitutes) {
    // The first substitute is not installed and the next two are meant to be, so the expected
    // answer, Liberation Sans, shows both that missing families are skipped and that the order
    // counts. Qt keeps this table for the whole process.
    QFont::insertSubstitutions(QStringLiteral("Face Found Nowhere"),
                               {QStringLiteral("Nor Its First Stand-In"),
                                QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    const struct {
        const char* face;
        const char* family;
    } cases[] = {
        {"Liberation Sans", "Liberation Sans"},
        {"Face Found Nowhere", "Liberation Sans"},
        // No stand-in of the toolkit's: the font configuration's own match for the face.
        {"Arial", "Liberation Sans"},
    };
    for (const auto& c : cases) {
        const QString family = rt::qt::installedFamily(QString::fromLatin1(c.face));
        // Families are compared without regard to case, as font family names are.
        EXPECT_EQ(family.compare(QLatin1String(c.family), Qt::CaseInsensitive), 0)
            << c.face << " -> " << family.toStdString();
    }
    // A face with no stand-in anywhere is drawn in a family the machine has, never named as the
    // missing face (which would send every character to the fallbacks after it).
    const QString unknown = rt::qt::installedFamily(QStringLiteral("Face Without Stand-Ins"));
    EXPECT_TRUE(QFontDatabase::families().contains(unknown, Qt::CaseInsensitive))
        << unknown.toStdString();
}

}  // namespace
