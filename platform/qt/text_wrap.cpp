#include "platform/qt/internal/text_wrap.h"

#include <QFontMetricsF>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>
#include <cmath>

namespace rt::qt {
namespace {

// How far before the end of a part of the paragraph its lines must be settled to be those of the
// whole paragraph: where a line may break depends on the characters around the break, and the
// end of the part is a break the whole paragraph does not have.
constexpr qsizetype kSettled = 32;

}  // namespace

std::vector<LineSpan> firstLines(const QString& paragraph, const QFont& font, qreal width,
                                 int count) {
    std::vector<LineSpan> lines;
    if (count <= 0) return lines;
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // A first guess at what the lines hold, from the font's average character, and a little
    // more; the part grows until the lines asked for are settled.
    const qreal average = std::max<qreal>(1, QFontMetricsF(font).averageCharWidth());
    const auto perLine = static_cast<qsizetype>(std::ceil(width / average));
    qsizetype take = perLine * count * 3 / 2 + 2 * kSettled;
    for (;;) {
        const bool whole = take >= paragraph.size();
        if (!whole && paragraph.at(take - 1).isHighSurrogate()) ++take;
        const QString part = whole ? paragraph : paragraph.left(take);
        QTextLayout layout(part, font);
        layout.setTextOption(option);
        layout.beginLayout();
        lines.clear();
        bool settled = whole;
        for (;;) {
            QTextLine line = layout.createLine();
            if (!line.isValid()) break;
            line.setLineWidth(width);
            if (static_cast<int>(lines.size()) < count) {
                lines.push_back({line.textStart(), line.textLength()});
                continue;
            }
            // The last line asked for ended because the piece of text up to the next break
            // after it did not fit; when that piece ends well inside the part, it is the piece
            // of the whole paragraph too, and every line before broke as it does there.
            QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, part);
            breaks.setPosition(line.textStart());
            const qsizetype next = breaks.toNextBoundary();
            settled = settled || (next >= 0 && next + kSettled <= take);
            break;
        }
        layout.endLayout();
        if (settled) break;
        take += take / 2;
    }
    lines.resize(std::min<std::size_t>(lines.size(), static_cast<std::size_t>(count)));
    return lines;
}

}  // namespace rt::qt
