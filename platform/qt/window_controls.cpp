// Controls and properties of a Window, and how its widgets turn into events.

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QProgressBar>
#include <QResizeEvent>
#include <QTextBlock>
#include <algorithm>

#include "platform/qt/controls/control_type.h"
#include "platform/qt/controls/kinds.h"
#include "platform/qt/internal/binding.h"
#include "platform/qt/internal/convert.h"
#include "platform/qt/internal/keys.h"
#include "platform/qt/internal/widgets.h"
#include "platform/qt/internal/window_impl.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/picture.h"

namespace rt {
namespace {

// A zero key matches nothing, even when the list itself holds a zero.
bool alerted(const std::vector<int>& alerts, int key) {
    return key != 0 && std::find(alerts.begin(), alerts.end(), key) != alerts.end();
}

// The tab bar reads a single ampersand as a mnemonic mark, so each one is doubled to show as
// itself: "R&D" goes in as "R&&D", and unescapeTab() turns it back when text() reads the tab.
QString escapeTab(std::string_view text) {
    return qt::toQString(text).replace(QLatin1Char('&'), QLatin1String("&&"));
}

std::string unescapeTab(QString text) {
    return qt::fromQString(text.replace(QLatin1String("&&"), QLatin1String("&")));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Events from the widgets.

bool Window::Impl::filter(QObject* object, QEvent* event) {
    // Returning true keeps the event from the widget; leaving the switch by a break lets the
    // widget handle it as usual. Events are queued here and reach the program later, through
    // accept().
    switch (event->type()) {
        case QEvent::FocusIn: {
            const int feq = feqOf(object);
            // focusFeq outlives the loss of focus, so a field that gets the focus back after a
            // popup or another window does not report Selected a second time. Objects outside the
            // controls give 0 and leave it alone.
            if (feq != 0 && feq != focusFeq) {
                focusFeq = feq;
                reentered = false;
                const qt::ControlState* c = find(feq);
                if (c && qt::isField(c->decl.kind)) enqueue(Event::Selected, feq);
            }
            break;
        }
        case QEvent::FocusOut: {
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            // Opening a popup or switching to another window is not leaving the field, so nothing
            // is committed yet. The field stays the focused one, and accept() commits it before it
            // delivers input from another control.
            if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason) break;
            const int feq = feqOf(object);
            const qt::ControlState* c = find(feq);
            // With quiet raised the program itself is moving the focus or removing a widget, and
            // the field must not write to its variable then.
            if (feq == focusFeq && c && qt::isField(c->decl.kind) && quiet == 0) commit(feq);
            break;
        }
        case QEvent::KeyPress: {
            // Escape is a close request in a dialog.
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && declaration.modal) {
                // Queued rather than closed at once: accept() first commits the focused field and
                // hands the program CloseWindow, and the window closes at the following accept()
                // unless cycle() was called.
                enqueue(Event::CloseWindow, 0);
                return true;
            }
            // Enter that no control took presses the window's default button.
            if ((object == canvas || object == top) &&
                qt::keyCodeOf(static_cast<QKeyEvent*>(event)->key()) == Key::Enter) {
                for (const auto& [key, state] : controls) {
                    if (state.decl.defaultButton && !state.decl.disabled) {
                        // The declared number is reported, not the map key: a toolbar button that
                        // shares its number with a menu item is stored under buttonKey(), which
                        // the program does not know.
                        enqueue(Event::Accepted, state.decl.feq);
                        return true;
                    }
                }
                break;
            }
            const int feq = feqOf(object);
            const qt::ControlState* c = find(feq);
            if (c && c->decl.kind == ControlKind::List) {
                const int key = qt::keyCodeOf(static_cast<QKeyEvent*>(event)->key());
                // An alerted key is taken from the list, so it does not also move the selection or
                // start the list's own search.
                if (alerted(c->decl.alerts, key)) {
                    enqueue(Event::AlertKey, feq, key);
                    return true;
                }
            }
            break;
        }
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseButtonPress: {
            const auto* m = static_cast<QMouseEvent*>(event);
            const bool twice = event->type() == QEvent::MouseButtonDblClick;
            // The right button is tested first, so a double click with it still counts as
            // MouseRight.
            const int key = m->button() == Qt::RightButton ? Key::MouseRight
                            : twice                        ? Key::MouseLeft2
                                                           : Key::MouseLeft;
            const int feq = feqOf(object);
            const qt::ControlState* c = find(feq);
            if (c && c->decl.kind == ControlKind::List) {
                // A list reports double clicks alone, and the event goes on to the view in either
                // case, because the view needs the press to select the row the program will ask
                // for.
                if (twice && alerted(c->decl.alerts, key)) enqueue(Event::AlertKey, feq, key);
            } else if (c && alerted(c->decl.alerts, key)) {
                enqueue(Event::AlertKey, feq, key);
                return true;
            } else if ((object == top || object == canvas) && alerted(windowAlerts, key)) {
                // Field 0 marks an alert of the window itself, for a press on its bare area.
                enqueue(Event::AlertKey, 0, key);
                return true;
            }
            break;
        }
        case QEvent::WindowActivate:
        case QEvent::WindowDeactivate: {
            const bool active = event->type() == QEvent::WindowActivate;
            // The filter sees activation for child widgets too; testing for the top widget gives
            // one event per change instead of one per widget.
            if (object == top) enqueue(active ? Event::GainFocus : Event::LoseFocus, 0);
            // A list paints its rows again when its window becomes active or inactive, for their
            // inactive colours; where the palette has none of its own, there is nothing to paint.
            auto* list = qobject_cast<QListView*>(object->parent());
            if (list && object == list->viewport() &&
                list->palette().isEqual(QPalette::Active, QPalette::Inactive))
                return true;
            break;
        }
        case QEvent::Resize:
            // A change of size, by the user or the platform (a maximised window's size arrives
            // after it opened); not the first showing at the declared size. Told when the client
            // area has its new size, which the window's layout gives it after the window's own
            // resize: a program that reads the client size at Sized reads the new one.
            if (object == canvas && declaration.frame == WindowDeclaration::Frame::Resizable &&
                static_cast<QResizeEvent*>(event)->size() != shownSize) {
                // Remembered so that a repeated resize to the same size is not told again. open()
                // puts the declared size here first: with 400 by 300 declared, the first layout at
                // 400 by 300 is silent and a later 800 by 600 queues Sized.
                shownSize = static_cast<QResizeEvent*>(event)->size();
                enqueue(Event::Sized, 0);
            }
            break;
        default:
            break;
    }
    return false;
}

// False means the field refused what it holds, and accept() then holds back the input event that
// came from elsewhere. With no focused field there is nothing to refuse, so the answer is true.
bool Window::Impl::commitFocused() {
    const qt::ControlState* c = find(focusFeq);
    if (!c || !qt::isField(c->decl.kind)) return true;
    return commit(focusFeq);
}

// A control without a widget or a bound variable has nowhere to write and counts as committed; the
// rest is left to the control's kind.
bool Window::Impl::commit(int feq) {
    qt::ControlState* c = find(feq);
    if (!c || !c->widget || c->decl.binding.type == Binding::Type::None) return true;
    return qt::controlType(c->decl.kind).commit(*this, *c);
}

// Tells Selected once more when the user starts to edit a focused field that show() has refreshed.
// The flag drops at the first edit, so after one display() three edits queue one event, not three.
void Window::Impl::edited(int feq) {
    if (!reentered || feq != focusFeq) return;
    reentered = false;
    enqueue(Event::Selected, feq);
}

void Window::Impl::show(int feq) {
    qt::ControlState* c = find(feq);
    if (!c) return;
    if (feq == focusFeq && qt::isField(c->decl.kind)) reentered = true;
    // Setting a widget's value makes it signal as if the user had changed it; enqueue() drops
    // those events while quiet is above zero. It is a count, not a flag, because calls nest:
    // open() raises it around display(), which comes through here.
    ++quiet;
    qt::controlType(c->decl.kind).show(*this, *c);
    --quiet;
}

// ---------------------------------------------------------------------------------------------
// Controls.

void Window::display(int feq) {
    Impl& d = *impl_;
    // Zero stands for the whole window: the controls are shown in their declared order, those from
    // create() last.
    if (feq != 0) return d.show(feq);
    for (int f : d.order) d.show(f);
}

void Window::select(int feq) {
    Impl& d = *impl_;
    qt::ControlState* c = d.find(feq);
    if (!c) return;
    if (c->decl.kind == ControlKind::Tab) {
        // A tab has no focus of its own. Selecting it brings its page to the front of the sheet,
        // without an event.
        if (QTabWidget* sheet = d.sheetOf(feq)) {
            ++d.quiet;
            sheet->setCurrentIndex(d.tabIndex(feq));
            --d.quiet;
        }
        return;
    }
    if (c->decl.kind == ControlKind::Radio) {
        ++d.quiet;
        if (auto* b = qobject_cast<QAbstractButton*>(c->widget.data())) b->setChecked(true);
        // The group's variable is bound to the radio's parent, so the radio's value is written
        // there directly; the quiet count holds back the event that a click would have queued.
        if (qt::ControlState* o = d.find(c->decl.parent))
            setBoundNumber(o->decl.binding, c->decl.value);
        --d.quiet;
        return;
    }
    if (c->widget) {
        // Qt gives a widget the keyboard focus once its window is active, so an inactive window is
        // activated first. Quiet is not raised here: moving to another field queues Selected as it
        // does for the user.
        if (d.top && !d.top->isActiveWindow()) d.top->activateWindow();
        c->widget->setFocus(Qt::OtherFocusReason);
    }
}

void Window::Impl::syncList(qt::ControlState& c) {
    if (!c.model || !c.source.rows) return;
    // The row count is the sole test, so a row changed in place is not noticed here; display() or
    // setListSource() is the way to show it.
    if (static_cast<std::size_t>(c.model->rowCount()) == c.source.rows()) return;
    auto* list = qobject_cast<QListView*>(c.widget.data());
    ++quiet;
    // Read before the refresh, which may disturb the selection.
    const int row = list ? list->currentIndex().row() : -1;
    c.model->refresh();
    const int rows = c.model->rowCount();
    // The selection stays at its row number, or moves to the last row when the list got shorter:
    // with row index 4 selected and 3 rows left, min(4, 2) picks index 2. An emptied list gets no
    // selection.
    if (list && row >= 0 && rows > 0)
        list->setCurrentIndex(c.model->index(std::min(row, rows - 1)));
    --quiet;
}

void Window::select(int feq, int row) {
    Impl& d = *impl_;
    qt::ControlState* c = d.find(feq);
    auto* list = c ? qobject_cast<QListView*>(c->widget.data()) : nullptr;
    if (!list) return;
    // The source may have grown since the list was last painted; without this a row just added
    // would count as out of range and clear the selection.
    d.syncList(*c);
    ++d.quiet;
    const int rows = c->model->rowCount();
    // Rows count from 1 for the program and from 0 in the model, so row 3 is index 2. Zero,
    // negative or too large a row clears the selection.
    if (row >= 1 && row <= rows) {
        const QModelIndex index = c->model->index(row - 1);
        list->setCurrentIndex(index);
        list->scrollTo(index);
    } else {
        list->setCurrentIndex(QModelIndex());
    }
    --d.quiet;
}

void Window::select(int feq, int start, int end) {
    Impl& d = *impl_;
    qt::ControlState* c = d.find(feq);
    if (!c || !c->widget) return;
    select(feq);
    // Start and end count from 1 and both are included: 3 to 5 becomes offset 2 and count 3. An
    // end before the start gives count 0, a bare cursor.
    const int from = std::max(start, 1) - 1;
    const int count = std::max(end - start + 1, 0);
    if (auto* edit = qobject_cast<QLineEdit*>(c->widget.data())) {
        edit->setSelection(from, count);
    } else if (auto* combo = qobject_cast<QComboBox*>(c->widget.data())) {
        combo->lineEdit()->setSelection(from, count);
    } else if (auto* box = qobject_cast<qt::TextBox*>(c->widget.data())) {
        // Positions count stored characters, where a line break is two.
        const std::string stored = box->stored();
        // Turns an offset in the stored text into one in the widget, where a line break is one
        // position, by taking off one for each break before it. In "ab\r\ncd", selecting 5 to 6
        // gives offsets 4 and 6; one break lies before both, so the widget selects 3 to 5, the
        // "cd".
        auto toWidget = [&stored](int pos) {
            int breaks = 0;
            for (int i = 0; i + 1 < pos && i + 1 < static_cast<int>(stored.size()); ++i)
                if (stored[i] == '\r' && stored[i + 1] == '\n') ++breaks;
            return pos - breaks;
        };
        QTextCursor cursor = box->textCursor();
        cursor.setPosition(toWidget(from));
        // The first move sets the anchor and this one leaves it there, which makes the span
        // between them the selection.
        cursor.setPosition(toWidget(from + count), QTextCursor::KeepAnchor);
        box->setTextCursor(cursor);
    }
}

int Window::choice(int feq) const {
    Impl& d = *impl_;
    qt::ControlState* c = d.find(feq);
    if (!c) return 0;
    if (auto* list = qobject_cast<QListView*>(c->widget.data())) {
        // Brought up to date first, so the row returned exists in the source as it is now, even
        // when rows were removed since the last display.
        d.syncList(*c);
        const QModelIndex i = list->currentIndex();
        return i.isValid() ? i.row() + 1 : 0;
    }
    if (c->decl.kind == ControlKind::Sheet)
        if (auto* sheet = qobject_cast<QTabWidget*>(c->widget.data()))
            return sheet->currentIndex() + 1;
    return 0;
}

void Window::enable(int feq) {
    // Goes over both controls that can share a number, a menu item and its toolbar button, so they
    // do not drift apart.
    for (qt::ControlState* c : impl_->named(feq)) {
        // The state is kept in the declaration as well, since buildControl() reads it there: a
        // control can be enabled or disabled before the window opens.
        c->decl.disabled = false;
        if (c->action) c->action->setEnabled(true);
        if (c->menu) c->menu->setEnabled(true);
        // A tab's widget is the sheet it shares with its sibling tabs, so switching it would
        // affect all of them.
        if (c->widget && c->decl.kind != ControlKind::Tab) c->widget->setEnabled(true);
        if (c->group)
            for (QAbstractButton* b : c->group->buttons()) b->setEnabled(true);
    }
}

void Window::disable(int feq) {
    for (qt::ControlState* c : impl_->named(feq)) {
        // Also takes the control out of the search for a default button when Enter is pressed.
        c->decl.disabled = true;
        if (c->action) c->action->setEnabled(false);
        if (c->menu) c->menu->setEnabled(false);
        if (c->widget && c->decl.kind != ControlKind::Tab) c->widget->setEnabled(false);
        if (c->group)
            for (QAbstractButton* b : c->group->buttons()) b->setEnabled(false);
    }
}

bool Window::enabled(int feq) const {
    // Answers from the control's own flag, not from the widget, so a disabled parent does not show
    // here. An unknown number counts as not enabled.
    const qt::ControlState* c = impl_->find(feq);
    return c && !c->decl.disabled;
}

void Window::hide(int feq) {
    for (qt::ControlState* c : impl_->named(feq)) {
        // Kept for buildControl(), which applies it when the widget is made, and for open(), which
        // passes over hidden controls when it gives out the first focus.
        c->decl.hidden = true;
        if (c->action) c->action->setVisible(false);
        if (c->widget && c->decl.kind != ControlKind::Tab) c->widget->hide();
    }
}

void Window::unhide(int feq) {
    for (qt::ControlState* c : impl_->named(feq)) {
        c->decl.hidden = false;
        if (c->action) c->action->setVisible(true);
        if (c->widget && c->decl.kind != ControlKind::Tab) c->widget->show();
    }
}

int Window::create(int feq, ControlKind kind, int parent, int position) {
    Impl& d = *impl_;
    if (feq == 0) {
        while (d.controls.count(d.nextFeq)) ++d.nextFeq;
        feq = d.nextFeq++;
    }
    // A number in use is returned with its control untouched; kind, parent and position are
    // ignored.
    if (d.controls.count(feq)) return feq;
    qt::ControlState& s = d.controls[feq];
    s.decl.feq = feq;
    s.decl.kind = kind;
    s.decl.parent = parent;
    s.decl.value = position;
    d.order.push_back(feq);
    // Before the window opens the entry in the order is enough, because build() goes through it.
    if (d.isOpen) d.buildControl(feq);
    return feq;
}

void Window::destroy(int feq) {
    Impl& d = *impl_;
    qt::ControlState* c = d.find(feq);
    if (!c) return;
    // Deleting a focused widget or removing the current tab sets off focus and change signals;
    // none of them may become an event or a commit for a control that is going away.
    ++d.quiet;
    if (c->decl.kind == ControlKind::Tab) {
        if (QTabWidget* sheet = d.sheetOf(feq)) {
            const int index = d.tabIndex(feq);
            QWidget* page = sheet->widget(index);
            sheet->removeTab(index);
            // Removing a tab takes the page out of the sheet but does not delete it, so the page
            // is deleted here. The sheet stays for the other tabs.
            delete page;
        }
    } else {
        delete c->action.data();
        delete c->widget.data();
    }
    --d.quiet;
    // Otherwise a new control created under the same number would seem to have the focus already,
    // and its first Selected would be lost.
    if (d.focusFeq == feq) d.focusFeq = 0;
    // Comes after the last use of c, which points into this map.
    d.controls.erase(feq);
    d.order.erase(std::remove(d.order.begin(), d.order.end(), feq), d.order.end());
}

bool Window::exists(int feq) const {
    return impl_->find(feq) != nullptr;
}

std::string Window::text(int feq) const {
    const Impl& d = *impl_;
    const qt::ControlState* c = d.find(feq);
    if (!c) return {};
    if (c->decl.kind == ControlKind::Tab) {
        QTabWidget* sheet = d.sheetOf(feq);
        return sheet ? unescapeTab(sheet->tabText(d.tabIndex(feq))) : std::string();
    }
    // The declared text or the last one given to setText(), not what the user has typed into a
    // field.
    return c->decl.text;
}

void Window::setText(int feq, std::string_view text) {
    Impl& d = *impl_;
    qt::ControlState* c = d.find(feq);
    if (!c) return;
    // Stored before any widget is touched, so a text set while the window is closed is there when
    // its widgets are built.
    c->decl.text = std::string(text);
    if (c->decl.kind == ControlKind::Tab) {
        // A tab given the text it shows keeps it: a new text lays out the tab bar again.
        if (QTabWidget* sheet = d.sheetOf(feq);
            sheet && sheet->tabText(d.tabIndex(feq)) != escapeTab(text)) {
            qt::TabType::changeTabs(*sheet,
                                    [&] { sheet->setTabText(d.tabIndex(feq), escapeTab(text)); });
            // Accessible names take no mnemonic marks, so this gets the plain text without doubled
            // ampersands.
            sheet->widget(d.tabIndex(feq))->setAccessibleName(qt::toQString(text));
        }
        return;
    }
    if (c->decl.kind == ControlKind::PageImage) return qt::controlType(c->decl.kind).show(d, *c);
    if (c->action) c->action->setText(qt::ItemType::shown(c->decl));
    if (auto* label = qobject_cast<QLabel*>(c->widget.data())) {
        // An image's text names its picture.
        if (c->decl.kind == ControlKind::Image)
            label->setPixmap(qt::image(text));
        else
            label->setText(qt::toQString(text));
    }
    if (auto* button = qobject_cast<QAbstractButton*>(c->widget.data()))
        button->setText(qt::toQString(text));
    if (c->widget) {
        // A new text can bring or drop a mnemonic, so they are settled again, as build() does
        // after making the controls.
        d.settleMnemonics();
        d.nameControl(feq);
    }
}

int Window::tabAt(int sheetFeq, int index) const {
    // Index counts from 1; outside 1 to the number of tabs the result is 0. The number comes from
    // the page's "feq" property, the same one tabIndex() searches by.
    const qt::ControlState* c = impl_->find(sheetFeq);
    auto* sheet = c ? qobject_cast<QTabWidget*>(c->widget.data()) : nullptr;
    if (!sheet || index < 1 || index > sheet->count()) return 0;
    return sheet->widget(index - 1)->property("feq").toInt();
}

int Window::tabCount(int sheetFeq) const {
    const qt::ControlState* c = impl_->find(sheetFeq);
    auto* sheet = c ? qobject_cast<QTabWidget*>(c->widget.data()) : nullptr;
    return sheet ? sheet->count() : 0;
}

void Window::setListSource(int feq, ListSource source) {
    Impl& d = *impl_;
    qt::ControlState* c = d.find(feq);
    if (!c) return;
    // Compared before the assignment below overwrites the old source. A source without a queue is
    // not treated as the same, so it goes through setSource().
    const bool same = source.queue != nullptr && source.queue == c->source.queue &&
                      source.column == c->source.column;
    // Copied, not moved, because the source is used again below. Without a model this copy is all
    // that happens.
    c->source = source;
    if (!c->model) return;
    ++d.quiet;
    if (same)
        c->model->refresh();
    else
        c->model->setSource(std::move(source));
    --d.quiet;
}

void Window::setAlerts(int feq, std::vector<int> keyCodes) {
    Impl& d = *impl_;
    // Zero addresses the window's own alert keys. Both lists replace the former one, and filter()
    // reads them at each press, so a change counts from the next press.
    if (feq == 0) {
        d.windowAlerts = std::move(keyCodes);
        return;
    }
    if (qt::ControlState* c = d.find(feq)) c->decl.alerts = std::move(keyCodes);
}

// ---------------------------------------------------------------------------------------------
// Window properties.

std::string Window::caption() const {
    const Impl& d = *impl_;
    return d.declaration.caption;
}

void Window::setCaption(std::string_view caption) {
    Impl& d = *impl_;
    // Kept beside the widget's title: build() takes it from here at opening, and accept() uses it
    // as the title of its notices.
    d.declaration.caption = std::string(caption);
    if (d.top) d.top->setWindowTitle(qt::toQString(caption));
}

void Window::setIcon(std::string_view image) {
    Impl& d = *impl_;
    d.declaration.icon = std::string(image);
    if (d.top) d.top->setWindowIcon(qt::icon(image));
}

void Window::setTimer(int hundredths) {
    Impl& d = *impl_;
    // Also clears the pending mark, so a tick left over from the old interval cannot hold back the
    // new timer's first one.
    d.stopTimer();
    d.timerHundredths = std::max(hundredths, 0);
    if (d.timerHundredths == 0 || !d.isOpen) return;
    // Ticks coalesce: while one waits in the queue no other is added.
    auto tick = [&d] {
        // accept() clears the mark when it takes the Timer event out. A program busy for ten
        // intervals thus finds one Timer waiting, not ten.
        if (d.timerPending || !d.isOpen) return;
        d.timerPending = true;
        d.enqueue(Event::Timer, 0);
    };
    d.clockTimer = currentClock().addTimer(d.timerHundredths * 10LL, tick);
    // An id of 0 means the clock keeps no timer for this window, and a Qt timer does the work
    // instead. Hundredths become milliseconds in both cases: 50 is 500 ms.
    if (d.clockTimer != 0) return;
    if (!d.qtimer) d.qtimer = new QTimer(d.top);
    // The Qt timer is reused between calls; without this each call would add another connection
    // and every timeout would run tick several times.
    QObject::disconnect(d.qtimer, nullptr, nullptr, nullptr);
    QObject::connect(d.qtimer, &QTimer::timeout, d.top, tick);
    d.qtimer->start(d.timerHundredths * 10);
}

int Window::timer() const {
    return impl_->timerHundredths;
}

int Window::xPos() const {
    const Impl& d = *impl_;
    // Pixels go back to dialog units: at 1.5 pixels a unit, 300 pixels read as 200. Without a
    // widget, before opening or after closing, the declared value is returned.
    return d.top ? qRound(d.top->x() / d.unitX) : d.declaration.x;
}

int Window::yPos() const {
    const Impl& d = *impl_;
    return d.top ? qRound(d.top->y() / d.unitY) : d.declaration.y;
}

int Window::width() const {
    const Impl& d = *impl_;
    return d.top ? qRound(d.top->width() / d.unitX) : d.declaration.width;
}

int Window::height() const {
    const Impl& d = *impl_;
    // An open window gives the height of the whole top widget, with its menu bar, while the
    // declared height is that of the client area alone.
    return d.top ? qRound(d.top->height() / d.unitY) : d.declaration.height;
}

void Window::setPlacement(int x, int y, int w, int h) {
    Impl& d = *impl_;
    if (!d.top) return;
    // A placement read from a damaged settings file may lie far beyond any screen: held to what
    // the toolkit can place, so the conversion to pixels cannot overflow.
    auto pixels = [](int units, double unit) {
        const double limit = QWIDGETSIZE_MAX;
        // Clamped while still a double, since rounding to int comes after: 2000000000 units at 1.5
        // pixels would be 3000000000, more than an int holds.
        return qRound(std::clamp(units * unit, -limit, limit));
    };
    d.top->move(pixels(x, d.unitX), pixels(y, d.unitY));
    // A window with a fixed frame takes the new position but keeps its size.
    if (resizable()) d.top->resize(pixels(w, d.unitX), pixels(h, d.unitY));
}

bool Window::maximized() const {
    return impl_->top && impl_->top->isMaximized();
}
bool Window::minimized() const {
    return impl_->top && impl_->top->isMinimized();
}

void Window::setMaximized(bool on) {
    Impl& d = *impl_;
    if (!d.top) return;
    if (on) {
        d.top->showMaximized();
    } else if (d.top->isMaximized()) {
        // The platform restores the normal placement later, when its events arrive; set it at
        // once, so the placement read right after this is the normal one.
        const QRect normal = d.top->normalGeometry();
        d.top->showNormal();
        if (normal.isValid()) d.top->setGeometry(normal);
    }
}

bool Window::resizable() const {
    // Answers from the declaration, so it holds before the widgets exist as well.
    return impl_->declaration.frame == WindowDeclaration::Frame::Resizable;
}

}  // namespace rt
