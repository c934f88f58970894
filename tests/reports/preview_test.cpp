// The preview through the user seam: paging, the grid, zooming, and its two dialogs.

#include <gtest/gtest.h>

#include <QScrollArea>
#include <string>

#include "tests/reports/report_fixture.h"

namespace {

class PreviewTest : public testing_support::ReportFixture {
protected:
    // Opens the preview of `entries` entries (five a page) and runs `steps` in it.
    void preview(int entries, std::function<void()> steps) {
        start(numbered(entries));
        user.then([&] { user.click(reportItem("Print by Student")); });
        tickUntilDone(std::move(steps));
    }
    bool shown(rt::AnyControl feq) {
        auto* c = rt::currentWindow()->impl().find(feq);
        return c && c->widget && c->widget->isVisible();
    }
};

TEST_F(PreviewTest, TenPagesInATwoByTwoGridPageByScreenfuls) {
    preview(50, [&] {
        EXPECT_TRUE(rt::currentWindow()->maximized());
        EXPECT_EQ(user.status(2), "Page 1 of 10");
        EXPECT_EQ(user.status(3), "No Zoom");
        EXPECT_EQ(user.tooltip(PreviewFeq::CURRENTPAGE), "Enter a page number from 1 to 10");
        user.spinUp(PreviewFeq::PAGESACROSS);
    });
    user.then([&] { user.spinUp(PreviewFeq::PAGESDOWN); });
    user.then([&] {
        EXPECT_EQ(user.status(2), "Pages 1-4 of 10");
        EXPECT_FALSE(user.isEnabled(PreviewFeq::PREVIOUS));
        user.click(PreviewFeq::NEXT);
    });
    user.then([&] {
        EXPECT_EQ(user.status(2), "Pages 5-8 of 10");
        user.press(PreviewFeq::CURRENTPAGE, rt::Key::PgDn);
    });
    user.then([&] {
        EXPECT_EQ(user.status(2), "Pages 9-10 of 10");
        EXPECT_TRUE(shown(PreviewFeq::FIRSTIMAGE + 1));
        EXPECT_FALSE(shown(PreviewFeq::FIRSTIMAGE + 2));
        EXPECT_FALSE(shown(PreviewFeq::FIRSTFRAME + 3));
        EXPECT_FALSE(user.isEnabled(PreviewFeq::NEXT));
        user.click(PreviewFeq::PREVIOUS);
    });
    user.then([&] {
        EXPECT_EQ(user.status(2), "Pages 5-8 of 10");
        user.press(PreviewFeq::CURRENTPAGE, rt::Key::PgUp);
    });
    user.then([&] {
        EXPECT_EQ(user.status(2), "Pages 1-4 of 10");
        // The third cell of the grid at page 5 zooms page 7 to the page width.
        user.click(PreviewFeq::NEXT);
    });
    user.then([&] { user.clickImage(PreviewFeq::FIRSTIMAGE + 2); });
    user.then([&] {
        EXPECT_EQ(user.status(2), "Page 7 of 10");
        EXPECT_EQ(user.status(3), "Zoom (Page Width)");
        EXPECT_FALSE(user.showsScrollBar(PreviewFeq::ZOOMIMAGE, true));
        // The page, taller than the window, scrolls down; its bar stands beside the page, never
        // over its right margin.
        EXPECT_TRUE(user.showsScrollBar(PreviewFeq::ZOOMIMAGE, false));
        rt::Window& w = *rt::currentWindow();
        auto* area = qobject_cast<QScrollArea*>(
            w.impl().find(static_cast<int>(PreviewFeq::ZOOMIMAGE))->widget.data());
        ASSERT_NE(area, nullptr);
        EXPECT_LE(area->widget()->width(), area->viewport()->width());
        EXPECT_GE(area->widget()->width(), area->viewport()->width() - 2 * w.impl().unitX)
            << "the page still takes the width there is";
        EXPECT_TRUE(user.isChecked(PreviewFeq::ZOOMPAGEWIDTH));
        EXPECT_FALSE(user.isChecked(PreviewFeq::ZOOMNOZOOM));
        user.clickImage(PreviewFeq::ZOOMIMAGE);
    });
    user.then([&] {
        EXPECT_EQ(user.status(2), "Pages 7-10 of 10");
        EXPECT_EQ(user.status(3), "No Zoom");
        user.click(PreviewFeq::EXIT);
    });
    run();
    EXPECT_TRUE(tmpEmpty());
}

TEST_F(PreviewTest, EveryZoomShowsThePageAtItsNaturalSizeTimesTheFactor) {
    const struct {
        rt::AnyControl item;
        double factor;
        const char* zone;
    } zooms[] = {{PreviewFeq::ZOOM50, 0.5, "Zoom (50%)"},
                 {PreviewFeq::ZOOM75, 0.75, "Zoom (75%)"},
                 {PreviewFeq::ZOOM100, 1.0, "Zoom (100%)"},
                 {PreviewFeq::ZOOM200, 2.0, "Zoom (200%)"},
                 {PreviewFeq::ZOOM300, 3.0, "Zoom (300%)"}};
    int width = 0, height = 0;
    preview(10, [&] {
        rt::Window& w = *rt::currentWindow();
        width = w.imageWidth(static_cast<int>(PreviewFeq::FIRSTIMAGE));
        height = w.imageHeight(static_cast<int>(PreviewFeq::FIRSTIMAGE));
        ASSERT_GT(width, 0);
        user.click(zooms[0].item);
    });
    for (std::size_t i = 0; i < std::size(zooms); ++i) {
        user.then([&, i] {
            const auto& z = zooms[i];
            rt::Window& w = *rt::currentWindow();
            EXPECT_EQ(user.status(3), z.zone);
            auto* area = qobject_cast<QScrollArea*>(
                w.impl().find(static_cast<int>(PreviewFeq::ZOOMIMAGE))->widget.data());
            ASSERT_NE(area, nullptr);
            const QSize want(qRound(static_cast<int>(width * z.factor) * w.impl().unitX),
                             qRound(static_cast<int>(height * z.factor) * w.impl().unitY));
            EXPECT_EQ(area->widget()->size(), want) << z.zone;
            EXPECT_TRUE(user.isChecked(z.item));
            if (i + 1 < std::size(zooms)) return user.click(zooms[i + 1].item);
            EXPECT_TRUE(user.showsScrollBar(PreviewFeq::ZOOMIMAGE, true))
                << "300% is wider than the window";
            user.click(PreviewFeq::PRINT);
        });
    }
    // No printer here is the usual case in tests: the PDF offer is declined, and the teacher is
    // back in the preview, which then leaves.
    user.cancelFile();
    user.then([&] {
        EXPECT_TRUE(inPreview()) << "declining the PDF file leaves the preview open";
        EXPECT_TRUE(user.messages().empty());
        user.click(PreviewFeq::EXIT);
    });
    run();
    EXPECT_EQ(user.fileRequests().size(), 1u);
}

// Enter is OK in both dialogs, as in every dialog of the desktop; a page past either end typed
// into the jump dialog goes to the nearest page there is, as it does in the toolbar's field.
TEST_F(PreviewTest, EnterIsOKInBothDialogsAndAJumpPastTheEndGoesToTheNearestPage) {
    struct Jump {
        const char* typed;
        const char* status;
    };
    const std::vector<Jump> jumps = {
        {"4", "Page 4 of 10"}, {"99", "Page 10 of 10"}, {"0", "Page 1 of 10"}};
    preview(50, [&] { user.click(PreviewFeq::JUMP); });
    for (const Jump& jump : jumps) {
        user.then([&] {
            EXPECT_EQ(user.caption(), "Jump to a Report Page");
            user.replace(JumpFeq::JUMPPAGE, jump.typed);
            user.press(JumpFeq::JUMPPAGE, rt::Key::Enter);
        });
        user.then([&] {
            EXPECT_EQ(user.status(2), jump.status) << "typed " << jump.typed;
            user.click(PreviewFeq::JUMP);
        });
    }
    user.then([&] { user.click(JumpFeq::CANCELBUTTON); });
    user.then([&] { user.click(PreviewFeq::CHANGEDISPLAY); });
    user.then([&] {
        EXPECT_EQ(user.caption(), "Change the Report Display");
        user.spinUp(DisplayFeq::INPUT_PAGESDOWN);
        user.press(DisplayFeq::INPUT_PAGESDOWN, rt::Key::Enter);
    });
    user.then([&] {
        EXPECT_EQ(user.fieldText(PreviewFeq::PAGESDOWN), "2");
        user.click(PreviewFeq::EXIT);
    });
    run();
}

// The grid typed into both of its fields, each left with Tab, as a person sets it.
TEST_F(PreviewTest, AGridTypedIntoBothFieldsIsShown) {
    preview(50, [&] {
        user.replace(PreviewFeq::PAGESACROSS, "2");
        user.tabKey();
    });
    user.then([&] {
        EXPECT_EQ(user.status(2), "Pages 1-2 of 10");
        user.replace(PreviewFeq::PAGESDOWN, "2");
        user.tabKey();
    });
    user.then([&] {
        EXPECT_EQ(user.fieldText(PreviewFeq::PAGESACROSS), "2");
        EXPECT_EQ(user.fieldText(PreviewFeq::PAGESDOWN), "2");
        EXPECT_EQ(user.status(2), "Pages 1-4 of 10");
        user.click(PreviewFeq::EXIT);
    });
    run();
}

TEST_F(PreviewTest, OnePageDisablesPagingAndThePopUpMarksTheMode) {
    preview(3, [&] {
        EXPECT_FALSE(user.isEnabled(PreviewFeq::CURRENTPAGE));
        EXPECT_FALSE(user.isEnabled(PreviewFeq::PAGESACROSS));
        EXPECT_FALSE(user.isEnabled(PreviewFeq::PAGESDOWN));
        EXPECT_EQ(user.status(2), "Page 1 of 1");
        user.dismissPopup();
        user.click(PreviewFeq::ZOOMBUTTON);
    });
    user.then([&] {
        ASSERT_EQ(user.popups().size(), 1u);
        EXPECT_TRUE(user.popups()[0][0].checked) << "No Zoom carries the mark";
        EXPECT_EQ(user.status(3), "No Zoom") << "dismissing changes nothing";
        user.answerPopup("200%");
        user.click(PreviewFeq::ZOOMBUTTON);
    });
    user.then([&] {
        EXPECT_EQ(user.status(3), "Zoom (200%)");
        user.closeBox();
    });
    run();
    EXPECT_TRUE(tmpEmpty());
}

TEST_F(PreviewTest, OutOfRangeValuesNeverReachTheGridOrThePage) {
    preview(50, [&] {
        user.replace(PreviewFeq::PAGESACROSS, "55");
        user.tabKey();
    });
    user.then([&] {
        EXPECT_EQ(user.fieldText(PreviewFeq::PAGESACROSS), "10");
        user.replace(PreviewFeq::PAGESDOWN, "0");
        user.tabKey();
    });
    user.then([&] {
        EXPECT_EQ(user.fieldText(PreviewFeq::PAGESDOWN), "1");
        user.replace(PreviewFeq::CURRENTPAGE, "99999");
        user.tabKey();
    });
    user.then([&] {
        EXPECT_EQ(user.status(2), "Page 10 of 10");
        // The jump dialog: a page past the end typed and OK.
        user.click(PreviewFeq::JUMP);
    });
    user.then([&] {
        EXPECT_EQ(user.caption(), "Jump to a Report Page");
        user.replace(JumpFeq::JUMPPAGE, "7");
        user.click(JumpFeq::OKBUTTON);
    });
    user.then([&] {
        EXPECT_EQ(user.status(2), "Pages 7-10 of 10");
        user.click(PreviewFeq::CHANGEDISPLAY);
    });
    user.then([&] {
        EXPECT_EQ(user.caption(), "Change the Report Display");
        user.spinDown(DisplayFeq::INPUT_PAGESACROSS);
        user.click(DisplayFeq::OK);
    });
    user.then([&] {
        EXPECT_EQ(user.fieldText(PreviewFeq::PAGESACROSS), "9");
        user.click(PreviewFeq::EXIT);
    });
    run();
}

}  // namespace
