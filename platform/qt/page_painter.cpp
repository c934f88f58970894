#include "platform/qt/internal/page_painter.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>
#include <algorithm>

#include "platform/qt/internal/convert.h"
#include "platform/qt/internal/fonts.h"
#include "resources/resources.h"

namespace rt::qt {
namespace {

QColor colorOf(std::uint32_t rgb) {
    return QColor::fromRgb(static_cast<QRgb>(0xFF000000u | rgb));
}

QRectF rectOf(const PageRect& r) {
    return QRectF(r.x, r.y, r.width, r.height);
}

// A pen of `thickness` thousandths of an inch; 0 is the device's thinnest line.
QPen penOf(std::uint32_t color, int thickness) {
    if (color == kNoColor) return Qt::NoPen;
    QPen pen(colorOf(color));
    pen.setWidthF(thickness);
    pen.setCosmetic(thickness == 0);
    return pen;
}

int alignmentOf(Align align) {
    switch (align) {
        case Align::Right:
            return Qt::AlignRight;
        case Align::Center:
            return Qt::AlignHCenter;
        case Align::Left:
            break;
    }
    return Qt::AlignLeft;
}

void drawText(QPainter& painter, const PageItem& item) {
    if (item.clip.width <= 0 || item.clip.height <= 0) return;
    painter.save();
    painter.setClipRect(rectOf(item.clip), Qt::IntersectClip);
    painter.setFont(pageFont(item.face, item.points, item.bold, item.italic));
    painter.setPen(colorOf(item.color));
    // A QString drawn this way is plain text: no markup, no mnemonics.
    painter.drawText(rectOf(item.box),
                     alignmentOf(item.align) | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip,
                     toQString(item.text));
    painter.restore();
}

void drawImage(QPainter& painter, const PageItem& item) {
    const QString path = QString::fromStdString(res::imagePath(item.text));
    if (path.isEmpty() || !QFile::exists(path)) return;
    QSvgRenderer svg(path);
    if (svg.isValid()) svg.render(&painter, rectOf(item.box));
}

}  // namespace

void paintPage(QPainter& painter, const PageFile& page, const QRectF& target) {
    if (page.width <= 0 || page.height <= 0 || target.isEmpty()) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.translate(target.topLeft());
    painter.scale(target.width() / page.width, target.height() / page.height);
    painter.setClipRect(QRectF(0, 0, page.width, page.height), Qt::IntersectClip);
    for (const PageItem& item : page.items) {
        switch (item.kind) {
            case PageItem::Kind::Text:
                drawText(painter, item);
                break;
            case PageItem::Kind::Line:
                painter.setPen(penOf(item.color, item.thickness));
                painter.drawLine(
                    QPointF(item.box.x, item.box.y),
                    QPointF(item.box.x + item.box.width, item.box.y + item.box.height));
                break;
            case PageItem::Kind::Box:
                painter.setPen(penOf(item.color, item.thickness));
                painter.setBrush(item.fill == kNoColor ? QBrush(Qt::NoBrush)
                                                       : QBrush(colorOf(item.fill)));
                painter.drawRect(rectOf(item.box));
                break;
            case PageItem::Kind::Image:
                drawImage(painter, item);
                break;
        }
    }
    painter.restore();
}

QImage renderPage(const PageFile& page, int widthPx, int heightPx) {
    QImage image(std::max(1, widthPx), std::max(1, heightPx), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    paintPage(painter, page, QRectF(0, 0, image.width(), image.height()));
    painter.end();
    return image;
}

}  // namespace rt::qt
