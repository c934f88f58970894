// The report as a PDF file: File > Save as PDF in the preview writes the pages the preview shows,
// in real text faces, and each PDF page looks as the preview draws it.

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QScrollArea>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "platform/qt/internal/page_painter.h"
#include "tests/reports/report_fixture.h"
#include "tests/support/shell.h"

namespace {

namespace fs = std::filesystem;
using testing_support::Entry;
using testing_support::onPath;
using testing_support::output;
using testing_support::quoted;

// How far apart two pictures of one size are: ImageMagick's root-mean-square difference, from 0
// (the same) to 1, of the two slightly blurred, so that the two rasterizers' ways of smoothing
// small text do not count, while a line, a box or a band out of place does.
double difference(const std::string& a, const std::string& b) {
    for (const std::string& picture : {a, b})
        output("convert " + quoted(picture) + " -blur 0x1.5 " + quoted(picture + ".blur.png"));
    const std::string out = output("compare -metric RMSE " + quoted(a + ".blur.png") + " " +
                                   quoted(b + ".blur.png") + " null: 2>&1");
    std::smatch m;
    if (!std::regex_search(out, m, std::regex(R"(\(([0-9.eE+-]+)\))"))) {
        ADD_FAILURE() << "compare said: " << out;
        return 1;
    }
    return std::stod(m[1].str());
}

// Below this the two pictures show the same page; the page moved by two pixels, or a page with
// fewer entries, is above it.
constexpr double kSamePage = 0.035;

// `picture` moved `dy` pixels down on white.
QImage movedDown(const QImage& picture, int dy) {
    QImage out(picture.size(), QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter painter(&out);
    painter.drawImage(0, dy, picture);
    return out;
}

class PdfTest : public testing_support::ReportFixture {
protected:
    void SetUp() override {
        for (const char* tool :
             {"pdfinfo", "pdffonts", "pdftotext", "pdftoppm", "convert", "compare"})
            ASSERT_TRUE(onPath(tool)) << tool << " is needed (scripts/deps installs it)";
    }

    // Eleven entries, three pages, in an order that is not the student order.
    static std::vector<Entry> aClass() {
        std::vector<Entry> out;
        for (const char* last : {"Nguyen", "Adams", "Zeller", "Baker", "Okafor", "Clark", "Lambert",
                                 "Evans", "Young", "Dupont", "Garcia"})
            out.push_back({last, "Zoë", "Holes", "Group A", "Sachar", "Digging.", "Fine."});
        return out;
    }
    static constexpr const char* kStudentOrder[] = {"Adams",  "Baker",  "Clark",   "Dupont",
                                                    "Evans",  "Garcia", "Lambert", "Nguyen",
                                                    "Okafor", "Young",  "Zeller"};

    bool saveThenExit(const std::function<void()>& answer);
    bool noPdfLeft() const;

    // What the zoomed page shows now, pixel for pixel.
    static QImage zoomedPage() {
        rt::Window& w = *rt::currentWindow();
        auto* area = qobject_cast<QScrollArea*>(
            w.impl().find(static_cast<int>(PreviewFeq::ZOOMIMAGE))->widget.data());
        if (!area || !area->widget()) return {};
        return area->widget()->grab().toImage();
    }
};

TEST_F(PdfTest, SaveAsPdfWritesThePagesThePreviewShowsAndTheyLookTheSame) {
    start(aClass());
    const std::string chosen = files_.file("Zoë's class");  // UTF-8, no extension
    std::size_t pages = 0;
    std::vector<QImage> shown;
    std::vector<rt::PageFile> previewPages;
    user.then([&] { user.click(reportItem("Print by Student")); });
    tickUntilDone([&] {
        ASSERT_TRUE(inPreview());
        pages = pageFiles().size();
        for (const std::string& file : pageFiles()) {
            previewPages.emplace_back();
            EXPECT_TRUE(rt::readPageFile(file, previewPages.back())) << file;
        }
        user.chooseFile(chosen);
        user.answer(rt::Button::Ok);
        user.click(PreviewFeq::SAVEPDF);
    });
    user.then([&] {
        EXPECT_TRUE(inPreview()) << "the preview stays open after saving";
        user.click(PreviewFeq::ZOOM50);
    });
    for (int page = 1; page <= 3; ++page) {
        user.then([&, page] {
            EXPECT_EQ(user.status(2), "Page " + std::to_string(page) + " of 3");
            shown.push_back(zoomedPage());
            user.click(page < 3 ? PreviewFeq::NEXT : PreviewFeq::EXIT);
        });
    }
    run();

    ASSERT_EQ(pages, 3u);
    ASSERT_EQ(user.fileRequests().size(), 1u);
    EXPECT_EQ(user.fileRequests()[0].mode, rt::FileMode::Save);
    EXPECT_NE(user.fileRequests()[0].filter.find("*.pdf"), std::string::npos);
    const std::string pdf = chosen + ".pdf";
    ASSERT_TRUE(fs::exists(pdf));
    EXPECT_FALSE(fs::exists(chosen));
    ASSERT_EQ(user.messages().size(), 1u);
    EXPECT_NE(user.messages()[0].text.find(files_.file("Zoë's class.pdf")), std::string::npos)
        << user.messages()[0].text;
    EXPECT_TRUE(tmpEmpty()) << "the report's pages are gone with the report";

    // As many PDF pages as the page queue had.
    const std::string info = output("pdfinfo " + quoted(pdf) + " 2>&1");
    EXPECT_TRUE(std::regex_search(info, std::regex(R"(Pages:\s+3\n)"))) << info;

    // The title line, the headings, and the names in student order.
    const std::string text = output("pdftotext -layout " + quoted(pdf) + " - 2>&1");
    EXPECT_NE(text.find("- By Student"), std::string::npos) << text;
    for (const char* heading :
         {"LASTNAME", "FIRSTNAME", "CHAPTER", "TITLE", "DATE", "AUTHOR", "GRADE"})
        EXPECT_NE(text.find(heading), std::string::npos) << heading;
    std::size_t at = 0;
    for (const char* name : kStudentOrder) {
        const std::size_t found = text.find(name, at);
        ASSERT_NE(found, std::string::npos) << name << " missing or out of order:\n" << text;
        at = found;
    }
    EXPECT_NE(text.find("Zoë"), std::string::npos);

    // Real text faces: the report's Arial and the banner's Impact, never a symbol font.
    const std::string fonts = output("pdffonts " + quoted(pdf) + " 2>&1");
    EXPECT_NE(fonts.find("LiberationSans-"), std::string::npos) << fonts;
    EXPECT_NE(fonts.find("LiberationSansNarrow-Bold"), std::string::npos) << fonts;
    for (const char* symbol : {"D050000L", "Dingbat", "Symbol", "Standard Symbols"})
        EXPECT_EQ(fonts.find(symbol), std::string::npos) << fonts;

    // Each page at 50 dpi looks as the preview's painter draws it at 50 dpi, and as the preview
    // window showed it (at 50 %, the PDF drawn at the window's pixel size).
    ASSERT_EQ(shown.size(), 3u);
    ASSERT_EQ(previewPages.size(), 3u);
    const std::string raster = files_.file("pdf");
    output("pdftoppm -r 50 -png " + quoted(pdf) + " " + quoted(raster));
    std::vector<std::string> painted;
    for (std::size_t i = 0; i < 3; ++i) {
        const std::string n = std::to_string(i + 1);
        const std::string printed = raster + "-" + n + ".png";
        const QImage fromPdf(QString::fromStdString(printed));
        ASSERT_EQ(fromPdf.size(), QSize(425, 550)) << "a Letter page at 50 dpi";
        const std::string drawn = files_.file("painted-" + n + ".png");
        ASSERT_TRUE(
            rt::qt::renderPage(previewPages[i], 425, 550).save(QString::fromStdString(drawn)));
        painted.push_back(drawn);
        EXPECT_LT(difference(printed, drawn), kSamePage) << "page " << n;

        const QImage& window = shown[i];
        ASSERT_FALSE(window.isNull());
        const std::string seen = files_.file("window-" + n + ".png");
        ASSERT_TRUE(window.save(QString::fromStdString(seen)));
        const std::string atWindowSize = files_.file("pdf-window-" + n);
        output("pdftoppm -f " + n + " -l " + n + " -singlefile -png -scale-to-x " +
               std::to_string(window.width()) + " -scale-to-y " + std::to_string(window.height()) +
               " " + quoted(pdf) + " " + quoted(atWindowSize));
        EXPECT_LT(difference(atWindowSize + ".png", seen), kSamePage) << "page " << n;
    }
    // The measure sees a fault of layout: page 1 of the PDF is neither page 3 (two entries) nor
    // page 1 drawn two pixels low.
    EXPECT_GT(difference(raster + "-1.png", painted[2]), kSamePage);
    const std::string low = files_.file("painted-low.png");
    ASSERT_TRUE(movedDown(rt::qt::renderPage(previewPages[0], 425, 550), 2)
                    .save(QString::fromStdString(low)));
    EXPECT_GT(difference(raster + "-1.png", low), kSamePage);
}

// The listings of a tab and of the entries still to grade, as PDF: each name of the listing once,
// in its order, and no other.
TEST_F(PdfTest, ThisTabAndNotYetGradedWriteTheirEntriesInTheirOrder) {
    const std::vector<std::string> everyone = {"Nguyen", "Adams", "Zeller", "Baker", "Okafor"};
    const struct {
        const char* item;
        const char* title;
        std::vector<std::string> order;
    } cases[] = {
        // The Group A tab, listed by title.
        {"Print This Tab", "- This Tab", {"Okafor", "Zeller", "Adams"}},
        {"Print Not Yet Graded", "- Not Yet Graded", {"Baker", "Nguyen", "Zeller"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        start({{"Nguyen", "Ny", "Dune", "Group B", "Herbert"},
               {"Adams", "Ad", "Wonder", "Group A", "Palacio", "", "", 0, "A"},
               {"Zeller", "Ze", "Matilda", "Group A", "Dahl"},
               {"Baker", "Ba", "Emma", "Group B", "Austen"},
               {"Okafor", "Ok", "Holes", "Group A", "Sachar", "", "", 0, "B+"}});
        const std::string pdf = files_.file(std::string(c.item) + ".pdf");
        user.then([&] { user.click(MainFeq::LISTBYTITLE); });
        user.then([&] { pickTab("Group A"); });
        user.then([&] { user.click(reportItem(c.item)); });
        tickUntilDone([&] {
            ASSERT_TRUE(inPreview());
            user.chooseFile(pdf);
            user.answer(rt::Button::Ok);
            user.click(PreviewFeq::SAVEPDF);
        });
        user.then([&] { user.click(PreviewFeq::EXIT); });
        run();
        ASSERT_TRUE(fs::exists(pdf));
        const std::string text = output("pdftotext " + quoted(pdf) + " - 2>&1");
        EXPECT_NE(text.find(c.title), std::string::npos) << text;
        std::size_t at = 0;
        for (const std::string& name : c.order) {
            const std::size_t found = text.find(name, at);
            ASSERT_NE(found, std::string::npos) << name << " missing or out of order:\n" << text;
            at = found + name.size();
        }
        for (const std::string& name : everyone) {
            const auto listed = std::count(c.order.begin(), c.order.end(), name);
            const std::size_t first = text.find(name);
            const bool twice = first != std::string::npos &&
                               text.find(name, first + name.size()) != std::string::npos;
            EXPECT_EQ(first != std::string::npos, listed == 1) << name << " in\n" << text;
            EXPECT_FALSE(twice) << name << " in\n" << text;
        }
        restart();
    }
}

// Opens the preview, lets the file dialog be answered by `answer`, chooses Save as PDF, and
// leaves the preview. True when the preview was still open after the save.
bool PdfTest::saveThenExit(const std::function<void()>& answer) {
    start(aClass());
    user.then([&] { user.click(reportItem("Print by Student")); });
    bool stillOpen = false;
    tickUntilDone([&] {
        answer();
        user.answer(rt::Button::Ok);
        user.click(PreviewFeq::SAVEPDF);
    });
    user.then([&] {
        stillOpen = inPreview();
        user.click(PreviewFeq::EXIT);
    });
    run();
    return stillOpen;
}

bool PdfTest::noPdfLeft() const {
    for (const auto& e : fs::recursive_directory_iterator(files_.path()))
        if (e.path().extension() == ".pdf" || e.path().extension() == ".part") return false;
    return true;
}

TEST_F(PdfTest, ACancelledSaveWritesNothingAndSaysNothing) {
    EXPECT_TRUE(saveThenExit([&] { user.cancelFile(); }));
    EXPECT_TRUE(user.messages().empty());
    EXPECT_TRUE(noPdfLeft());
}

TEST_F(PdfTest, ASaveThatFailsIsToldWithThePathAndLeavesNoFile) {
    const std::string target = files_.file("no such folder/class");
    EXPECT_TRUE(saveThenExit([&] { user.chooseFile(target); }));
    ASSERT_EQ(user.messages().size(), 1u);
    const std::string& told = user.messages()[0].text;
    EXPECT_NE(told.find("The report was not saved."), std::string::npos) << told;
    EXPECT_NE(told.find(target + ".pdf"), std::string::npos) << told;
    EXPECT_TRUE(noPdfLeft());
}

}  // namespace
