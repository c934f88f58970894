// Menus, menu items and separators.

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

#include "platform/qt/controls/kinds.h"
#include "platform/qt/internal/convert.h"
#include "platform/runtime/dialogs.h"

namespace rt::qt {

QWidget* MenuType::build(Window::Impl& w, ControlState& s) const {
    const ControlDeclaration& c = s.decl;
    if (c.parent == 0) {
        if (!w.menuBar) w.menuBar = new QMenuBar(w.top);
        s.menu = w.menuBar->addMenu(toQString(c.text));
    } else if (ControlState* p = w.find(c.parent); p && p->menu) {
        s.menu = p->menu->addMenu(toQString(c.text));
    }
    return nullptr;
}

QWidget* ItemType::build(Window::Impl& w, ControlState& s) const {
    const ControlDeclaration& c = s.decl;
    ControlState* p = w.find(c.parent);
    if (!p || !p->menu) return nullptr;
    s.action = p->menu->addAction(toQString(c.text));
    if (!c.shortcut.empty())
        s.action->setShortcut(QKeySequence(QString::fromStdString(c.shortcut)));
    s.action->setEnabled(!c.disabled);
    QObject::connect(s.action, &QAction::triggered, w.top,
                     [&w, feq = c.feq, standard = c.standard] {
                         if (standard == ControlDeclaration::Standard::HelpContents)
                             return helpContents();
                         if (standard == ControlDeclaration::Standard::HelpSearch)
                             return helpSearch();
                         w.enqueue(Event::Accepted, feq);
                     });
    return nullptr;
}

QWidget* SeparatorType::build(Window::Impl& w, ControlState& s) const {
    if (ControlState* p = w.find(s.decl.parent); p && p->menu) s.action = p->menu->addSeparator();
    return nullptr;
}

}  // namespace rt::qt
