// The page painter: what a page file says is what is drawn.

#include "platform/qt/internal/page_painter.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QFontMetricsF>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <set>
#include <string>
#include <vector>

#include "platform/qt/internal/fonts.h"
#include "platform/runtime/page_file.h"
#include "platform/runtime/report.h"
#include "tests/report_engine/world_names.h"
#include "tests/support/shell.h"
#include "tests/support/temp_dir.h"

namespace {

rt::PageFile blankPage() {
    rt::PageFile page;
    page.width = 8500;
    page.height = 11000;
    return page;
}

rt::PageItem box(rt::PageRect where, std::uint32_t fill) {
    rt::PageItem item;
    item.kind = rt::PageItem::Kind::Box;
    item.box = where;
    item.color = 0x000000;
    item.fill = fill;
    item.thickness = 10;
    return item;
}

// An Arial text in `where`, drawn within `clip`.
rt::PageItem text(std::string line, int points, rt::PageRect where, rt::PageRect clip,
                  rt::Align align = rt::Align::Left) {
    rt::PageItem item;
    item.kind = rt::PageItem::Kind::Text;
    item.text = std::move(line);
    item.face = "Arial";
    item.points = points;
    item.box = where;
    item.clip = clip;
    item.align = align;
    return item;
}

// Whether any pixel inside the rectangle (in image pixels) is not white.
bool inked(const QImage& image, int x0, int y0, int x1, int y1) {
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255)) return true;
    return false;
}

TEST(PagePainter, AFilledBoxHasItsColourAtItsCentre) {
    rt::PageFile page = blankPage();
    page.items.push_back(box({1000, 2000, 3000, 1000}, 0x3366CC));
    // 850 x 1100 pixels: a tenth of a pixel per thousandth.
    const QImage image = rt::qt::renderPage(page, 850, 1100);
    ASSERT_EQ(image.size(), QSize(850, 1100));
    EXPECT_EQ(QColor(image.pixel(250, 250)), QColor(0x33, 0x66, 0xCC));
    EXPECT_EQ(QColor(image.pixel(50, 50)), QColor(Qt::white));
    EXPECT_EQ(QColor(image.pixel(450, 250)), QColor(Qt::white));  // right of the box
    // The page is stretched to any size.
    const QImage half = rt::qt::renderPage(page, 425, 550);
    EXPECT_EQ(QColor(half.pixel(125, 125)), QColor(0x33, 0x66, 0xCC));
}

TEST(PagePainter, TextIsCutAtItsClipBox) {
    rt::PageFile page = blankPage();
    page.items.push_back(
        text(std::string(60, 'W'), 20, {1000, 1000, 6000, 400}, {1000, 1000, 2000, 400}));
    const QImage image = rt::qt::renderPage(page, 850, 1100);
    EXPECT_TRUE(inked(image, 100, 100, 300, 140));
    EXPECT_FALSE(inked(image, 301, 95, 700, 145));
}

TEST(PagePainter, TextStandsWhereItsAlignmentPutsItInItsBox) {
    // The box spans pixels 100 to 700; the text is about 100 pixels wide.
    struct Case {
        rt::Align align;
        int expectedLeft, expectedRight;  // where its ink begins and ends, within 8 pixels
    };
    const Case cases[] = {
        {rt::Align::Left, 100, -1}, {rt::Align::Right, -1, 700}, {rt::Align::Center, -1, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.align));
        rt::PageFile page = blankPage();
        const rt::PageRect box{1000, 1000, 6000, 300};
        page.items.push_back(text("MMMMM", 14, box, box, c.align));
        const QImage image = rt::qt::renderPage(page, 850, 1100);
        int left = -1, right = -1;
        for (int x = 0; x < 850; ++x) {
            if (!inked(image, x, 100, x + 1, 130)) continue;
            if (left < 0) left = x;
            right = x + 1;
        }
        ASSERT_GE(left, 100);
        ASSERT_LE(right, 700);
        EXPECT_GT(right - left, 50);
        if (c.expectedLeft >= 0) {
            EXPECT_NEAR(left, c.expectedLeft, 8);
        }
        if (c.expectedRight >= 0) {
            EXPECT_NEAR(right, c.expectedRight, 8);
        }
        if (c.expectedLeft < 0 && c.expectedRight < 0) {
            EXPECT_NEAR((left + right) / 2, 400, 8);
        }
    }
}

