// Page images on a window: a page file shown at its natural size and scaled, scrolling, the
// click alert, and pages that cannot be read.

#include <gtest/gtest.h>

#include <QImage>
#include <QScrollArea>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "platform/qt/internal/page_painter.h"
#include "platform/qt/internal/window_impl.h"
#include "platform/runtime/dialogs.h"
#include "platform/runtime/page_file.h"
#include "platform/runtime/window.h"
#include "tests/support/scripted_test.h"

namespace {

using rt::control;
using rt::ControlKind;
using rt::Event;

constexpr int kImage = 10;
constexpr int kOther = 11;

// Every test starts from the same page, both written to disk and kept in memory. The window is
// given the file's path through setText, while the painter can draw the copy in memory, so the two
// drawings can be compared. The user's steps are queued on the inherited script before the accept
// loop that they drive.
class PageImageTest : public testing_support::ScriptedTest {
protected:
    PageImageTest() {
        // A letter page, its top-left quarter black.
        rt::PageFile page;
        // Page measures are thousandths of an inch: 8500 by 11000 is 8.5 by 11 inches, and the box
        // of 4250 by 5500 covers half of each side.
        page.width = 8500;
        page.height = 11000;
        rt::PageItem box;
        box.kind = rt::PageItem::Kind::Box;
        box.box = {0, 0, 4250, 5500};
        box.color = rt::kNoColor;
        box.fill = 0x000000;
        page.items.push_back(box);
        pagePath = files_.file("page.svp");
        EXPECT_TRUE(rt::writePageFile(pagePath, page));
        // The local page hides the member of the same name, hence the explicit this.
        this->page = page;
    }

    rt::WindowDeclaration declaration(bool alerts) {
        rt::WindowDeclaration w;
        w.caption = "Pages";
        w.width = 300;
        w.height = 200;
        auto image = control(ControlKind::PageImage, kImage).at(0, 0, 150, 150).scroll(true, true);
        if (alerts) image.alert(rt::Key::MouseLeft);
        // The button stands clear of the image, which ends at 150 across. Its click is what ends
        // the accept loops below.
        w.controls = {image, control(ControlKind::Button, kOther, "Other").at(200, 5, 40, 14)};
        return w;
    }

