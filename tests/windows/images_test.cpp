// The images windows show are the program's drawings: the pixels rendered when the program was
// built must be what rendering the drawing gives now, at both scales, for every drawing.

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

#include "platform/qt/internal/convert.h"

namespace {

QImage drawn(const QString& path, int scale) {
    QSvgRenderer svg(path);
    QImage image(svg.defaultSize() * scale, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    svg.render(&painter);
    return image;
}

QImage comparable(const QPixmap& pixmap) {
    return pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

TEST(Images, WindowsShowEachDrawingAsItDrawsAtBothScales) {
    const QStringList drawings = QDir(":/images").entryList({"*.svg"}, QDir::Files);
    ASSERT_EQ(drawings.size(), 40);
    for (const QString& file : drawings) {
        SCOPED_TRACE(file.toStdString());
        const QString path = ":/images/" + file;
        const std::string name = file.toStdString();
        const QImage one = drawn(path, 1);
        const QImage two = drawn(path, 2);
        // Each scale has its own pixels, or the icon would be one scaled from the other.
        ASSERT_TRUE(QFile::exists(":/pixels/" + QFileInfo(file).completeBaseName() + "@1.px"));
        ASSERT_TRUE(QFile::exists(":/pixels/" + QFileInfo(file).completeBaseName() + "@2.px"));
        EXPECT_EQ(comparable(rt::qt::image(name)), one);
        const QIcon icon = rt::qt::icon(name);
        EXPECT_EQ(comparable(icon.pixmap(one.size())), one);
        EXPECT_EQ(comparable(icon.pixmap(two.size())), two);
    }
}

}  // namespace
