// What screen readers call the controls of a window.

#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QLineEdit>
#include <algorithm>

#include "platform/qt/controls/control_type.h"
#include "platform/qt/internal/convert.h"
#include "platform/qt/internal/widgets.h"
#include "platform/qt/internal/window_impl.h"

namespace rt {
namespace {

// A control's text as it is read out: without its access mark or a closing colon.
QString spoken(const std::string& text) {
    QString s = qt::toQString(text);
    QString out;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] == QLatin1Char('&') && i + 1 < s.size()) ++i;
        out += s[i];
    }
    out = out.trimmed();
    if (out.endsWith(QLatin1Char(':'))) out.chop(1);
    return out.trimmed();
}

}  // namespace

// Its declared name first; then its own text; a field or list without one takes the prompt or
// label that stands before it in tab order; a picture takes its tip. The tip, when it says more,
// is the description.
void Window::Impl::nameControl(int feq) {
    qt::ControlState* c = find(feq);
    if (!c || !c->widget || c->decl.kind == ControlKind::Tab) return;
    const ControlDeclaration& d = c->decl;
    QString name = qt::toQString(d.name);
    if (name.isEmpty()) name = spoken(d.text);
    if (name.isEmpty() && (qt::isField(d.kind) || d.kind == ControlKind::List)) {
        auto it = std::find(order.begin(), order.end(), feq);
        const qt::ControlState* before = it != order.begin() ? find(*(it - 1)) : nullptr;
        if (before &&
            (before->decl.kind == ControlKind::Prompt || before->decl.kind == ControlKind::String))
            name = spoken(before->decl.text);
    }
    const QString tip = qt::toQString(d.tip);
    if (name.isEmpty()) name = tip;
    QWidget* w = c->widget;
    w->setAccessibleName(name);
    if (auto* combo = qobject_cast<QComboBox*>(w); combo && combo->lineEdit())
        combo->lineEdit()->setAccessibleName(name);
    if (!tip.isEmpty() && tip != name) w->setAccessibleDescription(tip);
}

}  // namespace rt

namespace rt::qt {
namespace {

QAccessibleInterface* windowInterface(const QString& className, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget || className != QLatin1String(TopWidget::staticMetaObject.className()))
        return nullptr;
    return new QAccessibleWidget(widget, QAccessible::Window);
}

}  // namespace

// A window of the program is read out as a window with its caption, not as a bare pane.
void installAccessibleWindows() {
    QAccessible::installFactory(windowInterface);
}

}  // namespace rt::qt
