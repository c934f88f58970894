// One-line fields with a drop list over a ListSource. Choosing a row of the list writes the field
// and accepts it.

#include <QComboBox>
#include <QCompleter>
#include <QLineEdit>

#include "platform/qt/controls/fields.h"
#include "platform/qt/controls/kinds.h"
#include "platform/qt/internal/widgets.h"

namespace rt::qt {

QWidget* ComboType::build(Window::Impl& w, ControlState& s) const {
    const int feq = s.decl.feq;
    auto* combo = new QComboBox(w.canvas);
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    s.model = new ListModel(combo);
    combo->setModel(s.model);
    s.model->setSource(s.source);
    // Chapters that differ in case are different chapters: what is typed is matched exactly.
    if (QCompleter* completer = combo->completer())
        completer->setCaseSensitivity(Qt::CaseSensitive);
    // The validator holds the field to its width, so that a paste cut short is told about.
    combo->lineEdit()->setValidator(storableValidator(w, combo, s.decl));
    QObject::connect(combo->lineEdit(), &QLineEdit::textEdited, w.top,
                     [&w, feq] { w.edited(feq); });
    QObject::connect(combo, &QComboBox::textActivated, w.top, [&w, feq](const QString&) {
        if (w.commit(feq)) w.enqueue(Event::Accepted, feq);
    });
    // The line edit hands its focus to the combo, which passes its focus and key events on to
    // the line edit directly: the combo is the one watched, so leaving the field writes it once.
    combo->installEventFilter(w.watcher);
    return combo;
}

bool ComboType::commit(Window::Impl& w, ControlState& s) const {
    auto* combo = qobject_cast<QComboBox*>(s.widget.data());
    return !combo || commitLine(w, s, *combo->lineEdit());
}

void ComboType::show(Window::Impl&, ControlState& s) const {
    if (auto* combo = qobject_cast<QComboBox*>(s.widget.data())) {
        s.model->refresh();
        combo->setEditText(shown(s.decl));
    }
}

}  // namespace rt::qt