TEST(PagePainter, AnImageIsDrawnFromTheProgramsResourcesAndAMissingOneIsLeftOut) {
    rt::PageFile page = blankPage();
    rt::PageItem image;
    image.kind = rt::PageItem::Kind::Image;
    image.box = {1000, 1000, 1000, 1000};
    image.text = "ROZEV.BMP";
    page.items.push_back(image);
    EXPECT_TRUE(inked(rt::qt::renderPage(page, 850, 1100), 100, 100, 200, 200));

    page.items[0].text = "NO SUCH PICTURE.BMP";
    EXPECT_FALSE(inked(rt::qt::renderPage(page, 850, 1100), 0, 0, 850, 1100));
}

TEST(PagePainter, AnEmptyPageOrNoRoomDrawsNothing) {
    rt::PageFile empty;  // what a damaged page file reads as
    EXPECT_FALSE(inked(rt::qt::renderPage(empty, 85, 110), 0, 0, 85, 110));
    rt::PageFile page = blankPage();
    page.items.push_back(box({0, 0, 8500, 11000}, 0x000000));
    const QImage none = rt::qt::renderPage(page, 0, -5);
    EXPECT_EQ(none.size(), QSize(1, 1));
}

// A page drawn at 100 dpi (850 x 1100 pixels, ten thousandths of an inch a pixel), either by the
// painter into a picture or written as a PDF and rasterized by the PDF tools.
enum class Output { Picture, Pdf };

QImage drawn(const rt::PageFile& page, Output output) {
    if (output == Output::Picture) return rt::qt::renderPage(page, 850, 1100);
    testing_support::TempDir dir;
    const std::string file = dir.file("page.svpg"), pdf = dir.file("page.pdf");
    if (!rt::writePageFile(file, page) || !rt::savePagesAsPdf({file}, pdf)) {
        ADD_FAILURE() << "the page was not written as a PDF";
        return {};
    }
    using testing_support::quoted;
    testing_support::output("pdftoppm -r 100 -singlefile -png " + quoted(pdf) + " " +
                            quoted(dir.file("raster")));
    return QImage(QString::fromStdString(dir.file("raster.png")))
        .convertToFormat(QImage::Format_RGB32);
}

// What crosses the page's edges is cut there: a page drawn into part of a picture or of a PDF's
// sheet leaves the rest of it as it was.
TEST(PagePainter, WhatCrossesThePagesEdgesIsCutAtThem) {
    ASSERT_TRUE(testing_support::onPath("pdftoppm")) << "scripts/deps installs it";
    rt::PageFile page = blankPage();
    page.items.push_back(box({7500, 1000, 3000, 1000}, 0x000000));  // past the right edge
    page.items.push_back(text(std::string(40, 'W'), 20, {1000, 10800, 6000, 400},
                              {1000, 10800, 12000, 400}));  // past the bottom and the right
    // The page in pixels 100 to 950 across and 100 to 1200 down, of 1000 x 1300.
    const QRectF target(100, 100, 850, 1100);
    for (const Output output : {Output::Picture, Output::Pdf}) {
        SCOPED_TRACE(output == Output::Pdf ? "PDF" : "picture");
        QImage image(1000, 1300, QImage::Format_RGB32);
        image.fill(Qt::white);
        if (output == Output::Picture) {
            QPainter painter(&image);
            rt::qt::paintPage(painter, page, target);
        } else {
            // A sheet of 10 x 13 inches at 100 dots an inch.
            testing_support::TempDir dir;
            const std::string pdf = dir.file("sheet.pdf");
            {
                QPdfWriter writer(QString::fromStdString(pdf));
                writer.setPageSize(QPageSize(QSizeF(10, 13), QPageSize::Inch));
                writer.setPageMargins(QMarginsF(0, 0, 0, 0));
                writer.setResolution(100);
                QPainter painter(&writer);
                rt::qt::paintPage(painter, page, target);
            }
            using testing_support::quoted;
            testing_support::output("pdftoppm -r 100 -singlefile -png " + quoted(pdf) + " " +
                                    quoted(dir.file("raster")));
            image = QImage(QString::fromStdString(dir.file("raster.png")))
                        .convertToFormat(QImage::Format_RGB32);
            ASSERT_EQ(image.size(), QSize(1000, 1300));
        }
        EXPECT_TRUE(inked(image, 860, 210, 949, 290));    // the box, on the page
        EXPECT_TRUE(inked(image, 210, 1180, 700, 1199));  // the text, on the page
        EXPECT_FALSE(inked(image, 952, 0, 1000, 1300));
        EXPECT_FALSE(inked(image, 0, 1202, 1000, 1300));
    }
}

