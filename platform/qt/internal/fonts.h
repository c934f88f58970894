#pragma once
// The faces the program's windows and reports name, as they resolve on this machine, and the
// fonts of report pages.

#include <QFont>
#include <string_view>

namespace rt::qt {

// Gives the faces the program names a substitute where the machine lacks them: "Impact", a
// condensed bold sans, resolves to a condensed text face (never to a symbol font). Safe to call
// more than once.
void installFontSubstitutes();

// `font` with the faces that draw the characters its own face lacks, after it: Noto's, of its
// kind (sans, serif or fixed pitch), for the Latin, Greek and Cyrillic letters, Arabic, Hebrew and
// the CJK scripts (the Han characters in the forms of the desktop's language). Its own face is
// named as the machine draws it (installedFamily), so its metrics stay the face's. The toolkit
// draws a character from the first face in the list that has it, then from the faces the system
// offers.
QFont withFallbacks(QFont font);

// The family a `face` is drawn in: the face itself where the machine has it, else the first of its
// substitutes the machine has, else the family the font configuration matches it with. Looked up
// once per face: named as the face, a font would ask the font configuration for the missing
// face's fallbacks again at every size and style before coming to the same family.
QString installedFamily(const QString& face);

// The font of a page item: `face` as the page names it (Windows-1252), at a pixel size of
// points * 1000 / 72, since pages are drawn in thousandths of an inch. The same font measures a
// page when it is laid out and draws it on every device. Faces that are bold by design stay bold
// when their substitute stands in for them.
QFont pageFont(std::string_view face, int points, bool bold, bool italic);

}  // namespace rt::qt
