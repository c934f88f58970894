// Prompts and texts. A prompt's '&' letter focuses the control after it (the window sets the
// buddy); a text is plain, and one bound to a variable shows it through its picture.

#include <QLabel>
#include <algorithm>
#include <cmath>

#include "platform/qt/controls/fields.h"
#include "platform/qt/controls/kinds.h"
#include "platform/qt/internal/convert.h"

namespace rt::qt {
namespace {

// A declared text colour as close to itself as can be read on `background` (a contrast of at
// least 4.5 to 1): mixed toward black on a light background, toward white on a dark one.
QColor readableOn(const QColor& color, const QColor& background) {
    constexpr double kReadable = 4.5;
    if (contrastRatio(color, background) >= kReadable) return color;
    const QColor toward =
        contrastRatio(Qt::black, background) > contrastRatio(Qt::white, background) ? Qt::black
                                                                                    : Qt::white;
    for (int step = 1; step <= 20; ++step) {
        const double t = step / 20.0;
        const QColor mixed =
            QColor::fromRgbF(static_cast<float>(color.redF() * (1 - t) + toward.redF() * t),
                             static_cast<float>(color.greenF() * (1 - t) + toward.greenF() * t),
                             static_cast<float>(color.blueF() * (1 - t) + toward.blueF() * t));
        if (contrastRatio(mixed, background) >= kReadable) return mixed;
    }
    return toward;
}

}  // namespace

QWidget* LabelType::build(Window::Impl& w, ControlState& s) const {
    const ControlDeclaration& c = s.decl;
    auto* label = new QLabel(toQString(c.text), w.canvas);
    if (c.kind == ControlKind::String) label->setTextFormat(Qt::PlainText);
    Qt::Alignment align = Qt::AlignVCenter;
    align |= c.centered ? Qt::AlignHCenter : c.rightAligned ? Qt::AlignRight : Qt::AlignLeft;
    label->setAlignment(align);
    if (c.font.color != Font::kDefaultColor) {
        QPalette pal = label->palette();
        pal.setColor(QPalette::WindowText,
                     readableOn(QColor::fromRgb(c.font.color), pal.color(QPalette::Window)));
        label->setPalette(pal);
    }
    return label;
}

void LabelType::show(Window::Impl&, ControlState& s) const {
    if (s.decl.kind != ControlKind::String || s.decl.binding.type == Binding::Type::None) return;
    if (auto* label = qobject_cast<QLabel*>(s.widget.data())) label->setText(shown(s.decl));
}

}  // namespace rt::qt
