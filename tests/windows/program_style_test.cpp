// The program's style makes the menu bar's overflow pictures only when the button shows; the
// button must still show the desktop style's own.

#include <gtest/gtest.h>
#include <QApplication>
#include <QImage>
#include <QMenuBar>
#include <QPainter>
#include <QProxyStyle>
#include <QToolButton>
#include <QWidget>

namespace {

TEST(ProgramStyle, TheOverflowButtonOfANarrowMenuBarShowsTheDesktopStylesPicture) {
    auto* style = qobject_cast<QProxyStyle*>(QApplication::style());
    ASSERT_NE(style, nullptr);
    QWidget top;
    auto* bar = new QMenuBar(&top);
    for (const char* title : {"&File", "&Book", "&Reports", "&Window", "&Help"})
        bar->addMenu(QString::fromLatin1(title));
    bar->setGeometry(0, 0, 70, bar->sizeHint().height());
    top.resize(70, 60);
    top.show();
    QApplication::processEvents();
    auto* more = bar->findChild<QToolButton*>(QStringLiteral("qt_menubar_ext_button"));
    ASSERT_NE(more, nullptr);
    ASSERT_TRUE(more->isVisible());

    const QIcon shown = more->icon();
    const QIcon own =
        style->baseStyle()->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton, nullptr, bar);
    const QSize size = more->iconSize();
    ASSERT_FALSE(own.pixmap(size).isNull());
    EXPECT_FALSE(shown.isNull());
    EXPECT_EQ(shown.pixmap(size).toImage(), own.pixmap(size).toImage());
    EXPECT_EQ(shown.actualSize(size), own.actualSize(size));
    // Drawn straight onto a painter, as some widgets draw their icons.
    const auto painted = [size](const QIcon& icon) {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        icon.paint(&painter, QRect(QPoint(), size));
        return image;
    };
    EXPECT_EQ(painted(shown), painted(own));
}

}  // namespace
