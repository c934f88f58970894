// Option groups and their radios. The group is bound to a number; each radio stores its value.

#include <QAbstractButton>
#include <QButtonGroup>
#include <QRadioButton>

#include "platform/qt/controls/kinds.h"
#include "platform/qt/internal/binding.h"
#include "platform/qt/internal/convert.h"
#include "platform/qt/internal/widgets.h"

namespace rt::qt {

QWidget* OptionType::build(Window::Impl& w, ControlState& s) const {
    s.group = new QButtonGroup(w.top);
    s.group->setExclusive(true);
    // The id of a button is its radio's declared value, so it goes into the variable as it is.
    QObject::connect(s.group, &QButtonGroup::idClicked, w.top, [&w, feq = s.decl.feq](int value) {
        if (ControlState* o = w.find(feq)) setBoundNumber(o->decl.binding, value);
        w.enqueue(Event::Accepted, feq);
    });
    return nullptr;
}

void OptionType::show(Window::Impl&, ControlState& s) const {
    if (!s.group || s.decl.binding.type == Binding::Type::None) return;
    const auto value = static_cast<int>(boundNumber(s.decl.binding));
    // An exclusive group does not let its checked button be cleared, so exclusivity is lifted for
    // the loop. With radios 1, 2 and 3 and a variable of 5, all three end up clear.
    s.group->setExclusive(false);
    for (QAbstractButton* b : s.group->buttons()) b->setChecked(s.group->id(b) == value);
    s.group->setExclusive(true);
}

QWidget* RadioType::build(Window::Impl& w, ControlState& s) const {
    const ControlDeclaration& c = s.decl;
    QAbstractButton* b;
    if (!c.icon.empty()) {
        auto* tb = new PictureChoice(w.canvas);
        tb->setIcon(icon(c.icon));
        tb->setIconSize(QSize(16, 16));
        b = tb;
    } else {
        b = new QRadioButton(toQString(c.text), w.canvas);
    }
    // The option must be built before its radios, or they join no group. The value becomes the
    // button's id, which show compares; Qt reserves -1 and would choose another id for it.
    if (ControlState* p = w.find(c.parent); p && p->group) p->group->addButton(b, c.value);
    return b;
}

}  // namespace rt::qt
