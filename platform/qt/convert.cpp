#include "platform/qt/internal/convert.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

#include "platform/runtime/charset.h"
#include "platform/runtime/text.h"
#include "resources/resources.h"

namespace rt::qt {

QString toQString(std::string_view windows1252) {
    const std::u16string u = rt::toUtf16(windows1252);
    return QString(reinterpret_cast<const QChar*>(u.data()), static_cast<qsizetype>(u.size()));
}

std::string fromQString(const QString& text, QString* leftOut) {
    std::string out;
    std::u16string left;
    rt::fromUtf16(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                                      static_cast<std::size_t>(text.size())),
                  out, leftOut ? &left : nullptr);
    if (leftOut)
        *leftOut = QString(reinterpret_cast<const QChar*>(left.data()),
                           static_cast<qsizetype>(left.size()));
    return out;
}

bool isStorable(QChar c) {
    return rt::isStorable(c.unicode());
}

namespace {

// The program's images are SVG drawings; a name that is not one gives a null image.
QString resourceFor(std::string_view name) {
    const QString path = QString::fromStdString(res::imagePath(name));
    return QFile::exists(path) ? path : QString();
}

QPixmap render(const QString& path, int scale) {
    if (!path.endsWith(QLatin1String(".svg"))) return QPixmap(path);
    QSvgRenderer svg(path);
    if (!svg.isValid()) return {};
    QPixmap pixmap(svg.defaultSize() * scale);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    svg.render(&painter);
    return pixmap;
}

}  // namespace

QPixmap image(std::string_view name) {
    const QString path = resourceFor(name);
    return path.isEmpty() ? QPixmap() : render(path, 1);
}

// Rendered at two scales so buttons stay crisp at their size and on high-density screens.
QIcon icon(std::string_view name) {
    const QString path = resourceFor(name);
    if (path.isEmpty()) return {};
    QIcon result;
    result.addPixmap(render(path, 1));
    result.addPixmap(render(path, 2));
    return result;
}

}  // namespace rt::qt
