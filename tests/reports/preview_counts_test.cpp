// The preview's counts where the pages and the grid do not divide evenly: a last screen that ends
// exactly on the last page, a last screen holding one page, a grid wider than the report; and the
// page-width zoom's shape, which must be the page's own.

#include <gtest/gtest.h>

#include <QScrollArea>
#include <string>
#include <vector>

#include "tests/reports/report_fixture.h"

namespace {

struct Grid {
    const char* name;
    int pages;  // five entries a page
    int across, down;
    // What the status bar shows on each screen, Next by Next, and how many cells hold a page.
    std::vector<std::pair<std::string, int>> screens;
};

class PreviewCountsTest : public testing_support::ReportFixture,
                          public testing::WithParamInterface<Grid> {
protected:
    int shownCells() const {
        const Grid& g = GetParam();
        int shown = 0;
        for (int i = 0; i < g.across * g.down; ++i) {
            auto* c =
                rt::currentWindow()->impl().find(static_cast<int>(PreviewFeq::FIRSTIMAGE + i));
            if (c && c->widget && c->widget->isVisible()) ++shown;
        }
        return shown;
    }
};

TEST_P(PreviewCountsTest, EveryScreenCountsItsPagesAndTheLastStopsPaging) {
    const Grid& g = GetParam();
    start(numbered(g.pages * 5));
    user.then([&] { user.click(reportItem("Print by Student")); });
    tickUntilDone([&] { ASSERT_TRUE(inPreview()); });
    // The grid is set by the spins' arrows, one click a step.
    for (int i = 1; i < g.across; ++i) user.then([&] { user.spinUp(PreviewFeq::PAGESACROSS); });
    for (int i = 1; i < g.down; ++i) user.then([&] { user.spinUp(PreviewFeq::PAGESDOWN); });
    for (std::size_t i = 0; i < g.screens.size(); ++i) {
        user.then([&, i] {
            const bool last = i + 1 == g.screens.size();
            ASSERT_EQ(user.fieldText(PreviewFeq::PAGESACROSS), std::to_string(g.across));
            ASSERT_EQ(user.fieldText(PreviewFeq::PAGESDOWN), std::to_string(g.down));
            EXPECT_EQ(user.status(2), g.screens[i].first) << "screen " << i + 1;
            EXPECT_EQ(shownCells(), g.screens[i].second) << "screen " << i + 1;
            EXPECT_EQ(user.isEnabled(PreviewFeq::NEXT), !last) << "screen " << i + 1;
            EXPECT_EQ(user.isEnabled(PreviewFeq::PREVIOUS), i > 0) << "screen " << i + 1;
            // Next on the last screen goes nowhere: it is disabled, and PgDn does nothing either.
            if (last)
                user.press(PreviewFeq::CURRENTPAGE, rt::Key::PgDn);
            else
                user.click(PreviewFeq::NEXT);
        });
    }
    user.then([&] {
        EXPECT_EQ(user.status(2), g.screens.back().first) << "PgDn past the last screen";
        EXPECT_EQ(shownCells(), g.screens.back().second);
        user.click(PreviewFeq::EXIT);
    });
    run();
    EXPECT_TRUE(tmpEmpty());
}

const Grid kGrids[] = {
    {"EightInTwoByTwoEndExactly", 8, 2, 2, {{"Pages 1-4 of 8", 4}, {"Pages 5-8 of 8", 4}}},
    {"NineInTwoByTwoLeaveOne",
     9,
     2,
     2,
     {{"Pages 1-4 of 9", 4}, {"Pages 5-8 of 9", 4}, {"Page 9 of 9", 1}}},
    {"FiveInTwoByTwoLeaveOne", 5, 2, 2, {{"Pages 1-4 of 5", 4}, {"Page 5 of 5", 1}}},
    {"SixInThreeByTwoFillOneScreen", 6, 3, 2, {{"Pages 1-6 of 6", 6}}},
    {"SevenInThreeAcross",
     7,
     3,
     1,
     {{"Pages 1-3 of 7", 3}, {"Pages 4-6 of 7", 3}, {"Page 7 of 7", 1}}},
    {"ThreeInAGridOfFour", 3, 4, 1, {{"Pages 1-3 of 3", 3}}},
    {"FourOneByOne",
     4,
     1,
     1,
     {{"Page 1 of 4", 1}, {"Page 2 of 4", 1}, {"Page 3 of 4", 1}, {"Page 4 of 4", 1}}},
};

INSTANTIATE_TEST_SUITE_P(Grids, PreviewCountsTest, testing::ValuesIn(kGrids),
                         [](const auto& info) { return std::string(info.param.name); });

// Zoomed to the page width, the page keeps the shape of a page: its height to its width is the
// page's own, whatever the window's width.
class PageWidthZoomTest : public testing_support::ReportFixture {};

TEST_F(PageWidthZoomTest, KeepsThePagesShapeInEveryWindow) {
    const int windows[][2] = {{400, 300}, {700, 500}, {300, 600}};
    start(numbered(10));
    user.then([&] { user.click(reportItem("Print by Student")); });
    int pageWidth = 0, pageHeight = 0;
    tickUntilDone([&] {
        ASSERT_TRUE(inPreview());
        pageWidth = rt::currentWindow()->imageWidth(static_cast<int>(PreviewFeq::FIRSTIMAGE));
        pageHeight = rt::currentWindow()->imageHeight(static_cast<int>(PreviewFeq::FIRSTIMAGE));
        ASSERT_GT(pageWidth, 0);
        ASSERT_GT(pageHeight, pageWidth) << "a portrait page";
        user.clickImage(PreviewFeq::FIRSTIMAGE);
    });
    for (const auto& size : windows) {
        user.then([&, size] { user.resize(size[0], size[1]); });
        user.then([&, size] {
            EXPECT_EQ(user.status(3), "Zoom (Page Width)");
            rt::Window& w = *rt::currentWindow();
            auto* area = qobject_cast<QScrollArea*>(
                w.impl().find(static_cast<int>(PreviewFeq::ZOOMIMAGE))->widget.data());
            ASSERT_NE(area, nullptr);
            const QSize shown = area->widget()->size();
            ASSERT_GT(shown.width(), 0);
            // The natural size is in dialog units, the shown one in pixels; within a unit of
            // rounding either way.
            const double want = static_cast<double>(shown.width()) * pageHeight * w.impl().unitY /
                                (pageWidth * w.impl().unitX);
            EXPECT_NEAR(shown.height(), want, 1.0 + w.impl().unitY)
                << "window " << size[0] << "x" << size[1] << ": page shown " << shown.width() << "x"
                << shown.height() << ", page " << pageWidth << "x" << pageHeight;
        });
    }
    user.then([&] { user.click(PreviewFeq::EXIT); });
    run();
}

}  // namespace
