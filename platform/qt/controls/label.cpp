// Prompts and texts. A prompt's '&' letter focuses the control after it (the window sets the
// buddy); a text is plain, and one bound to a variable shows it through its picture.

#include <QLabel>

#include "platform/qt/controls/fields.h"
#include "platform/qt/controls/kinds.h"
#include "platform/qt/internal/convert.h"

namespace rt::qt {

QWidget* LabelType::build(Window::Impl& w, ControlState& s) const {
    const ControlDeclaration& c = s.decl;
    auto* label = new QLabel(toQString(c.text), w.canvas);
    if (c.kind == ControlKind::String) label->setTextFormat(Qt::PlainText);
    Qt::Alignment align = Qt::AlignVCenter;
    align |= c.centered ? Qt::AlignHCenter : c.rightAligned ? Qt::AlignRight : Qt::AlignLeft;
    label->setAlignment(align);
    if (c.font.color != Font::kDefaultColor) {
        QPalette pal = label->palette();
        pal.setColor(QPalette::WindowText, QColor::fromRgb(c.font.color));
        label->setPalette(pal);
    }
    return label;
}

void LabelType::show(Window::Impl&, ControlState& s) const {
    if (s.decl.kind != ControlKind::String || s.decl.binding.type == Binding::Type::None) return;
    if (auto* label = qobject_cast<QLabel*>(s.widget.data())) label->setText(shown(s.decl));
}

}  // namespace rt::qt
