// Toolbars: a strip along the top of the window, above the client area, as high as declared.
// The controls declared in it stand on the strip, placed from its top-left corner.

#include <QFrame>

#include "platform/qt/controls/kinds.h"

namespace rt::qt {

QWidget* ToolbarType::build(Window::Impl& w, ControlState& s) const {
    auto* strip = new QFrame(w.top);
    strip->setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
    strip->setFixedHeight(qRound(s.decl.height * w.unitY));
    strip->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    w.layout->insertWidget(w.layout->indexOf(w.canvas), strip, 0);
    return strip;
}

}  // namespace rt::qt