    // The page as the control draws it now.
    QImage shown(rt::Window& w, int feq = kImage) {
        // The scroll area's inner widget is grabbed, not the area itself, so the picture holds the
        // whole page rather than the part scrolled into view. The cast gives null for another kind
        // of widget, so feq must name a page image on an open window.
        auto* area = qobject_cast<QScrollArea*>(w.impl().find(feq)->widget.data());
        return area->widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    std::string pagePath;
    rt::PageFile page;
};

TEST_F(PageImageTest, APageShowsAtItsNaturalSizeAndScaledAsTheDrawingOfThePainter) {
    rt::Window w(declaration(false));
    w.open();
    EXPECT_EQ(w.imageWidth(kImage), 0) << "no page loaded yet";
    w.setText(kImage, pagePath);
    const int width = w.imageWidth(kImage), height = w.imageHeight(kImage);
    ASSERT_GT(width, 0);
    ASSERT_GT(height, 0);

    // At its natural size the page is 8.5 by 11 inches at the screen's resolution.
    w.setImageSize(kImage, width, height);
    auto* area = qobject_cast<QScrollArea*>(w.impl().find(kImage)->widget.data());
    ASSERT_NE(area, nullptr);
    // At 96 dots an inch, for example, this expects about 816 by 1056 pixels; the 3 pixels allow
    // for rounding.
    EXPECT_NEAR(area->widget()->width(), 8.5 * area->logicalDpiX(), 3.0);
    EXPECT_NEAR(area->widget()->height(), 11 * area->logicalDpiY(), 3.0);

    // Scaled to half, it is what the painter draws for the same page at that size.
    w.setImageSize(kImage, width / 2, height / 2);
    const QImage got = shown(w);
    const QImage want =
        rt::qt::renderPage(page, got.width(), got.height()).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(got.size(), want.size());
    // The box's two inner edges are together half the width plus half the height long, so the
    // limit allows a seam two pixels thick. For a picture of 408 by 528 the seam is 468 pixels and
    // the limit 936.
    int differing = 0;
    for (int y = 0; y < got.height(); ++y)
        for (int x = 0; x < got.width(); ++x)
            if (got.pixel(x, y) != want.pixel(x, y)) ++differing;
    EXPECT_LE(differing, got.width() + got.height()) << "at most the edge of the box differs";
    EXPECT_EQ(qGray(got.pixel(got.width() / 4, got.height() / 4)), 0);
    EXPECT_EQ(qGray(got.pixel(got.width() * 3 / 4, got.height() * 3 / 4)), 255) << "white page";

    // A size of nothing or less reaches the toolkit as nothing.
    w.setImageSize(kImage, -4, -100);
    EXPECT_EQ(area->widget()->size(), QSize(0, 0));
    w.close();
}

TEST_F(PageImageTest, APageLargerThanItsBoxScrollsWhereTheControlHasScrollBars) {
    rt::Window w(declaration(false));
    w.open();
    w.setText(kImage, pagePath);
    w.setImageSize(kImage, 100, 100);
    EXPECT_FALSE(user.showsScrollBar(kImage, true));
    EXPECT_FALSE(user.showsScrollBar(kImage, false));
    w.setImageSize(kImage, 400, 500);
    EXPECT_TRUE(user.showsScrollBar(kImage, true));
    EXPECT_TRUE(user.showsScrollBar(kImage, false));
    // The page still overflows both ways at this size, so the bar that goes does so because of
    // this call alone.
    w.setScrollBars(kImage, false, true);
    EXPECT_FALSE(user.showsScrollBar(kImage, true));
    EXPECT_TRUE(user.showsScrollBar(kImage, false));
    w.close();
}

TEST_F(PageImageTest, ALeftClickOnThePageIsAnAlertOnlyWhenTheControlAsksForIt) {
    for (const bool alerts : {true, false}) {
        rt::Window w(declaration(alerts));
        w.open();
        w.setText(kImage, pagePath);
        w.setImageSize(kImage, 100, 120);
        user.then([&] { user.clickImage(kImage); });
        // Queued last, since this click is the loop's way out, also when the image raises no
        // alert.
        user.then([&] { user.click(kOther); });
        std::vector<int> alerted;
        while (w.accept()) {
            // Field and key are packed into one number, so comparing with a one-element vector
            // checks the field, the key and that there was exactly one alert.
            if (w.event() == Event::AlertKey) alerted.push_back(w.field() * 100 + w.keyCode());
            if (w.event() == Event::Accepted && w.field() == kOther) break;
        }
        w.close();
        if (alerts)
            EXPECT_EQ(alerted, std::vector<int>{kImage * 100 + rt::Key::MouseLeft});
        else
            EXPECT_TRUE(alerted.empty());
    }
}

TEST_F(PageImageTest, APageThatCannotBeReadShowsBlankAndTheUserIsToldOnce) {
    const std::string damaged = files_.file("damaged.svp");
    std::ofstream(damaged, std::ios::binary) << "SVPG\x01\x00\x00\x00garbage";
    for (const std::string& bad : {damaged, files_.file("missing.svp")}) {
        rt::Window w(declaration(false));
        w.open();
        w.create(kImage + 100, ControlKind::PageImage, 0);
        // A good page goes in first. Its top-left quarter is black, so the white pixel tested
        // below shows that the failed load also cleared the old page.
        w.setText(kImage, pagePath);
        w.setText(kImage, bad);
        w.setText(kImage + 100, bad);  // the same page again in another control
        w.setImageSize(kImage, 100, 120);
        EXPECT_EQ(w.imageWidth(kImage), 0);
        const QImage blank = shown(w);
        ASSERT_FALSE(blank.isNull());
        EXPECT_EQ(blank.pixel(blank.width() / 4, blank.height() / 4), qRgb(255, 255, 255));

        user.answer(rt::Button::Ok);
        user.then([&] { user.click(kOther); });
        // The count is taken after both failed loads and compared after the loop, so the single
        // message must come while the window accepts input. It is relative because the second
        // round still sees the first one's message.
        const std::size_t before = user.messages().size();
        while (w.accept())
            if (w.event() == Event::Accepted && w.field() == kOther) break;
        w.close();
        ASSERT_EQ(user.messages().size(), before + 1) << bad;
        EXPECT_NE(user.messages().back().text.find(bad), std::string::npos);
    }
}

}  // namespace