// A text is cut at its clip box where it would cross it, on the screen and in a PDF alike, and a
// text that stays inside its clip box, even out of its line box or flush with an edge, is drawn
// whole: as it is drawn with nothing to cut it.
TEST(PagePainter, ATextIsCutOnlyWhereItWouldCrossItsClipBox) {
    ASSERT_TRUE(testing_support::onPath("pdftoppm")) << "scripts/deps installs it";
    struct Case {
        const char* name;
        rt::PageItem item;
        bool crosses;
    };
    rt::PageItem flushRight =
        text("Biography", 10, {1000, 3000, 1396, 167}, {1000, 3000, 1396, 167}, rt::Align::Right);
    rt::PageItem italic = text("Wavy fjords", 12, {1000, 5000, 1500, 190}, {1000, 5000, 1500, 190},
                               rt::Align::Center);
    italic.italic = true;
    // A few pixels narrower than the text's own width.
    const double holesWidth =
        QFontMetricsF(rt::qt::pageFont("Arial", 14, false, false)).horizontalAdvance("Holes Holes");
    const int justShort = static_cast<int>(holesWidth) - 40;
    const Case cases[] = {
        // The same text smaller, first: it fits the box the larger one crosses.
        {"smaller, in the box it crosses larger",
         text("Holes Holes", 10, {1000, 7000, 3000, 300}, {1000, 7000, justShort, 300}), false},
        {"just wider than its clip box",
         text("Holes Holes", 14, {1000, 6000, 3000, 300}, {1000, 6000, justShort, 300}), true},
        {"wider than its clip box",
         text(std::string(60, 'W'), 20, {1000, 1000, 6000, 400}, {1000, 1000, 2000, 400}), true},
        {"taller than its clip box",
         text("Hgjpq", 28, {1000, 2000, 3000, 450}, {1000, 2000, 3000, 250}), true},
        {"flush with the right edge of its box", flushRight, false},
        {"out of its line box, inside its clip box",
         text("Holes gjpq", 14, {1000, 4000, 3000, 100}, {1000, 4000, 3000, 400}), false},
        {"italic, centred", italic, false},
    };
    for (const Output output : {Output::Picture, Output::Pdf}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (output == Output::Pdf ? ", PDF" : ", picture"));
            rt::PageFile page = blankPage();
            page.items.push_back(c.item);
            const QImage image = drawn(page, output);
            ASSERT_EQ(image.size(), QSize(850, 1100));
            const rt::PageRect& clip = c.item.clip;
            const int left = clip.x / 10, top = clip.y / 10;
            const int right = (clip.x + clip.width) / 10, bottom = (clip.y + clip.height) / 10;
            EXPECT_TRUE(inked(image, left, top, right, bottom));
            // Nothing beyond the clip box, a pixel from its edges for the smoothing.
            EXPECT_FALSE(inked(image, right + 1, top, 850, bottom));
            EXPECT_FALSE(inked(image, left, bottom + 1, right, 1100));
            if (c.crosses) continue;
            // With nothing to cut it, the text draws the same: at the top of a box as wide, as
            // tall as the page below it, within the whole page.
            rt::PageFile uncut = page;
            uncut.items[0].box.height = 11000 - c.item.box.y;
            uncut.items[0].clip = {0, 0, 8500, 11000};
            const QImage whole = drawn(uncut, output);
            ASSERT_EQ(whole.size(), image.size());
            int differing = 0;
            for (int y = 0; y < 1100; ++y)
                for (int x = 0; x < 850; ++x) differing += image.pixel(x, y) != whole.pixel(x, y);
            EXPECT_EQ(differing, 0);
        }
    }
}

