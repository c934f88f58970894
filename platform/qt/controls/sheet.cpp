// Sheets of tabs. A tab has no widget of its own: its page stands in its sheet, which is the
// widget its state keeps.

#include <QTabWidget>

#include "platform/qt/controls/kinds.h"
#include "platform/qt/internal/convert.h"

namespace rt::qt {

QWidget* SheetType::build(Window::Impl& w, ControlState& s) const {
    auto* sheet = new QTabWidget(w.canvas);
    sheet->setUsesScrollButtons(true);
    QObject::connect(sheet, &QTabWidget::currentChanged, w.top,
                     [&w, feq = s.decl.feq](int) { w.enqueue(Event::NewSelection, feq); });
    return sheet;
}

QWidget* TabType::build(Window::Impl& w, ControlState& s) const {
    const ControlDeclaration& c = s.decl;
    ControlState* p = w.find(c.parent);
    auto* sheet = p ? qobject_cast<QTabWidget*>(p->widget.data()) : nullptr;
    if (!sheet) return nullptr;
    auto* page = new QWidget;
    page->setProperty("feq", c.feq);
    ++w.quiet;
    const int at = c.value > 0 ? std::min(c.value - 1, sheet->count()) : sheet->count();
    sheet->insertTab(at, page, toQString(c.text));
    --w.quiet;
    s.widget = sheet;
    return nullptr;
}

}  // namespace rt::qt
