#pragma once
// The one painter of report pages: the preview, the printer and PDF files all draw a page
// through paintPage, so what is previewed is what is printed.

#include <QImage>
#include <QRectF>

#include "platform/runtime/page_file.h"

class QPainter;

namespace rt::qt {

// Draws `page` into `target` (device coordinates of the painter): the page's width and height
// are stretched to the target's. For a device at its true size the target is the page's size
// times the device's dots per inch / 1000. Texts are drawn as plain text, one line each, cut at
// their clip box. An image the program does not have is left out. An empty page draws nothing.
// The painter's state is as it was afterwards.
void paintPage(QPainter& painter, const PageFile& page, const QRectF& target);

// Whether the painter, as `painter` is set, draws the text item without laying it out first:
// only when the bounds of its characters, each taken alone, show that its ink lies inside its
// clip box. A text of characters that cannot be judged alone (marks, joining scripts, emoji)
// is never drawn so.
bool surelyInsideClip(QPainter& painter, const PageItem& text);

// The page drawn on white at widthPx x heightPx.
QImage renderPage(const PageFile& page, int widthPx, int heightPx);

}  // namespace rt::qt
