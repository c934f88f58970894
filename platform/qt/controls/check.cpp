// Check boxes, bound to a byte: 1 ticked, 0 not.

#include <QCheckBox>

#include "platform/qt/controls/kinds.h"
#include "platform/qt/internal/binding.h"
#include "platform/qt/internal/convert.h"

namespace rt::qt {

QWidget* CheckType::build(Window::Impl& w, ControlState& s) const {
    auto* b = new QCheckBox(toQString(s.decl.text), w.canvas);
    // A clicked signal comes from the user, not from setChecked, so show can set the tick without
    // writing the variable back or queuing an Accepted. The byte is written first, so it is
    // current when the event is handled.
    QObject::connect(b, &QAbstractButton::clicked, w.top, [&w, feq = s.decl.feq](bool on) {
        if (ControlState* o = w.find(feq)) setBoundNumber(o->decl.binding, on ? 1 : 0);
        w.enqueue(Event::Accepted, feq);
    });
    return b;
}

void CheckType::show(Window::Impl&, ControlState& s) const {
    if (auto* b = qobject_cast<QAbstractButton*>(s.widget.data()))
        b->setChecked(boundNumber(s.decl.binding) != 0);
}

}  // namespace rt::qt
