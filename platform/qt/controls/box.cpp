// Boxes: a white rectangle with a black outline.

#include <QFrame>

#include "platform/qt/controls/kinds.h"

namespace rt::qt {

QWidget* BoxType::build(Window::Impl& w, ControlState&) const {
    auto* box = new QFrame(w.canvas);
    box->setFrameStyle(QFrame::Box | QFrame::Plain);
    box->setLineWidth(1);
    box->setAutoFillBackground(true);
    QPalette colours = box->palette();
    colours.setColor(QPalette::Window, Qt::white);
    colours.setColor(QPalette::WindowText, Qt::black);
    box->setPalette(colours);
    return box;
}

}  // namespace rt::qt
