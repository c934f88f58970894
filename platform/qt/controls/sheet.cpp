// Sheets of tabs. A tab has no widget of its own: its page stands in its sheet, which is the
// widget its state keeps.

#include <QKeySequence>
#include <QShortcut>
#include <QTabWidget>

#include "platform/qt/controls/kinds.h"
#include "platform/qt/internal/convert.h"

namespace rt::qt {

QWidget* SheetType::build(Window::Impl& w, ControlState& s) const {
    auto* sheet = new QTabWidget(w.canvas);
    sheet->setUsesScrollButtons(true);
    QObject::connect(sheet, &QTabWidget::currentChanged, w.top,
                     [&w, feq = s.decl.feq](int) { w.enqueue(Event::NewSelection, feq); });
    // Ctrl+Tab and Ctrl+Shift+Tab pick the next and the previous tab from anywhere in the
    // window, as a click on that tab would.
    auto step = [sheet](int by) {
        if (!sheet->isEnabled() || !sheet->isVisible() || sheet->count() < 2) return;
        sheet->setCurrentIndex((sheet->currentIndex() + by + sheet->count()) % sheet->count());
    };
    // Shift+Tab comes as Backtab from some keyboards and as Tab with Shift from others.
    QList<QKeySequence> previous = QKeySequence::keyBindings(QKeySequence::PreviousChild);
    for (const QKeySequence& keys : {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab),
                                     QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab)})
        if (!previous.contains(keys)) previous << keys;
    for (const auto& [keys, by] : {std::pair{QKeySequence::keyBindings(QKeySequence::NextChild), 1},
                                   std::pair{previous, -1}}) {
        auto* shortcut = new QShortcut(sheet);
        shortcut->setKeys(keys);
        shortcut->setContext(Qt::WindowShortcut);
        QObject::connect(shortcut, &QShortcut::activated, sheet, [step, by = by] { step(by); });
    }
    return sheet;
}

QWidget* TabType::build(Window::Impl& w, ControlState& s) const {
    const ControlDeclaration& c = s.decl;
    ControlState* p = w.find(c.parent);
    auto* sheet = p ? qobject_cast<QTabWidget*>(p->widget.data()) : nullptr;
    if (!sheet) return nullptr;
    auto* page = new QWidget;
    page->setProperty("feq", c.feq);
    page->setAccessibleName(toQString(c.text));
    ++w.quiet;
    const int at = c.value > 0 ? std::min(c.value - 1, sheet->count()) : sheet->count();
    sheet->insertTab(at, page, toQString(c.text));
    --w.quiet;
    s.widget = sheet;
    return nullptr;
}

}  // namespace rt::qt
