// One-line fields. Enter writes the field and accepts it.

#include <QLineEdit>

#include "platform/qt/controls/fields.h"
#include "platform/qt/controls/kinds.h"

namespace rt::qt {

QWidget* EntryType::build(Window::Impl& w, ControlState& s) const {
    const int feq = s.decl.feq;
    auto* edit = new QLineEdit(w.canvas);
    // The validator holds the field to its width, so that a paste cut short is told about.
    edit->setValidator(storableValidator(w, edit, s.decl));
    QObject::connect(edit, &QLineEdit::textEdited, w.top, [&w, feq] { w.edited(feq); });
    QObject::connect(edit, &QLineEdit::returnPressed, w.top, [&w, feq] {
        if (w.commit(feq)) w.enqueue(Event::Accepted, feq);
    });
    edit->installEventFilter(w.watcher);
    return edit;
}

bool EntryType::commit(Window::Impl& w, ControlState& s) const {
    auto* edit = qobject_cast<QLineEdit*>(s.widget.data());
    return !edit || commitLine(w, s, *edit);
}

void EntryType::show(Window::Impl&, ControlState& s) const {
    if (auto* edit = qobject_cast<QLineEdit*>(s.widget.data())) {
        edit->setText(shown(s.decl));
        edit->setCursorPosition(0);
    }
}

}  // namespace rt::qt
