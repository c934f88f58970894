/*
 * Carries a field's value between its bound variable and its text, both ways through the control's
 * picture. One direction formats the variable for display; the other parses the text back, or
 * tells the user why it cannot. Typing and pasting are held to a capacity worked out from the
 * picture and the variable. Writing back compares the text with the shown form, so a change to how
 * values are displayed also changes which edits count as untouched.
 */
#include "platform/qt/controls/fields.h"

#include <QApplication>
#include <algorithm>
#include <string>

#include "platform/qt/internal/binding.h"
#include "platform/qt/internal/convert.h"
#include "platform/qt/internal/widgets.h"
#include "platform/runtime/dialogs.h"
#include "platform/runtime/picture.h"
#include "platform/runtime/text.h"

namespace rt::qt {

QString shown(const ControlDeclaration& c) {
    const Picture picture(c.picture);
    std::string text;
    switch (picture.kind()) {
        case Picture::Kind::Date:
        case Picture::Kind::Number:
        case Picture::Kind::Pattern:
            // A value the picture cannot format fills its width with '#': a width of 8 shows
            // ########.
            if (!picture.format(boundNumber(c.binding), text))
                text = std::string(picture.width(), '#');
            return toQString(clip(left(text)));
        case Picture::Kind::String:
            return toQString(clip(sub(boundText(c.binding), 1, picture.width())));
        case Picture::Kind::None:
            break;
    }
    if (c.binding.type == Binding::Type::Text) return toQString(clip(boundText(c.binding)));
    if (c.binding.type != Binding::Type::None) return QString::number(boundNumber(c.binding));
    return {};
}

int maxLength(const ControlDeclaration& c) {
    const Picture picture(c.picture);
    int n = picture.kind() == Picture::Kind::String ? picture.width() : 0;
    if (c.binding.type == Binding::Type::Text) {
        const int w = static_cast<int>(c.binding.width);
        // A String picture of width 40 over a Text variable of width 30 gives 30. With another
        // kind of picture n is still 0, so the variable's width stands alone.
        n = n == 0 ? w : std::min(n, w);
    }
    return n > 0 ? n : 32767;
}

QValidator* storableValidator(Window::Impl& w, QObject* parent, const ControlDeclaration& c) {
    const int capacity = maxLength(c);
    const int feq = c.feq;
    return new StorableValidator(
        parent, capacity,
        [&w, feq, capacity](const QString& leftOut, const QString& cutOff, bool typed) {
            // A refused key is reported by its first code point, or 0 if leftOut is empty; a paste
            // is reported as a whole.
            if (typed) return w.refusedKey(leftOut.toUcs4().value(0), feq);
            w.notice(pasteNotice(leftOut, cutOff, static_cast<std::size_t>(capacity), false), feq);
        });
}

bool commitLine(Window::Impl& w, ControlState& s, const QLineEdit& edit) {
    const ControlDeclaration& d = s.decl;
    const std::string typed = fromQString(edit.text());
    const Picture picture(d.picture);
    if (picture.kind() == Picture::Kind::Date || picture.kind() == Picture::Kind::Number) {
        // Text left as it was shown keeps the value it shows: a stored value that the picture
        // cannot show (a date from an older file shown as '#') is not the teacher's to lose.
        if (edit.text() == shown(d)) return true;
        std::int64_t value = 0;
        // The variable is written only after the text parses, so refused text leaves the old value
        // in place.
        if (!picture.deformat(typed, value)) {
            const bool date = picture.kind() == Picture::Kind::Date;
            const std::string example = date ? dateHint() : std::string("Type a whole number.");
            w.notice("\"" + literal(clip(typed)) + "\" is not a " + (date ? "date" : "number") +
                         ".|" + example,
                     d.feq, true);
            return false;
        }
        setBoundNumber(d.binding, value);
        return true;
    }
    setBoundText(d.binding, typed);
    return true;
}

}  // namespace rt::qt
