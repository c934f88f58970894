// Access keys: in each window one letter reaches one control. The menu bar's letters come first,
// as the desktop's convention has it; then the controls keep the letters they declare, in tab
// order, while the letter is free. A control whose letter is taken is given another free letter
// of its own text, the first letter of a word before the others, as the desktop's accelerator
// manager does; only a control none of whose letters is free is reached by Tab alone.

#include <vector>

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

// `plain` (a text without a mark, "&&" standing for '&') with a mark before the first letter that
// `taken` lacks: the first letters of its words, then its other letters. A letter right after a
// plain '&' is passed over, so no text reads "&&&". The letter is added to `taken`; with none
// free the text stays without a mark.
QString withFreeLetter(const QString& plain, QString& taken) {
    std::vector<qsizetype> starts, others;
    bool inWord = false;
    for (qsizetype i = 0; i < plain.size(); ++i) {
        if (plain[i] == QLatin1Char('&')) {
            ++i;  // the second '&' of a plain '&'
            inWord = false;
            continue;
        }
        const bool letter = plain[i].isLetterOrNumber();
        if (letter && (i == 0 || plain[i - 1] != QLatin1Char('&')))
            (inWord ? others : starts).push_back(i);
        inWord = letter;
    }
    starts.insert(starts.end(), others.begin(), others.end());
    for (qsizetype at : starts) {
        const QChar letter = plain[at].toLower();
        if (taken.contains(letter)) continue;
        taken += letter;
        return plain.left(at) + QLatin1Char('&') + plain.mid(at);
    }
    return plain;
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
    auto show = [](const qt::ControlState& c, const QString& text) {
        if (auto* label = qobject_cast<QLabel*>(c.widget.data())) {
            if (label->text() != text) label->setText(text);
        } else if (auto* button = qobject_cast<QAbstractButton*>(c.widget.data())) {
            if (button->text() != text) button->setText(text);
        }
    };
    // A letter declared later is not taken by a control that had to give up its own.
    std::vector<const qt::ControlState*> refused;
    for (int feq : order) {
        const qt::ControlState* c = find(feq);
        if (!c || !c->widget || !takesAccessKey(c->decl.kind)) continue;
        const QString text = qt::toQString(c->decl.text);
        if (claim(text))
            show(*c, text);
        else
            refused.push_back(c);
    }
    for (const qt::ControlState* c : refused) {
        QString text = qt::toQString(c->decl.text);
        text.remove(markAt(text), 1);
        show(*c, withFreeLetter(text, taken));
    }
}

}  // namespace rt