// The pixels that are not white, as a rectangle; null when there are none.
QRect inkedBounds(const QImage& image) {
    QRect bounds;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (row[x] != qRgb(255, 255, 255)) bounds |= QRect(x, y, 1, 1);
    }
    return bounds;
}

// A page a pixel a thousandth, wide and high enough for a line of every name.
constexpr int kStripWidth = 3000;
constexpr int kStripHeight = 600;

rt::PageFile strip(const rt::PageItem& item) {
    rt::PageFile page;
    page.width = kStripWidth;
    page.height = kStripHeight;
    page.items = {item};
    return page;
}

// The quick answer that lets a text be drawn without being laid out first never says yes where
// the text drawn whole crosses its clip box: for every name of a class, in two faces, two sizes
// and three alignments, each edge of the clip box is moved in from the page's edge to past the
// text's ink. Names of alphabets and ideographs are answered quickly; texts of marks, of joining
// or right-to-left scripts and of emoji never are.
TEST(PagePainter, TheQuickAnswerNeverLetsATextCrossItsClipBox) {
    // The names, and marks stacked on capitals, which stand higher there than on their own.
    std::vector<const char*> lines = {"NGUYE\u0302\u0303N", "A\u030A\u0301NGSTR\u00D6M", "ญี่ปุ่น"};
    for (const testing_support::WorldName& name : testing_support::kWorldNames)
        lines.push_back(name.text);
    QImage canvas(kStripWidth, kStripHeight, QImage::Format_RGB32);
    QPainter judge(&canvas);
    std::set<std::string> quick;
    for (const char* face : {"Arial", "Times New Roman"}) {
        for (const int points : {10, 16}) {
            for (const rt::Align align : {rt::Align::Left, rt::Align::Right, rt::Align::Center}) {
                for (const char* line : lines) {
                    SCOPED_TRACE(std::string(face) + " " + std::to_string(points) + " " +
                                 std::to_string(static_cast<int>(align)) + ": " + line);
                    const rt::PageRect page{0, 0, kStripWidth, kStripHeight};
                    rt::PageItem item = text(line, points, {500, 100, 2000, 300}, page, align);
                    item.face = face;
                    const QRect ink =
                        inkedBounds(rt::qt::renderPage(strip(item), kStripWidth, kStripHeight));
                    ASSERT_FALSE(ink.isNull());
                    const int reach[4] = {ink.left(), ink.top(), kStripWidth - 1 - ink.right(),
                                          kStripHeight - 1 - ink.bottom()};
                    for (int side = 0; side < 4; ++side) {
                        for (const int gap : {400, 200, 100, 60, 40, 30, 20, 15, 10, 8, 6, 5, 4, 3,
                                              2, 1, 0, -1, -2}) {
                            if (gap > reach[side]) continue;
                            const int in = reach[side] - gap;  // how far the edge moves in
                            rt::PageRect clip = page;
                            if (side == 0) clip = {in, 0, kStripWidth - in, kStripHeight};
                            if (side == 1) clip = {0, in, kStripWidth, kStripHeight - in};
                            if (side == 2) clip.width -= in;
                            if (side == 3) clip.height -= in;
                            item.clip = clip;
                            if (!rt::qt::surelyInsideClip(judge, item)) continue;
                            quick.insert(line);
                            const QRect clipPixels(clip.x, clip.y, clip.width, clip.height);
                            EXPECT_TRUE(clipPixels.contains(ink))
                                << "side " << side << ", " << gap << " from the ink";
                        }
                    }
                }
            }
        }
    }
    for (const char* answered :
         {"Nguyễn", "Łukasz", "Ioana Ștefănescu", "Αλέξανδρος", "Александрова"})
        EXPECT_EQ(quick.count(answered), 1u) << answered;
    for (const char* laid :
         {"محمد الأحمد", "דוד כהן", "Cohen, דוד", "Zoe\u0308 Ame\u0301lie", "अनन्या", "สมชาย",
          "王芳", "김민준", "Lena 🌻", "Mia ☕", "NGUYE\u0302\u0303N", "A\u030A\u0301NGSTR\u00D6M"})
        EXPECT_EQ(quick.count(laid), 0u) << laid;
}

