// Renders the program's drawings once, when the program is built, into the pixels its windows
// show: each SVG drawing at its own size and at twice that size, so a window paints its icons
// without drawing any of them as it opens.
//
//   scrivelander_prerender OUTPUT_FOLDER DRAWING.svg...
//
// writes OUTPUT_FOLDER/<name>@1.px and <name>@2.px for each drawing (see resources/pixels.h
// for the layout of a pixels file).

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QtEndian>

#include <cstdio>
#include <cstring>

#include "resources/pixels.h"

namespace {

bool write(const QString& path, const QImage& image) {
    QByteArray bytes(res::kPixelsHeaderSize, '\0');
    std::memcpy(bytes.data(), res::kPixelsMagic, sizeof res::kPixelsMagic);
    qToLittleEndian<quint32>(static_cast<quint32>(image.width()),
                             bytes.data() + res::kPixelsWidthAt);
    qToLittleEndian<quint32>(static_cast<quint32>(image.height()),
                             bytes.data() + res::kPixelsHeightAt);
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    for (int y = 0; y < rgba.height(); ++y)
        bytes.append(reinterpret_cast<const char*>(rgba.constScanLine(y)), rgba.width() * 4);
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER DRAWING.svg...\n", argv[0]);
        return 2;
    }
    const QGuiApplication application(argc, argv);
    const QString folder = QString::fromLocal8Bit(argv[1]);
    for (int i = 2; i < argc; ++i) {
        const QString drawing = QString::fromLocal8Bit(argv[i]);
        QSvgRenderer svg(drawing);
        if (!svg.isValid()) {
            std::fprintf(stderr, "%s: not a drawing that can be rendered\n", argv[i]);
            return 1;
        }
        for (const int scale : {1, 2}) {
            QImage image(svg.defaultSize() * scale, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            svg.render(&painter);
            painter.end();
            const QString out = folder + QLatin1Char('/') + QFileInfo(drawing).completeBaseName() +
                                QLatin1Char('@') + QString::number(scale) + QLatin1String(".px");
            if (!write(out, image)) {
                std::fprintf(stderr, "%s: cannot be written\n", qPrintable(out));
                return 1;
            }
        }
    }
    return 0;
}
