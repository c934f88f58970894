#pragma once
// Wrapping a paragraph of a report's text box into lines.

#include <QFont>
#include <QString>
#include <vector>

namespace rt::qt {

struct LineSpan {
    qsizetype start = 0;  // in the paragraph, in UTF-16 units
    qsizetype length = 0;
    bool operator==(const LineSpan&) const = default;
};

// The first `count` lines of `paragraph` wrapped at word boundaries (or anywhere in a word wider
// than a line) to `width` pixels of `font`, as a layout of the whole paragraph gives them. Only
// as much of the paragraph is laid out as those lines need: a long text shown in a short box
// costs what its shown lines cost. An empty paragraph is one empty line.
std::vector<LineSpan> firstLines(const QString& paragraph, const QFont& font, qreal width,
                                 int count);

}  // namespace rt::qt
