// Buttons: a push button with a caption, or a toolbar button with a picture above its caption.

#include <QPushButton>
#include <QToolButton>

#include "platform/qt/controls/kinds.h"
#include "platform/qt/internal/convert.h"

namespace rt::qt {

QWidget* ButtonType::build(Window::Impl& w, ControlState& s) const {
    const ControlDeclaration& c = s.decl;
    QAbstractButton* b;
    if (!c.icon.empty()) {
        auto* tb = new QToolButton(w.canvas);
        tb->setIcon(icon(c.icon));
        tb->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        tb->setText(toQString(c.text));
        const int side = qRound(std::min(c.width * w.unitX, c.height * w.unitY * 0.62));
        tb->setIconSize(QSize(side, side));
        b = tb;
    } else {
        auto* pb = new QPushButton(toQString(c.text), w.canvas);
        pb->setDefault(c.defaultButton);
        pb->setAutoDefault(c.defaultButton);
        // A button of no declared size fits its caption, as dialog buttons do: at least 30 by 14
        // units.
        if (c.width == 0 || c.height == 0) {
            const int textWidth =
                pb->fontMetrics().horizontalAdvance(pb->text().remove(QLatin1Char('&')));
            const int width = std::max(qRound(30 * w.unitX), textWidth + qRound(10 * w.unitX));
            const int height = qRound(14 * w.unitY);
            if (c.width == 0) s.decl.width = qRound(width / w.unitX);
            if (c.height == 0) s.decl.height = qRound(height / w.unitY);
        }
        b = pb;
    }
    QObject::connect(b, &QAbstractButton::clicked, w.top,
                     [&w, feq = c.feq] { w.enqueue(Event::Accepted, feq); });
    return b;
}

}  // namespace rt::qt
