// Panels: a sunken frame.

#include <QFrame>

#include "platform/qt/controls/kinds.h"

namespace rt::qt {

QWidget* PanelType::build(Window::Impl& w, ControlState&) const {
    auto* frame = new QFrame(w.canvas);
    frame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    return frame;
}

}  // namespace rt::qt
