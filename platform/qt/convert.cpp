#include "platform/qt/internal/convert.h"

#include <QFile>
#include <QPainter>
#include <QPixmapCache>
#include <QResource>
#include <QSvgRenderer>
#include <QXmlStreamReader>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/runtime/charset.h"
#include "platform/runtime/text.h"
#include "platform/runtime/window.h"
#include "resources/pixels.h"
#include "resources/resources.h"

namespace rt::qt {

QString toQString(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

namespace {

// Whether a field takes every character of the text (a lone surrogate it does not).
bool storable(const QString& s) {
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c.isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
            if (!rt::fieldTakes(QChar::surrogateToUcs4(c, s[i + 1]))) return false;
            ++i;
        } else if (c.isSurrogate() || !rt::fieldTakes(c.unicode())) {
            return false;
        }
    }
    return true;
}

}  // namespace

QString composed(const QString& text) {
    // Nothing below U+0300 composes with what follows it or is composed of anything.
    if (std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x300; }))
        return text;
    const QString whole = text.normalized(QString::NormalizationForm_C);
    if (whole == text) return text;
    if (storable(whole)) return whole;
    // By runs of a character and the marks after it: every character the file can store that
    // composes is a Latin letter and marks that combine with it.
    QString out;
    out.reserve(text.size());
    for (qsizetype from = 0; from < text.size();) {
        qsizetype to = from + 1;
        while (to < text.size() && text[to].combiningClass() != 0) ++to;
        const QString run = text.mid(from, to - from);
        const QString joined = run.normalized(QString::NormalizationForm_C);
        out += storable(joined) ? joined : run;
        from = to;
    }
    return out;
}

std::string fromQString(const QString& text, QString* leftOut) {
    const QString taken = composed(text);
    if (leftOut) leftOut->clear();
    std::string out;
    out.reserve(static_cast<std::size_t>(taken.size()));
    const char16_t* units = reinterpret_cast<const char16_t*>(taken.utf16());
    const auto n = static_cast<std::size_t>(taken.size());
    for (std::size_t i = 0; i < n; ++i) {
        char32_t c = units[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;  // a lone surrogate
        }
        if (rt::fieldTakes(c)) {
            rt::appendCharacter(c, out);
        } else if (leftOut) {
            *leftOut += QString::fromUcs4(&c, 1);
        }
    }
    return out;
}

namespace {

// The program's images are SVG drawings; a name that is not one gives a null image.
QString resourceFor(std::string_view name) {
    const QString path = QString::fromStdString(res::imagePath(name));
    return QFile::exists(path) ? path : QString();
}

// The pixels of the drawing at `path` rendered at `scale` when the program was built; a null
// pixmap when there are none, or when they are not as the build writes them.
QPixmap prerendered(const QString& path, int scale) {
    const QResource pixels(QString::fromStdString(res::pixelsPath(path.toStdString(), scale)));
    if (!pixels.isValid()) return {};
    const QByteArray bytes = pixels.uncompressedData();
    constexpr auto header = static_cast<qsizetype>(res::kPixelsHeaderSize);
    if (bytes.size() < header ||
        std::memcmp(bytes.constData(), res::kPixelsMagic, sizeof res::kPixelsMagic) != 0)
        return {};
    const auto width = qFromLittleEndian<quint32>(bytes.constData() + res::kPixelsWidthAt);
    const auto height = qFromLittleEndian<quint32>(bytes.constData() + res::kPixelsHeightAt);
    if (width == 0 || height == 0 || width > 4096 || height > 4096 ||
        bytes.size() != header + qsizetype{width} * height * 4)
        return {};
    const QImage image(reinterpret_cast<const uchar*>(bytes.constData() + header),
                       static_cast<int>(width), static_cast<int>(height),
                       static_cast<qsizetype>(width) * 4, QImage::Format_RGBA8888_Premultiplied);
    return QPixmap::fromImage(image);  // a copy: `bytes` goes with this call
}

// Each drawing is rendered once per scale and kept: windows and their buttons ask for the same
// few images again and again (every dialog its icon). The drawings come rendered with the
// program; one that does not is drawn here.
QPixmap render(const QString& path, int scale) {
    const QString key = path + QLatin1Char('@') + QString::number(scale);
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap)) return pixmap;
    const bool drawing = path.endsWith(QLatin1String(".svg"));
    pixmap = drawing ? prerendered(path, scale) : QPixmap(path);
    if (drawing && pixmap.isNull()) {
        QSvgRenderer svg(path);
        if (!svg.isValid()) return {};
        pixmap = QPixmap(svg.defaultSize() * scale);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        svg.render(&painter);
    }
    QPixmapCache::insert(key, pixmap);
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

QString imageTitle(std::string_view name) {
    const QString path = resourceFor(name);
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) return {};
    // The title stands among the drawing's first elements, before any shape.
    QXmlStreamReader svg(&file);
    while (svg.readNextStartElement()) {
        if (svg.name() == QLatin1String("title")) return svg.readElementText().simplified();
        if (svg.name() != QLatin1String("svg")) svg.skipCurrentElement();
    }
    return {};
}

double contrastRatio(const QColor& a, const QColor& b) {
    const auto luminance = [](const QColor& c) {
        const auto linear = [](double v) {
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace rt::qt
