// Images: a picture from the program's resources.

#include <QLabel>

#include "platform/qt/controls/kinds.h"
#include "platform/qt/internal/convert.h"

namespace rt::qt {

QWidget* ImageType::build(Window::Impl& w, ControlState& s) const {
    auto* label = new QLabel(w.canvas);
    label->setPixmap(image(s.decl.text.empty() ? s.decl.icon : s.decl.text));
    return label;
}

}  // namespace rt::qt
