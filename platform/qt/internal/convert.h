#pragma once
// Conversions between the program's texts (UTF-8) and Qt's strings, and image look-up.

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>
#include <string>
#include <string_view>

namespace rt::qt {

// A text of the program's as the toolkit shows it; an invalid UTF-8 sequence shows as U+FFFD.
QString toQString(std::string_view utf8);
// Text as the program takes it from the toolkit: composed (Unicode's form C) wherever the file
// can store the composed character (rt::fieldTakes), so that an accent sent as a mark of its own
// after its letter
// ("e" and U+0301, as text copied from some documents and file names carries it) is the one
// accented letter. A letter and marks whose composed form the file cannot store stay apart, so
// that the marks alone are refused and the letter is kept.
QString composed(const QString& text);
// The composed text as the program's (UTF-8). Characters a class file cannot store
// (rt::fieldTakes) are left out and reported in `leftOut`.
std::string fromQString(const QString& text, QString* leftOut = nullptr);

// An image of the program by the name the windows use ("book2.ICO", "rozev.bmp"): looked up
// without its extension and ignoring case among the program's images. Null when there is none.
QPixmap image(std::string_view name);
QIcon icon(std::string_view name);
// What the image shows, in words: the title its drawing gives itself; empty when it has none.
QString imageTitle(std::string_view name);

// The contrast ratio of two colours, from 1 (the same) to 21 (black on white), as readability
// guidelines measure it from their relative luminance.
double contrastRatio(const QColor& a, const QColor& b);

}  // namespace rt::qt