// A text drawn from a taller face than the report's (the CJK and Hangul faces) stands on the
// report face's baseline, as its Latin and Cyrillic letters do, not lower in its box: a row of
// the report face's height holds it. Each is compared with the bottom of "Holes", which stands
// on the baseline; these ideographs and syllables reach a little below it, never a quarter em.
TEST(PagePainter, ATextOfATallerFaceStandsOnTheReportFacesBaseline) {
    const rt::PageRect box{500, 100, 2000, 300};
    const auto bottom = [&box](const char* line, const char* face) {
        rt::PageItem item = text(line, 14, box, box);
        item.face = face;
        return inkedBounds(rt::qt::renderPage(strip(item), kStripWidth, kStripHeight)).bottom();
    };
    const int em = 14 * 1000 / 72;  // page units (a thousandth of an inch) to a point
    for (const char* face : {"Arial", "Times New Roman"}) {
        const int baseline = bottom("Holes", face);
        for (const char* line : {"王芳", "김민준", "西游记", "Иванова"}) {
            SCOPED_TRACE(std::string(face) + ": " + line);
            const int below = bottom(line, face) - baseline;
            EXPECT_GE(below, -em / 20);
            EXPECT_LT(below, em / 8);
        }
    }
}

// A right-to-left text stands in its box where the report's alignment puts it, as a
// left-to-right one does, whether it is laid out for its clip box or has a control character.
TEST(PagePainter, ARightToLeftTextStandsWhereItsAlignmentPutsIt) {
    const rt::PageRect box{500, 100, 2000, 300};
    const rt::PageRect tight{500, 100, 2000, 300};
    const rt::PageRect page{0, 0, kStripWidth, kStripHeight};
    for (const char* line : {"דוד כהן", "محمد الأحمد", "Cohen, דוד", "דוד\tכהן", "Holes"}) {
        for (const rt::PageRect& clip : {tight, page}) {
            for (const rt::Align align : {rt::Align::Left, rt::Align::Right, rt::Align::Center}) {
                SCOPED_TRACE(std::string(line) + " " + std::to_string(static_cast<int>(align)) +
                             (clip == page ? ", the page its clip box" : ""));
                const QRect ink = inkedBounds(rt::qt::renderPage(
                    strip(text(line, 14, box, clip, align)), kStripWidth, kStripHeight));
                ASSERT_FALSE(ink.isNull());
                EXPECT_LT(ink.width(), 1000);
                if (align == rt::Align::Left) {
                    EXPECT_GE(ink.left(), box.x - 10);
                    EXPECT_LE(ink.left(), box.x + 40);
                } else if (align == rt::Align::Right) {
                    EXPECT_GE(ink.right(), box.x + box.width - 40);
                    EXPECT_LE(ink.right(), box.x + box.width + 10);
                } else {
                    EXPECT_NEAR(ink.center().x(), box.x + box.width / 2, 40);
                }
            }
        }
    }
}

// A text reads in the direction of its first letter: the stop after a Hebrew or Arabic name
// stands at its left end, before its first letter; after a Latin name, at its right end.
TEST(PagePainter, ATextReadsInTheDirectionOfItsFirstLetter) {
    const rt::PageRect box{500, 100, 2000, 300};
    // Whether the left ends of the two texts, left-aligned, are drawn the same.
    const auto sameStart = [&box](const char* a, const char* b) {
        const auto start = [&box](const char* line) {
            return rt::qt::renderPage(strip(text(line, 14, box, box)), kStripWidth, kStripHeight)
                .copy(box.x, box.y, 60, box.height);
        };
        return start(a) == start(b);
    };
    const struct {
        const char* name;
        bool rightToLeft;
    } cases[] = {{"דוד כהן", true}, {"محمد الأحمد", true}, {"Holes", false}, {"Cohen, דוד", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string stopped = std::string(c.name) + "!";
        EXPECT_EQ(sameStart(c.name, stopped.c_str()), !c.rightToLeft);
    }
}

}  // namespace
