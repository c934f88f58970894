// Groups: a frame with a title. The controls it frames keep their places on the window.

#include <QGroupBox>

#include "platform/qt/controls/kinds.h"
#include "platform/qt/internal/convert.h"

namespace rt::qt {

QWidget* GroupType::build(Window::Impl& w, ControlState& s) const {
    auto* box = new QGroupBox(toQString(s.decl.text), w.canvas);
    box->setAttribute(Qt::WA_TransparentForMouseEvents);
    box->setFocusPolicy(Qt::NoFocus);
    return box;
}

}  // namespace rt::qt
