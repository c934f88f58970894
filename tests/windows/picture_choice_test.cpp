// A picture among others of its group: framed and filled in the palette's colours, so the chosen
// one, and the one under the mouse, stand out in a light palette as in a dark one.

#include <gtest/gtest.h>
#include <QApplication>
#include <QImage>
#include <QPalette>
#include <QPixmap>

#include "platform/qt/internal/widgets.h"

namespace {

QPalette paletteOf(QColor button, QColor mid, QColor highlight) {
    QPalette p = QApplication::palette();
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::Button, button);
        p.setColor(group, QPalette::Mid, mid);
        p.setColor(group, QPalette::Highlight, highlight);
    }
    return p;
}

struct Case {
    const char* what;
    bool dark;
    bool chosen;
    bool underMouse;
    QPalette::ColorRole edge;    // the frame
    QPalette::ColorRole inside;  // between the frame and the picture
};

TEST(PictureChoice, TheChosenAndTheHoveredStandOutInTheirPalettesColours) {
    const QPalette light =
        paletteOf(QColor(0xef, 0xef, 0xef), QColor(0xa0, 0xa0, 0xa0), QColor(0x30, 0x8c, 0xc6));
    const QPalette dark =
        paletteOf(QColor(0x35, 0x35, 0x35), QColor(0x60, 0x60, 0x60), QColor(0x2a, 0x82, 0xda));
    // At its own size and at twice it, as the program's pictures come: the larger is never
    // shown stretched to the button.
    QIcon picture;
    for (int side : {8, 16}) {
        QPixmap pixels(side, side);
        pixels.fill(QColor(0x80, 0x00, 0x00));
        picture.addPixmap(pixels);
    }
    const Case cases[] = {
        {"light, plain", false, false, false, QPalette::Mid, QPalette::Button},
        {"light, under the mouse", false, false, true, QPalette::Highlight, QPalette::Button},
        {"light, chosen", false, true, false, QPalette::Highlight, QPalette::Highlight},
        {"dark, plain", true, false, false, QPalette::Mid, QPalette::Button},
        {"dark, chosen", true, true, true, QPalette::Highlight, QPalette::Highlight},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rt::qt::PictureChoice button(nullptr);
        const QPalette& colours = c.dark ? dark : light;
        button.setPalette(colours);
        button.setIcon(picture);
        button.setIconSize(QSize(8, 8));
        button.resize(24, 24);
        button.setChecked(c.chosen);
        button.setAttribute(Qt::WA_UnderMouse, c.underMouse);
        const QImage shot = button.grab().toImage();
        const QColor edge = colours.color(QPalette::Active, c.edge);
        EXPECT_EQ(shot.pixelColor(0, 12), edge);
        EXPECT_EQ(shot.pixelColor(12, 23), edge);
        EXPECT_EQ(shot.pixelColor(1, 12), colours.color(QPalette::Active, c.inside));
        EXPECT_EQ(shot.pixelColor(4, 4), colours.color(QPalette::Active, c.inside));
        EXPECT_EQ(shot.pixelColor(12, 12), QColor(0x80, 0x00, 0x00)) << "the picture in the middle";
    }
}

}  // namespace
