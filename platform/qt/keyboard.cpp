// Access keys: in each window one letter reaches one control. The menu bar's letters come first,
// as the desktop's convention has it; then the controls keep theirs in tab order while the letter
// is free. A control whose letter is taken shows its text without the mark and is reached by Tab.

#include <QAbstractButton>
#include <QLabel>

#include "platform/qt/internal/convert.h"
#include "platform/qt/internal/window_impl.h"

namespace rt {
namespace {

// Where the access mark of `text` stands ("&&" is a plain '&'), -1 if it has none.
qsizetype markAt(const QString& text) {
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != QLatin1Char('&')) continue;
        if (text[i + 1] == QLatin1Char('&')) {
            ++i;
            continue;
        }
        return i;
    }
    return -1;
}

bool takesAccessKey(ControlKind kind) {
    return kind == ControlKind::Prompt || kind == ControlKind::Button ||
           kind == ControlKind::Check || kind == ControlKind::Radio;
}

}  // namespace

void Window::Impl::settleMnemonics() {
    QString taken;
    auto claim = [&taken](const QString& text) {
        const qsizetype at = markAt(text);
        if (at < 0) return true;
        const QChar letter = text[at + 1].toLower();
        if (taken.contains(letter)) return false;
        taken += letter;
        return true;
    };
    for (int feq : order) {
        const qt::ControlState* c = find(feq);
        if (c && c->decl.kind == ControlKind::Menu && c->decl.parent == 0)
            claim(qt::toQString(c->decl.text));
    }
    for (int feq : order) {
        const qt::ControlState* c = find(feq);
        if (!c || !c->widget || !takesAccessKey(c->decl.kind)) continue;
        QString text = qt::toQString(c->decl.text);
        if (!claim(text)) text.remove(markAt(text), 1);
        if (auto* label = qobject_cast<QLabel*>(c->widget.data())) {
            if (label->text() != text) label->setText(text);
        } else if (auto* button = qobject_cast<QAbstractButton*>(c->widget.data())) {
            if (button->text() != text) button->setText(text);
        }
    }
}

}  // namespace rt
