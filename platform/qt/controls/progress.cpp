// Progress bars, 0 to 100, bound to a byte.

#include <QProgressBar>

#include "platform/qt/controls/kinds.h"
#include "platform/qt/internal/binding.h"

namespace rt::qt {

QWidget* ProgressType::build(Window::Impl& w, ControlState&) const {
    auto* bar = new QProgressBar(w.canvas);
    bar->setRange(0, 100);
    bar->setTextVisible(false);
    return bar;
}

void ProgressType::show(Window::Impl&, ControlState& s) const {
    // QProgressBar ignores a value outside its range, so a bound number above 100 leaves the bar
    // as it was; a widget that is gone is skipped.
    if (auto* bar = qobject_cast<QProgressBar*>(s.widget.data()))
        bar->setValue(static_cast<int>(boundNumber(s.decl.binding)));
}

}  // namespace rt::qt
