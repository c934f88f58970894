// Images: a picture from the program's resources. A click on one is an alert when it asks for it.

#include <QLabel>

#include "platform/qt/controls/kinds.h"
#include "platform/qt/internal/convert.h"

namespace rt::qt {

QWidget* ImageType::build(Window::Impl& w, ControlState& s) const {
    auto* label = new QLabel(w.canvas);
    label->setPixmap(image(s.decl.text.empty() ? s.decl.icon : s.decl.text));
    label->installEventFilter(w.watcher);  // clicks on it may be alerts
    return label;
}

}  // namespace rt::qt
