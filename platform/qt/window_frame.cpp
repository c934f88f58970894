// What stands around the controls of a window: its status bar, its toolbar strip, its alert keys,
// its client area; and where each control stands in it.

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QStatusBar>
#include <algorithm>
#include <limits>

#include "platform/qt/internal/convert.h"
#include "platform/qt/internal/keys.h"
#include "platform/qt/internal/widgets.h"
#include "platform/qt/internal/window_impl.h"

namespace rt {

// Without declared zones there is no bar, and nothing is added to zones or statusTexts; showHint
// and setStatus return early when those are empty.
void Window::Impl::buildStatusBar() {
    if (declaration.statusZones.empty()) return;
    statusBar = new QStatusBar(top);
    statusBar->setSizeGripEnabled(declaration.frame == WindowDeclaration::Frame::Resizable);
    for (int width : declaration.statusZones) {
        auto* zone = new QLabel(statusBar);
        zone->setTextFormat(Qt::PlainText);
        // A negative width marks a zone that stretches and shares the spare room with others of
        // its kind. Zero or more is a fixed width in window units: 40 at a unitX of 1.5 becomes 60
        // pixels.
        if (width < 0) {
            zone->setMinimumWidth(0);
            statusBar->addWidget(zone, 1);
        } else {
            zone->setFixedWidth(qRound(width * unitX));
            statusBar->addWidget(zone, 0);
        }
        zones.push_back(zone);
    }
    // setStatus checks its index against statusTexts and then uses it on zones as well, so the two
    // must stay the same length.
    statusTexts.resize(zones.size());
    layout->addWidget(statusBar, 0);
}

// The hint covers the first zone without touching statusTexts[0], so a null hint puts the
// program's own text back. An empty hint that is not null blanks the zone.
void Window::Impl::showHint(const std::string* hint) {
    if (zones.empty() || !zones[0]) return;
    zones[0]->setText(qt::toQString(hint ? *hint : statusTexts[0]));
}

// While holdRejections is set, rejections gather in their own list in order of arrival instead of
// being enqueued. The reason travels in the place where keyAlert passes its key code.
void Window::Impl::reject(int feq, int why) {
    if (holdRejections) {
        qt::EventRecord r;
        r.event = Event::Rejected;
        r.feq = feq;
        r.key = why;
        rejections.push_back(r);
    } else {
        enqueue(Event::Rejected, feq, why);
    }
}

QWidget* Window::Impl::hostOf(const ControlDeclaration& c) const {
    if (c.kind == ControlKind::Toolbar) return nullptr;  // the window's layout holds it
    const qt::ControlState* parent = find(c.parent);
    // Only a toolbar takes in its children; a control with any other kind of parent stands on the
    // canvas. The toolbar's widget must exist by now, or its child is given the canvas too.
    if (parent && parent->decl.kind == ControlKind::Toolbar && parent->widget)
        return parent->widget;
    return canvas;
}

// The window's alert keys reach the program wherever the focus is in the window, before the
// focused control sees them (a spin would step by a page, a list would scroll).
bool Window::Impl::keyAlert(QObject* object, QEvent* event) {
    if (event->type() != QEvent::KeyPress || windowAlerts.empty() || !isOpen || !top) return false;
    auto* widget = qobject_cast<QWidget*>(object);
    // Keys sent to objects that are no widgets, or to widgets of another window, are left alone.
    if (!widget || widget->window() != top.data()) return false;
    const int key = qt::keyCodeOf(static_cast<QKeyEvent*>(event)->key());
    if (key == 0 || std::find(windowAlerts.begin(), windowAlerts.end(), key) == windowAlerts.end())
        return false;
    enqueue(Event::AlertKey, 0, key);
    return true;
}

// Each number is rounded to whole units by itself: 7 pixels at a unitX of 2 are 3.5 units, which
// gives 4.
Placement Window::Impl::placementOf(const QRect& r) const {
    return {qRound(r.x() / unitX), qRound(r.y() / unitY), qRound(r.width() / unitX),
            qRound(r.height() / unitY)};
}

// ---------------------------------------------------------------------------------------------

void Window::setStatus(int zone, std::string_view text) {
    Impl& d = *impl_;
    if (zone < 1 || zone > static_cast<int>(d.statusTexts.size())) return;
    // Stored before the label is looked at, so the text is kept even if the label is null, and
    // showHint can bring it back.
    d.statusTexts[zone - 1] = std::string(text);
    if (QLabel* label = d.zones[zone - 1]) label->setText(qt::toQString(text));
}

// Answers from the stored text and not from the label, so a hint covering zone 1 is not returned.
std::string Window::status(int zone) const {
    const Impl& d = *impl_;
    if (zone < 1 || zone > static_cast<int>(d.statusTexts.size())) return {};
    return d.statusTexts[zone - 1];
}

std::string Window::tip(int feq) const {
    const qt::ControlState* c = impl_->find(feq);
    return c ? c->decl.tip : std::string();
}

void Window::setTip(int feq, std::string_view tip) {
    qt::ControlState* c = impl_->find(feq);
    if (!c) return;
    c->decl.tip = std::string(tip);
    if (c->action) c->action->setStatusTip(qt::toQString(tip));
    if (c->widget && c->decl.kind != ControlKind::Tab) c->widget->setToolTip(qt::toQString(tip));
}

Placement Window::placement(int feq) const {
    const Impl& d = *impl_;
    const qt::ControlState* c = d.standing(feq);
    if (!c) return {};
    // A tab, or a control without a widget, answers with its declared numbers; others are measured
    // from their present geometry, relative to the parent widget.
    if (!c->widget || c->decl.kind == ControlKind::Tab)
        return {c->decl.x, c->decl.y, c->decl.width, c->decl.height};
    return d.placementOf(c->widget->geometry());
}

void Window::setPlacement(int feq, const Placement& p) {
    Impl& d = *impl_;
    qt::ControlState* c = d.standing(feq);
    if (!c) return;
    // Held to what the toolkit can place, so a wild value cannot overflow into pixels.
    auto held = [](int v) { return std::clamp(v, -QWIDGETSIZE_MAX / 4, QWIDGETSIZE_MAX / 4); };
    c->decl.x = held(p.x);
    c->decl.y = held(p.y);
    // Sizes are held at both ends: -5 becomes 0, and 5000000 becomes 4194303.
    c->decl.width = std::max(held(p.width), 0);
    c->decl.height = std::max(held(p.height), 0);
    // A tab's widget is not moved here; its new numbers stay in the declaration, where placement
    // reads them.
    if (c->widget && c->decl.kind != ControlKind::Tab) c->widget->setGeometry(d.rect(c->decl));
}

int Window::clientWidth() const {
    const Impl& d = *impl_;
    return d.canvas ? qRound(d.canvas->width() / d.unitX) : d.declaration.width;
}

int Window::clientHeight() const {
    const Impl& d = *impl_;
    return d.canvas ? qRound(d.canvas->height() / d.unitY) : d.declaration.height;
}

void Window::setMinimumSize(int width, int height) {
    Impl& d = *impl_;
    if (!d.top) return;
    const auto pixels = [](int units, double unit) {
        // Clamped while still a double, because a product beyond the range of int must not reach
        // qRound. Negative sizes become 0.
        return qRound(std::clamp(units * unit, 0.0, double(QWIDGETSIZE_MAX)));
    };
    d.top->setMinimumSize(pixels(width, d.unitX), pixels(height, d.unitY));
}

void Window::setRange(int feq, int low, int high) {
    Impl& d = *impl_;
    qt::ControlState* c = d.find(feq);
    if (!c || c->decl.kind != ControlKind::Spin) return;
    c->decl.ranged = true;
    // The bounds may come in either order: 10 and 1 are stored as 1 to 10.
    c->decl.low = std::min(low, high);
    c->decl.high = std::max(low, high);
    d.show(feq);
}

int Window::rangeLow(int feq) const {
    const qt::ControlState* c = impl_->find(feq);
    // An unknown control and one without a range both give the limit of int, so the caller cannot
    // tell them apart.
    return c && c->decl.ranged ? c->decl.low : std::numeric_limits<int>::min();
}

int Window::rangeHigh(int feq) const {
    const qt::ControlState* c = impl_->find(feq);
    return c && c->decl.ranged ? c->decl.high : std::numeric_limits<int>::max();
}

}  // namespace rt
