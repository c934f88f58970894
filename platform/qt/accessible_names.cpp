// What screen readers call the controls of a window.

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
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

// Its declared name first; then its own text; a field or list without one takes the prompt,
// label or group title that stands before it in tab order; a picture, whose text is the name of
// its file, takes its tip, else what its drawing says it shows. The tip, when it says more, is
// the description.
void Window::Impl::nameControl(int feq) {
    qt::ControlState* c = find(feq);
    if (!c || !c->widget || c->decl.kind == ControlKind::Tab) return;
    const ControlDeclaration& d = c->decl;
    const bool picture = d.kind == ControlKind::Image || d.kind == ControlKind::PageImage;
    QString name = qt::toQString(d.name);
    if (name.isEmpty() && !picture) name = spoken(d.text);
    if (name.isEmpty() && (qt::isField(d.kind) || d.kind == ControlKind::List)) {
        auto it = std::find(order.begin(), order.end(), feq);
        const qt::ControlState* before = it != order.begin() ? find(*(it - 1)) : nullptr;
        if (before &&
            (before->decl.kind == ControlKind::Prompt || before->decl.kind == ControlKind::String ||
             before->decl.kind == ControlKind::Group))
            name = spoken(before->decl.text);
    }
    const QString tip = qt::toQString(d.tip);
    if (name.isEmpty()) name = tip;
    if (name.isEmpty() && d.kind == ControlKind::Image)
        name = qt::imageTitle(d.text.empty() ? d.icon : d.text);
    if (name.isEmpty() && d.kind == ControlKind::PageImage) name = QStringLiteral("Report page");
    QWidget* w = c->widget;
    w->setAccessibleName(name);
    if (auto* combo = qobject_cast<QComboBox*>(w); combo && combo->lineEdit())
        combo->lineEdit()->setAccessibleName(name);
    if (!tip.isEmpty() && tip != name) w->setAccessibleDescription(tip);
}

}  // namespace rt

namespace rt::qt {
namespace {

// A window: a dialog when it is one, or when it has a frame, a fixed size and holds the rest of
// the program back until it is answered; else a frame (the main window, the preview, the help),
// modal or not. Its name is its caption; a window without one (the splash) is named by the first
// text it shows.
class WindowInterface : public QAccessibleWidget {
public:
    explicit WindowInterface(QWidget* w) : QAccessibleWidget(w, QAccessible::Window) {}

    QAccessible::Role role() const override {
        const QWidget* w = widget();
        const bool fixed = w->minimumSize() == w->maximumSize();
        const bool dialog =
            qobject_cast<const QDialog*>(w) ||
            (w->isModal() && fixed && !w->windowFlags().testFlag(Qt::FramelessWindowHint));
        return dialog ? QAccessible::Dialog : QAccessible::Window;
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.modal = widget()->isModal();
        return s;
    }

    QString text(QAccessible::Text t) const override {
        QString s = QAccessibleWidget::text(t);
        if (t != QAccessible::Name || !s.isEmpty()) return s;
        for (const QLabel* label : widget()->findChildren<QLabel*>())
            if (!label->text().isEmpty() && label->pixmap().isNull()) return label->text();
        return s;
    }
};

// One picture of a row of them of which one is chosen (the letter buttons): a radio button,
// checked when it is the chosen one; pressing it chooses it.
class ChoiceInterface : public QAccessibleWidget {
public:
    explicit ChoiceInterface(QAbstractButton* b) : QAccessibleWidget(b, QAccessible::RadioButton) {}

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = true;
        s.checked = button()->isChecked();
        return s;
    }

    QStringList actionNames() const override {
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& action) override {
        if (action == pressAction())
            button()->click();
        else
            QAccessibleWidget::doAction(action);
    }

private:
    QAbstractButton* button() const { return static_cast<QAbstractButton*>(widget()); }
};

QAccessibleInterface* programInterface(const QString& className, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget) return nullptr;
    if (className == QLatin1String(TopWidget::staticMetaObject.className()) ||
        (className == QLatin1String("QWidget") && widget->isWindow()) ||
        className == QLatin1String("QDialog"))
        return new WindowInterface(widget);
    if (className == QLatin1String(PictureChoice::staticMetaObject.className()))
        return new ChoiceInterface(static_cast<PictureChoice*>(widget));
    return nullptr;
}

}  // namespace

// Screen readers know the program's windows as frames and dialogs, and its rows of pictures of
// which one is chosen as radio buttons.
void installAccessibleWindows() {
    QAccessible::installFactory(programInterface);
}

}  // namespace rt::qt
