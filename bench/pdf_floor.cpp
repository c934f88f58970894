/*
 * Draws a sequence of stored page files into one PDF with Qt's own writer and painter. Each page
 * is read into the same PageFile object and its items are painted in their stored order, so later
 * items cover earlier ones. Fonts and parsed pictures are kept in maps for the length of the call,
 * and pens and brushes are set anew for the items that use them. The result is false when there
 * are no pages, a page cannot be read, or the painter or writer reports failure.
 */
#include "bench/pdf_floor.h"

#include <QFont>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPen>
#include <QSvgRenderer>
#include <map>
#include <memory>
#include <tuple>

#include "platform/qt/internal/convert.h"
#include "platform/qt/internal/fonts.h"
#include "platform/runtime/page_file.h"
#include "resources/resources.h"

namespace bench {
namespace {

QColor colorOf(std::uint32_t rgb) {
    // The stored colour has no alpha, so the top byte is filled in: 0x102030 becomes 0xFF102030,
    // fully opaque.
    return QColor::fromRgb(static_cast<QRgb>(0xFF000000u | rgb));
}

QPen penOf(std::uint32_t color, int thickness) {
    if (color == rt::kNoColor) return Qt::NoPen;
    QPen pen(colorOf(color));
    pen.setWidthF(thickness);
    // Thickness is in the painter's scaled units, thousandths of an inch. A thickness of 0 gives a
    // cosmetic pen, which ignores the scale and draws the thinnest line.
    pen.setCosmetic(thickness == 0);
    return pen;
}

int alignmentOf(rt::Align align) {
    return align == rt::Align::Right    ? Qt::AlignRight
           : align == rt::Align::Center ? Qt::AlignHCenter
                                        : Qt::AlignLeft;
}

}  // namespace

bool writeFloorPdf(const std::vector<std::string>& pages, const std::string& path) {
    if (pages.empty()) return false;
    rt::PageFile page;
    // The first page is read before the writer exists because its size sets the page size of the
    // whole file; the sizes of later pages are not consulted.
    if (!rt::readPageFile(pages.front(), page)) return false;
    QPdfWriter writer(QString::fromStdString(path));
    writer.setTitle(QStringLiteral("Scrivelander"));
    writer.setCreator(QStringLiteral("Scrivelander"));
    // Page sizes are in thousandths of an inch, so a width of 8500 becomes 8.5 inches.
    writer.setPageSize(
        QPageSize(QSizeF(page.width / 1000.0, page.height / 1000.0), QPageSize::Inch));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    // Declared after the writer so that it is destroyed first on an early return; a painter must
    // not outlive the device it paints on.
    QPainter painter;
    if (!painter.begin(&writer)) return false;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Thousandths of an inch, once for the whole file.
    painter.scale(writer.resolution() / 1000.0, writer.resolution() / 1000.0);
    using FontKey = std::tuple<std::string, int, bool, bool>;
    std::map<FontKey, QFont> fonts;
    FontKey current;
    std::map<std::string, std::unique_ptr<QSvgRenderer>> pictures;
    // Needed because a default key (empty face, 0 points) could equal the first item's key, and
    // its font would then not be set.
    bool fontSet = false;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        // Page 0 has already been read and the writer starts on a blank page, so reading and
        // newPage() apply from the second page on.
        if (i > 0 && (!rt::readPageFile(pages[i], page) || !writer.newPage())) return false;
        for (const rt::PageItem& item : page.items) {
            const QRectF box(item.box.x, item.box.y, item.box.width, item.box.height);
            switch (item.kind) {
                case rt::PageItem::Kind::Text: {
                    FontKey key{item.face, item.points, item.bold, item.italic};
                    if (!fontSet || key != current) {
                        auto it = fonts.find(key);
                        if (it == fonts.end())
                            it = fonts
                                     .emplace(
                                         key,
                                         rt::qt::pageFont(
                                             rt::qt::fromQString(QString::fromUtf8(
                                                 item.face.data(), qsizetype(item.face.size()))),
                                             item.points, item.bold, item.italic))
                                     .first;
                        painter.setFont(it->second);
                        // The key can be moved from here because the map has taken its own copy.
                        current = std::move(key);
                        fontSet = true;
                    }
                    painter.setPen(colorOf(item.color));
                    // Without clipping, text wider than its box is still drawn in full.
                    painter.drawText(
                        box,
                        alignmentOf(item.align) | Qt::AlignTop | Qt::TextSingleLine |
                            Qt::TextDontClip,
                        QString::fromUtf8(item.text.data(), qsizetype(item.text.size())));
                    break;
                }
                case rt::PageItem::Kind::Line:
                    painter.setPen(penOf(item.color, item.thickness));
                    // The box's width and height serve as the offset to the far end: from (1000,
                    // 2000) with width 500 and height 0 the line ends at (1500, 2000).
                    painter.drawLine(box.topLeft(),
                                     box.topLeft() + QPointF(box.width(), box.height()));
                    break;
                case rt::PageItem::Kind::Box:
                    painter.setPen(penOf(item.color, item.thickness));
                    painter.setBrush(item.fill == rt::kNoColor ? QBrush(Qt::NoBrush)
                                                               : QBrush(colorOf(item.fill)));
                    painter.drawRect(box);
                    break;
                case rt::PageItem::Kind::Image: {
                    // Each picture parsed once for the whole file.
                    auto it = pictures.find(item.text);
                    if (it == pictures.end())
                        it = pictures
                                 .emplace(item.text,
                                          std::make_unique<QSvgRenderer>(
                                              QString::fromStdString(res::imagePath(item.text))))
                                 .first;
                    // A picture that did not parse is left out of the page without failing the
                    // file.
                    if (it->second->isValid()) it->second->render(&painter, box);
                    break;
                }
            }
        }
    }
    // Ending the painter finishes the document, so its result is part of the answer.
    return painter.end();
}

}  // namespace bench
