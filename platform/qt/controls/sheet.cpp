// Sheets of tabs. A tab has no widget of its own: its page stands in its sheet, which is the
// widget its state keeps.

#include <QEvent>
#include <QKeySequence>
#include <QShortcut>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>

#include "platform/qt/controls/kinds.h"
#include "platform/qt/internal/convert.h"

namespace rt::qt {

namespace {

// A sheet whose layout, asked for by its row of tabs after a change to them, repaints what
// moved and not every control on it.
class Sheet : public QTabWidget {
public:
    using QTabWidget::QTabWidget;

protected:
    bool event(QEvent* e) override {
        if (e->type() != QEvent::LayoutRequest) return QTabWidget::event(e);
        bool handled = false;
        TabType::changeTabs(*this, [&] { handled = QTabWidget::event(e); });
        return handled;
    }
};

}  // namespace

QWidget* SheetType::build(Window::Impl& w, ControlState& s) const {
    auto* sheet = new Sheet(w.canvas);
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
    changeTabs(*sheet, [&] { sheet->insertTab(at, page, toQString(c.text)); });
    --w.quiet;
    s.widget = sheet;
    return nullptr;
}

void TabType::changeTabs(QTabWidget& sheet, const std::function<void()>& change) {
    // The sheet lays itself out again after each change to its tabs, and again once the row of
    // tabs has asked for it, and each time asks for itself and its page to be painted whole;
    // the row of tabs asks for its own painting. While the change is made the sheet and its
    // page let those requests go (their controls keep theirs); the sheet is painted again
    // only where what it draws itself moved: its page, or the chosen tab its frame opens to.
    QStackedWidget* page = sheet.findChild<QStackedWidget*>(QString(), Qt::FindDirectChildrenOnly);
    const auto chosenTab = [&sheet] {
        const QTabBar* row = sheet.tabBar();
        return row->tabRect(row->currentIndex()).translated(row->pos());
    };
    const QRect pageBefore = page ? page->geometry() : QRect();
    const QRect chosenBefore = chosenTab();
    const bool sheetQuiet = sheet.testAttribute(Qt::WA_UpdatesDisabled);
    const bool pageQuiet = page && page->testAttribute(Qt::WA_UpdatesDisabled);
    sheet.setAttribute(Qt::WA_UpdatesDisabled, true);
    if (page) page->setAttribute(Qt::WA_UpdatesDisabled, true);
    change();
    sheet.setAttribute(Qt::WA_UpdatesDisabled, sheetQuiet);
    if (page) page->setAttribute(Qt::WA_UpdatesDisabled, pageQuiet);
    if (!page || page->geometry() != pageBefore || chosenTab() != chosenBefore) sheet.update();
}

}  // namespace rt::qt
