// Menus, menu items and separators.

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

#include "platform/qt/controls/kinds.h"
#include "platform/qt/internal/binding.h"
#include "platform/qt/internal/convert.h"
#include "platform/runtime/dialogs.h"

namespace rt::qt {

// Items and submenus find their parent through s.menu, so a menu has to be built before what it
// holds. The result is null because the menu bar or the parent menu places the menu, not the
// window.
QWidget* MenuType::build(Window::Impl& w, ControlState& s) const {
    const ControlDeclaration& c = s.decl;
    if (c.parent == 0) {
        if (!w.menuBar) w.menuBar = new QMenuBar(w.top);
        s.menu = w.menuBar->addMenu(toQString(c.text));
    } else if (ControlState* p = w.find(c.parent); p && p->menu) {
        s.menu = p->menu->addMenu(toQString(c.text));
    }
    // Once the menu closes, status zone 1 shows the program's text again.
    if (s.menu) QObject::connect(s.menu, &QMenu::aboutToHide, w.top, [&w] { w.showHint(nullptr); });
    return nullptr;
}

QWidget* ItemType::build(Window::Impl& w, ControlState& s) const {
    const ControlDeclaration& c = s.decl;
    ControlState* p = w.find(c.parent);
    if (!p || !p->menu) return nullptr;
    s.action = p->menu->addAction(shown(c));
    // The first of several keys is the one the menu shows.
    if (!c.shortcut.empty())
        s.action->setShortcuts(QKeySequence::listFromString(QString::fromStdString(c.shortcut)));
    s.action->setEnabled(!c.disabled);
    // Only a bound item is checkable, and show relies on this flag to leave the others alone.
    s.action->setCheckable(c.binding.type != Binding::Type::None);
    s.action->setStatusTip(toQString(c.tip));
    const int feq = c.feq;
    QObject::connect(s.action, &QAction::triggered, w.top,
                     [&w, feq, standard = c.standard](bool checked) {
                         // The two help items return here, so they write no variable and queue no
                         // Accepted.
                         if (standard == ControlDeclaration::Standard::HelpContents)
                             return helpContents();
                         if (standard == ControlDeclaration::Standard::HelpSearch)
                             return helpSearch();
                         // Qt has already flipped a checkable item by now, so checked is its new
                         // state.
                         if (ControlState* item = w.find(feq))
                             setBoundNumber(item->decl.binding, checked ? 1 : 0);
                         w.enqueue(Event::Accepted, feq);
                     });
    // While the item is highlighted its hint stands in status zone 1.
    QObject::connect(s.action, &QAction::hovered, w.top, [&w, feq] {
        // The item is looked up on each hover, so the hint follows its present declaration. One
        // without a tip passes null, which keeps the hint of the item highlighted before it from
        // staying.
        const ControlState* item = w.find(feq);
        w.showHint(item && !item->decl.tip.empty() ? &item->decl.tip : nullptr);
    });
    return nullptr;
}

QString ItemType::shown(const ControlDeclaration& item) {
    const QString text = toQString(item.text);
    // With a shortcut, "Save", a tab and "Ctrl+S" become "Save"; without one the text is kept
    // whole, tab included.
    return item.shortcut.empty() ? text : text.section(QLatin1Char('\t'), 0, 0);
}

void ItemType::show(Window::Impl&, ControlState& s) const {
    if (s.action && s.action->isCheckable()) s.action->setChecked(boundNumber(s.decl.binding) != 0);
}

QWidget* SeparatorType::build(Window::Impl& w, ControlState& s) const {
    if (ControlState* p = w.find(s.decl.parent); p && p->menu) s.action = p->menu->addSeparator();
    return nullptr;
}

}  // namespace rt::qt
