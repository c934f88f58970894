// Spins: a number with up and down arrows, shown and read through its picture and held to its
// range. The arrows stop at the ends of the range; what is typed is checked when the spin gives
// its value up, and a value outside the range never reaches the variable: the spin shows the
// variable again and the program hears which bound was violated. A typed value that reaches the
// variable is heard as Accepted, with Enter or when the spin is left.

#include <QKeyEvent>
#include <QLineEdit>
#include <QSpinBox>
#include <algorithm>
#include <functional>
#include <limits>

#include "platform/qt/controls/kinds.h"
#include "platform/qt/internal/binding.h"
#include "platform/qt/internal/convert.h"
#include "platform/runtime/picture.h"
#include "platform/runtime/text.h"

namespace rt::qt {
namespace {

// What can be typed at all: the numbers the picture can show.
std::pair<int, int> pictureLimits(const std::string& picture) {
    const Picture p(picture);
    if (p.kind() != Picture::Kind::Number || p.width() < 1 || p.width() > 9)
        return {std::numeric_limits<int>::min() + 1, std::numeric_limits<int>::max()};
    int high = 1;
    for (int i = 0; i < p.width(); ++i) high *= 10;
    --high;
    return {-(high / 10), high};
}

// Reads what the spin shows through its picture; false for a blank or what is not a number.
bool typedValue(const ControlDeclaration& c, const QString& text, std::int64_t& value) {
    const std::string typed = fromQString(text);
    if (clip(typed).empty()) return false;
    return Picture(c.picture).deformat(typed, value);
}

class SpinBox final : public QSpinBox {
public:
    SpinBox(QWidget* parent, const ControlDeclaration& decl, std::function<void()> stepped,
            std::function<void()> entered)
        : QSpinBox(parent),
          decl_(decl),
          stepped_(std::move(stepped)),
          entered_(std::move(entered)) {
        const auto [low, high] = pictureLimits(decl.picture);
        setRange(low, high);
        setKeyboardTracking(false);
        setAccelerated(false);
    }

    QLineEdit* edit() const { return lineEdit(); }
    void follow(const ControlDeclaration& decl) { decl_ = decl; }

    // One step of the arrows (or the arrow keys, or the wheel), held to the range: at an end the
    // arrow does nothing.
    void stepBy(int steps) override {
        std::int64_t from = value();
        if (!typedValue(decl_, cleanText(), from)) from = value();
        std::int64_t to = from + static_cast<std::int64_t>(std::max(decl_.step, 1)) * steps;
        if (decl_.ranged) to = std::clamp<std::int64_t>(to, decl_.low, decl_.high);
        to = std::clamp<std::int64_t>(to, minimum(), maximum());
        if (to == from && cleanText() == QString::number(from)) return;
        setValue(static_cast<int>(to));
        selectAll();
        if (stepped_) stepped_();
    }

protected:
    StepEnabled stepEnabled() const override {
        if (isReadOnly() || !decl_.ranged) return QSpinBox::stepEnabled();
        std::int64_t v = value();
        if (!typedValue(decl_, cleanText(), v)) v = value();
        StepEnabled on = StepNone;
        if (v < decl_.high) on |= StepUpEnabled;
        if (v > decl_.low) on |= StepDownEnabled;
        return on;
    }

    void keyPressEvent(QKeyEvent* event) override {
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && entered_)
            entered_();
        QSpinBox::keyPressEvent(event);
    }

private:
    ControlDeclaration decl_;
    std::function<void()> stepped_;
    std::function<void()> entered_;
};

// Writes what the spin shows into its variable; the reason it was refused (Reject::...), or 0.
int commitSpin(Window::Impl& w, ControlState& s) {
    auto* spin = qobject_cast<QSpinBox*>(s.widget.data());
    if (!spin || s.decl.binding.type == Binding::Type::None) return 0;
    std::int64_t value = 0;
    int why = 0;
    if (!typedValue(s.decl, spin->cleanText(), value))
        why = Reject::NotANumber;
    else if (s.decl.ranged && value < s.decl.low)
        why = Reject::Low;
    else if (s.decl.ranged && value > s.decl.high)
        why = Reject::High;
    if (why != 0) {
        w.show(s.decl.feq);
        w.reject(s.decl.feq, why);
        return why;
    }
    setBoundNumber(s.decl.binding, value);
    return 0;
}

}  // namespace

QWidget* SpinType::build(Window::Impl& w, ControlState& s) const {
    const int feq = s.decl.feq;
    auto after = [&w, feq](Event event) {
        ControlState* c = w.find(feq);
        if (c && commitSpin(w, *c) == 0) w.enqueue(event, feq);
    };
    auto* spin = new SpinBox(
        w.canvas, s.decl, [after] { after(Event::NewSelection); },
        [after] { after(Event::Accepted); });
    spin->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    QObject::connect(spin->edit(), &QLineEdit::textEdited, w.top, [&w, feq] { w.edited(feq); });
    spin->installEventFilter(w.watcher);
    spin->edit()->installEventFilter(w.watcher);
    return spin;
}

bool SpinType::commit(Window::Impl& w, ControlState& s) const {
    // A value typed and left (Tab, a click elsewhere) changed the field, as Enter does: the
    // program hears it, whatever event comes next.
    const std::int64_t before = boundNumber(s.decl.binding);
    if (commitSpin(w, s) == 0 && boundNumber(s.decl.binding) != before)
        w.enqueue(Event::Accepted, s.decl.feq);
    return true;  // a refused value is told as an event; it never stops the next one
}

void SpinType::show(Window::Impl&, ControlState& s) const {
    auto* spin = dynamic_cast<SpinBox*>(s.widget.data());
    if (!spin) return;
    spin->follow(s.decl);
    spin->setValue(static_cast<int>(
        std::clamp<std::int64_t>(boundNumber(s.decl.binding), spin->minimum(), spin->maximum())));
}

}  // namespace rt::qt
