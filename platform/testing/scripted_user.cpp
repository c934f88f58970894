// The scripted teacher of the tests: acts through the widgets of the current window, as a person
// would, and refuses what a person could not do.

#include "platform/testing/scripted_user.h"

#include <map>

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QUrl>

#include "platform/qt/internal/convert.h"
#include "platform/qt/internal/keys.h"
#include "platform/qt/internal/popup.h"
#include "platform/qt/internal/widgets.h"
#include "platform/qt/internal/window_impl.h"
#include "platform/runtime/charset.h"
#include "platform/runtime/window.h"

namespace rt {

AnyControl buttonOf(AnyControl command) {
    return qt::buttonKey(command.feq);
}
namespace {

// The size is passed along because a string_view need not end in a zero byte.
QString fromUtf8(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// sendEvent delivers straight to the target and returns when its handlers have run. Neither the
// focus nor an open popup redirects the key, so the caller must pick the widget that a keyboard
// would reach.
void sendKey(QWidget* target, int key, const QString& text = {}, Qt::KeyboardModifiers mods = {}) {
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods, text);
    QApplication::sendEvent(target, &release);
}

// What a list or a drop list draws for a row: the row's display text as its delegate puts it.
QString shownText(const QAbstractItemView* view, const QModelIndex& index) {
    // A view without a current row gives an invalid index. The empty text then matches no row text
    // that a caller looks for, unless that is empty too.
    if (!index.isValid()) return {};
    const QVariant value = index.data(Qt::DisplayRole);
    // A styled delegate may change how the value is written, and tests compare with what is drawn,
    // so its displayText() goes before the raw value.
    if (auto* delegate = qobject_cast<QStyledItemDelegate*>(view->itemDelegateForIndex(index)))
        return delegate->displayText(value, view->locale());
    return value.toString();
}

// The widget that takes typing for a field.
QWidget* inputOf(QWidget* w) {
    // Typing in a combo happens in its line edit, so the focus and the keys have to go there and
    // not to the combo around it.
    if (auto* combo = qobject_cast<QComboBox*>(w)) return combo->lineEdit();
    return w;  // a spin takes the keys itself and hands them to its field
}

}  // namespace

// Takes over the program's user and its clock for the lifetime of this object. From here on,
// waiting windows, message boxes and dialogs call the methods below instead of reaching the
// desktop.
ScriptedUser::ScriptedUser() {
    setUser(this);
    setClock(&clock_);
}

ScriptedUser::~ScriptedUser() {
    // Goes back to the person at the desktop and not to a user installed earlier, so one scripted
    // user inside the lifetime of another would leave the outer one uninstalled.
    setUser(nullptr);
    setClock(nullptr);
}

// Steps run in the order they were added, one for each wait of a window, so a step sees what the
// program did with the events of the step before it.
void ScriptedUser::then(Step step) {
    steps_.push_back(std::move(step));
}
// Puts the step ahead of those still waiting. Two calls in a row run in reverse: after
// thenFirst(a) and thenFirst(b), b runs before a.
void ScriptedUser::thenFirst(Step step) {
    steps_.push_front(std::move(step));
}
// Answers wait in a queue of their own, apart from the steps, because a message box appears while
// the program handles an event, not while a window waits for input.
void ScriptedUser::answer(int button) {
    answers_.push_back(button);
}
void ScriptedUser::chooseFile(std::string pathUtf8) {
    files_.push_back({true, std::move(pathUtf8)});
}
void ScriptedUser::cancelFile() {
    files_.push_back({false, {}});
}

void ScriptedUser::answerPopup(std::string itemUtf8) {
    popupAnswers_.push_back(std::move(itemUtf8));
}
// An empty optional is a deliberate dismissal. It differs from an empty queue, which choose()
// reports as a failure.
void ScriptedUser::dismissPopup() {
    popupAnswers_.push_back(std::nullopt);
}

// Failures are collected, not thrown, so the program under test keeps running through its own code
// and the test can read the whole list afterwards.
void ScriptedUser::fail(std::string what) {
    failures_.push_back(std::move(what));
}

// Runs one step for each wait. When the script has run out, the window is closed instead, since a
// loop on accept() would otherwise ask for input for ever.
void ScriptedUser::waitForInput(Window& window) {
    if (exhausted_ || steps_.empty()) {
        // The failure is recorded once. If the script ends in an inner window, that one is
        // reported and closed; the outer window then waits, finds exhausted_ set and closes
        // without a second report.
        if (!exhausted_)
            fail("the script ended while \"" + window.caption() + "\" waited for input");
        exhausted_ = true;
        window.close();
        return;
    }
    // The step leaves the queue before it runs, so it may itself call then() or thenFirst(), and a
    // step that it puts first is the next one to run.
    Step step = std::move(steps_.front());
    steps_.pop_front();
    step();
    // Let the widgets deliver what the step set off (focus changes, layout).
    QApplication::processEvents();
}

int ScriptedUser::answer(const MessageRequest& request) {
    // The request is kept before the answer is looked up, so a test can read a message box even
    // when no answer was scripted for it.
    messages_.push_back(request);
    if (answers_.empty()) {
        fail("a message box appeared with no answer scripted: " + request.text);
        // Without a scripted answer the default button is taken, or Ok when the request names
        // none, so that the program can go on after the failure is recorded.
        return request.defaultButton ? request.defaultButton : Button::Ok;
    }
    const int button = answers_.front();
    answers_.pop_front();
    // The buttons of a request are bits in one number, so an answer that shares no bit with them
    // was not on offer. It is reported but still returned.
    if (!(request.buttons & button))
        fail("the scripted answer is not a button of: " + request.text);
    return button;
}

bool ScriptedUser::chooseFile(const FileRequest& request, std::string& path) {
    fileRequests_.push_back(request);
    if (files_.empty()) {
        fail("a file dialog \"" + request.title + "\" appeared with no answer scripted");
        // An unscripted dialog counts as cancelled, and `path` keeps what the caller had in it.
        return false;
    }
    FileAnswer a = std::move(files_.front());
    files_.pop_front();
    // `path` is written after a confirmation alone; a cancelled dialog leaves the caller's value
    // as it was.
    if (a.confirm) path = a.path;
    return a.confirm;
}

// The menu is the one the desktop shows; the scripted teacher reads it and picks a line of it.
int ScriptedUser::choose(const PopupRequest& request) {
    // The real menu is built but not shown. It is destroyed on return, which is why the lines are
    // copied into popups_ as plain values.
    const std::unique_ptr<QMenu> menu = qt::popupMenu(request);
    std::vector<MenuLine>& seen = popups_.emplace_back();
    for (const QAction* a : menu->actions())
        seen.push_back({a->isSeparator() ? std::string() : a->text().toStdString(),
                        a->isSeparator(), a->isCheckable(), a->isChecked()});
    if (popupAnswers_.empty()) {
        fail("a pop-up menu appeared with no answer scripted");
        return 0;
    }
    // The answer is copied because pop_front() destroys the stored one, while the text is still
    // needed for the comparison and for the failure message.
    const std::optional<std::string> answer = popupAnswers_.front();
    popupAnswers_.pop_front();
    if (!answer) return 0;
    // The first line with exactly this text is taken. The text is compared as the action holds it,
    // so an access mark "&" in it is part of the comparison. Separators cannot be picked.
    for (const QAction* a : menu->actions())
        if (!a->isSeparator() && a->text().toStdString() == *answer)
            return qt::popupChoice(*menu, a);
    fail("pick \"" + *answer + "\", which the pop-up menu does not show");
    return 0;
}

// Throws instead of ending the process, so the test goes on after the program has halted. The flag
// and the code are set first, for a test to read later. The windows are closed from the innermost
// outwards, and the loop depends on close() making currentWindow() move on to the next one.
void ScriptedUser::endProcess(int code) {
    halted_ = true;
    haltCode_ = code;
    while (Window* w = currentWindow()) w->close();
    throw Halted{code};
}

// ---------------------------------------------------------------------------------------------
// Actions.

#define SCRIPT_TARGET(feq, what)                                                            \
    Window* w = currentWindow();                                                            \
    qt::ControlState* c = w ? w->impl().find(feq) : nullptr;                                \
    if (!c) {                                                                               \
        fail(std::string(what) + ": no control " + std::to_string(feq) + " on the window"); \
        return;                                                                             \
    }

// Whether a person could use the control, as the live widget says: it shows and is enabled, and
// so are the menus that lead to it.
static bool usable(ScriptedUser& user, Window& w, const qt::ControlState& c, const char* what) {
    // The name starts the failure text, which then reads like "click on control 12, which is
    // disabled".
    const std::string name = std::string(what) + " control " + std::to_string(c.decl.feq);
    if (c.decl.kind == ControlKind::Item) {
        // The comma expression records the failure and then yields false as the result. The same
        // form is used in the checks below.
        if (!c.action) return user.fail(name + ", which has no menu item"), false;
        if (!c.action->isEnabled()) return user.fail(name + ", which is disabled"), false;
        if (!c.action->isVisible()) return user.fail(name + ", which is hidden"), false;
        // Climbs from the item through its menus and stops at parent 0 or at a parent that is no
        // menu. An enabled item under a disabled menu is out of a person's reach, so it is
        // refused.
        for (int p = c.decl.parent; p != 0;) {
            const qt::ControlState* parent = w.impl().find(p);
            if (!parent || !parent->menu) break;
            if (!parent->menu->isEnabled() || !parent->menu->menuAction()->isEnabled())
                return user.fail(name + ", whose menu is disabled"), false;
            p = parent->decl.parent;
        }
        return true;
    }
    QWidget* widget = c.widget.data();
    if (!widget) return user.fail(name + ", which has no widget"), false;
    if (!widget->isEnabled()) return user.fail(name + ", which is disabled"), false;
    // Qt's isEnabled() and isVisible() take the parents into account, so a control on a sheet page
    // that is not in front counts as hidden, and one in a disabled group as disabled.
    if (!widget->isVisible()) return user.fail(name + ", which is hidden"), false;
    if (c.decl.kind == ControlKind::Tab) {
        // A tab is held under the widget of its whole sheet, so the checks above spoke for the
        // sheet. Whether this one tab can be used has to be asked of the tab bar.
        auto* sheet = qobject_cast<QTabWidget*>(widget);
        const int index = w.impl().tabIndex(c.decl.feq);
        if (!sheet || index < 0 || !sheet->tabBar()->isTabEnabled(index) ||
            !sheet->tabBar()->isTabVisible(index))
            return user.fail(name + ", a tab the sheet does not offer"), false;
    }
    return true;
}

namespace {

// Sends the press and the release that a left click consists of. The press may be replaced by a
// double-click event, which is how doubleClickRow() makes its second click. The release reports no
// button held, since the button is up by then.
void sendClick(QWidget* target, QPoint at, QEvent::Type type = QEvent::MouseButtonPress) {
    const QPointF local(at);
    const QPointF global(target->mapToGlobal(at));
    QMouseEvent press(type, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(target, &release);
}

// The menu a person has open: the popup that has the keyboard.
QMenu* activeMenu() {
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

// Moves through the open menu with the arrow keys until `target` is the active item; false when
// the keys never reach it (a disabled item is passed over by them).
bool arrowTo(QMenu* menu, QAction* target) {
    // Bounds the search so that an item the keys cannot reach ends in failure instead of an
    // endless loop. A menu of 3 actions gives 4 tries, and the loop sends at most 5 keys, enough
    // to enter the menu and go round it once.
    const int tries = static_cast<int>(menu->actions().size()) + 1;
    for (int i = 0; i <= tries && menu->activeAction() != target; ++i) sendKey(menu, Qt::Key_Down);
    return menu->activeAction() == target;
}

// Closes the active popup until none is left, so a submenu goes before the menu that opened it. An
// open popup would otherwise take the keys of the steps that follow.
void closePopups() {
    while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
}

}  // namespace

// A menu item is chosen as a person does it with the keyboard: a click on its menu in the menu
// bar opens the menu, the arrow keys go down to the item (Right opens a submenu), Enter chooses.
void ScriptedUser::chooseMenuItem(Window& w, qt::ControlState& item) {
    // The walk goes from the item upwards, so each menu is inserted at the front. For an item in
    // Recent inside File it finds Recent, then File, and ends with File, Recent.
    std::vector<QMenu*> menus;  // outermost first
    for (int p = item.decl.parent; p != 0;) {
        qt::ControlState* parent = w.impl().find(p);
        if (!parent || !parent->menu) break;
        menus.insert(menus.begin(), parent->menu);
        p = parent->decl.parent;
    }
    QMenuBar* bar = w.impl().menuBar;
    if (menus.empty() || !bar) return fail("choose a menu item that is in no menu");
    const QRect at = bar->actionGeometry(menus.front()->menuAction());
    // An empty rectangle means that the bar has no place for the menu, so there is nothing to
    // click.
    if (at.isEmpty()) return fail("choose from a menu the menu bar does not show");
    sendClick(bar, at.center());
    // Goes one menu deeper in each pass. With File and Recent, the first pass checks that File is
    // open, moves to Recent and presses Right; the second checks that Recent is open, moves to the
    // item and presses Return.
    for (std::size_t i = 0; i < menus.size(); ++i) {
        QMenu* open = activeMenu();
        // The popup that is open must be the expected menu, or the arrow keys would move through
        // another one. The popups are closed before giving up, so that later steps start without a
        // menu.
        if (open != menus[i]) {
            closePopups();
            return fail("choose a menu item: its menu did not open");
        }
        QAction* next = i + 1 < menus.size() ? menus[i + 1]->menuAction() : item.action.data();
        if (!arrowTo(open, next)) {
            closePopups();
            return fail("choose menu item " + std::to_string(item.decl.feq) +
                        ", which the keys do not reach");
        }
        sendKey(open, i + 1 < menus.size() ? Qt::Key_Right : Qt::Key_Return);
    }
}

// A tab is picked by a click on the tab bar where the tab shows; one scrolled out of sight is
// brought in with the bar's arrow buttons first.
void ScriptedUser::clickTab(Window& w, AnyControl feq) {
    QTabWidget* sheet = w.impl().sheetOf(feq);
    const int index = w.impl().tabIndex(feq);
    if (!sheet || index < 0) return fail("click on a tab that is on no sheet");
    QTabBar* bar = sheet->tabBar();
    // The number of tries is limited by the number of tabs, because a press of an arrow button
    // need not bring the wanted tab into sight.
    for (int tries = 0; tries <= bar->count(); ++tries) {
        // The rectangle is read again in each pass, since scrolling the bar moves its tabs.
        const QRect r = bar->tabRect(index);
        if (bar->rect().contains(r.center())) return sendClick(bar, r.center());
        // Tab rectangles are relative to the bar, so a centre with a negative x lies to the left
        // of what shows and any other hidden one is looked for to the right.
        const Qt::ArrowType towards = r.center().x() < 0 ? Qt::LeftArrow : Qt::RightArrow;
        QToolButton* arrow = nullptr;
        // Qt's scroll buttons are tool buttons inside the tab bar, told apart by the direction of
        // their arrow. One that is hidden or disabled cannot scroll further, and the search ends
        // there with a failure.
        for (QToolButton* b : bar->findChildren<QToolButton*>())
            if (b->arrowType() == towards && b->isVisible() && b->isEnabled()) arrow = b;
        if (!arrow) break;
        arrow->click();
    }
    fail("click on tab " + std::to_string(feq) + ", which the tab bar does not show");
}

void ScriptedUser::click(AnyControl feq) {
    SCRIPT_TARGET(feq, "click")
    if (!usable(*this, *w, *c, "click on")) return;
    // Items and tabs are handled before the button test because neither is a button of its own: an
    // item lives in an action, and the widget held for a tab is its sheet.
    switch (c->decl.kind) {
        case ControlKind::Item:
            return chooseMenuItem(*w, *c);
        case ControlKind::Tab:
            return clickTab(*w, feq);
        default:
            break;
    }
    if (auto* b = qobject_cast<QAbstractButton*>(c->widget.data())) {
        // click() goes through press, toggle and release in one call, so a check box or an option
        // changes its state just as a button reports its click.
        b->click();
        return;
    }
    fail("click on control " + std::to_string(feq) + ", which cannot be clicked");
}

// The list row as the list shows it: scrolled into sight, then clicked where it is drawn.
static QListView* rowInSight(ScriptedUser& user, const qt::ControlState& c, int row, QPoint& at) {
    // `at` is meant for use when a view is returned; it is then a point in the viewport's
    // coordinates, which is why the callers click on the viewport and not on the view.
    auto* view = qobject_cast<QListView*>(c.widget.data());
    if (!view || row < 1 || row > view->model()->rowCount()) {
        user.fail("pick row " + std::to_string(row) + ", which the list does not show");
        return nullptr;
    }
    // Rows count from 1 for the tests and from 0 in the model, so row 3 is index 2. Scrolling
    // comes before visualRect(), whose result depends on how far the list is scrolled.
    const QModelIndex index = view->model()->index(row - 1, 0);
    view->scrollTo(index);
    at = view->visualRect(index).center();
    if (!view->viewport()->rect().contains(at)) {
        user.fail("pick row " + std::to_string(row) + ", which cannot be brought into sight");
        return nullptr;
    }
    return view;
}

void ScriptedUser::pickRow(AnyControl list, int row) {
    SCRIPT_TARGET(list, "pick a row of")
    if (!usable(*this, *w, *c, "pick a row of")) return;
    QPoint at;
    QListView* view = rowInSight(*this, *c, row, at);
    if (!view) return;
    // The list gets the focus before the press, so the control that had it has lost it by the time
    // the row is chosen.
    view->setFocus(Qt::MouseFocusReason);
    sendClick(view->viewport(), at);
}

void ScriptedUser::doubleClickRow(AnyControl list, int row) {
    SCRIPT_TARGET(list, "double-click a row of")
    if (!usable(*this, *w, *c, "double-click a row of")) return;
    QPoint at;
    QListView* view = rowInSight(*this, *c, row, at);
    if (!view) return;
    view->setFocus(Qt::MouseFocusReason);
    // A double click is four events: press, release, double click, release. The first click
    // selects the row, as it does under a real mouse.
    sendClick(view->viewport(), at);
    sendClick(view->viewport(), at, QEvent::MouseButtonDblClick);
}

// A combo's drop list is opened with Alt+Down in its field; the arrow keys go to the row that
// shows `shown` and Enter chooses it.
void ScriptedUser::choose(AnyControl feq, std::string_view shown) {
    SCRIPT_TARGET(feq, "choose from")
    if (!usable(*this, *w, *c, "choose from")) return;
    auto* combo = qobject_cast<QComboBox*>(c->widget.data());
    if (!combo) return fail("choose from control " + std::to_string(feq) + ", which has no list");
    // The field needs the focus before Alt+Down, because the key is meant for the combo the person
    // is in. Any failure to use the control was already ruled out by the check above.
    focus(feq);
    sendKey(inputOf(combo), Qt::Key_Down, {}, Qt::AltModifier);
    QAbstractItemView* view = combo->view();
    if (!view || !view->isVisible()) return fail("choose from a list that did not open");
    const QString wanted = fromUtf8(shown);
    // Limits the search for a text that is not in the list. With 5 rows this gives 6, and the loop
    // sends at most 7 keys.
    const int tries = view->model()->rowCount() + 1;
    for (int i = 0; i <= tries && shownText(view, view->currentIndex()) != wanted; ++i)
        sendKey(view, Qt::Key_Down);
    // The loop also ends when its tries run out, so the row is compared once more. Escape then
    // closes the list without choosing, and the combo keeps its value.
    if (shownText(view, view->currentIndex()) != wanted) {
        sendKey(view, Qt::Key_Escape);
        return fail("choose \"" + std::string(shown) + "\", which the list does not offer");
    }
    sendKey(view, Qt::Key_Return);
}

void ScriptedUser::press(AnyControl feq, int keyCode) {
    SCRIPT_TARGET(feq, "press a key in")
    if (!usable(*this, *w, *c, "press a key in")) return;
    // A menu item passes the check above through its action and may have no widget, and then there
    // is nothing to send a key to.
    if (!c->widget) return;
    c->widget->setFocus(Qt::OtherFocusReason);
    // Enter carries the text "\r", as a keyboard sends it. The other keys go without text, so
    // characters are entered with type() instead.
    sendKey(inputOf(c->widget), qt::qtKeyOf(keyCode),
            keyCode == Key::Enter ? QStringLiteral("\r") : QString());
}

void ScriptedUser::tabKey() {
    Window* w = currentWindow();
    // Tab goes to whatever the window has in focus, not to a named control, so a test can follow
    // the order in which the fields are reached.
    QWidget* at = w && w->impl().top ? w->impl().top->focusWidget() : nullptr;
    if (!at) return fail("Tab with nothing focused");
    sendKey(at, Qt::Key_Tab, QStringLiteral("\t"));
    // Lets the focus change be delivered before a further action in the same step looks at the
    // window.
    QApplication::processEvents();
}

void ScriptedUser::keys(std::string_view sequence) {
    Window* w = currentWindow();
    if (!w || !w->impl().top) return fail("press keys with no window open");
    // Keys reach the window the person looks at, once the desktop has made it the active one.
    if (!w->impl().top->isActiveWindow()) w->impl().top->activateWindow();
    QApplication::processEvents();
    // The order follows the keyboard: an open popup takes the keys first, then the focused
    // control, and the window itself when nothing in it has the focus.
    QWidget* target = QApplication::activePopupWidget();
    if (!target) target = w->impl().top->focusWidget();
    if (!target) target = w->impl().top;
    const QKeySequence keys(fromUtf8(sequence));
    // Text that Qt cannot read as keys gives an empty sequence. Sending that would do nothing and
    // the test would not notice, so it is reported.
    if (keys.isEmpty()) return fail("press keys \"" + std::string(sequence) + "\", which are none");
    // QTest offers a key to the shortcuts before it reaches the widget. sendKey() sends the event
    // directly and would pass over the shortcut of a menu item.
    QTest::keySequence(target, keys);
    QApplication::processEvents();
}

void ScriptedUser::dropFile(std::string pathUtf8) {
    Window* w = currentWindow();
    if (!w || !w->impl().canvas) return fail("drop a file with no window open");
    QWidget* target = w->impl().canvas;
    // The data lives on the stack; both events are delivered before sendEvent() returns, so it
    // outlives their use of it.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(fromUtf8(pathUtf8))});
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // The event starts out refused, so isAccepted() afterwards tells that a handler of the window
    // took it. A drop is sent after such an answer alone, as a desktop does.
    enter.ignore();
    QApplication::sendEvent(target, &enter);
    if (!enter.isAccepted()) return fail("drop a file on a window that does not take files");
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
}

void ScriptedUser::focus(AnyControl feq) {
    SCRIPT_TARGET(feq, "click into")
    if (!usable(*this, *w, *c, "click into")) return;
    // A click into a window that lost the keyboard (to a menu that has closed, say) gives it
    // back to that window, as the desktop does; without it the field would not hear its focus.
    if (QWidget* top = w->impl().top; top && !top->isActiveWindow()) {
        top->activateWindow();
        QApplication::processEvents();
    }
    // With the mouse as the reason, a line edit does not select its text of itself, as it does
    // when reached with Tab. Typing therefore goes in at the cursor instead of replacing what
    // stands there.
    if (c->widget) inputOf(c->widget)->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
}

void ScriptedUser::type(AnyControl feq, std::string_view utf8) {
    focus(feq);
    // The window and the control are looked up afresh because focus() has processed events, and
    // the program's state may have changed meanwhile.
    Window* w = currentWindow();
    qt::ControlState* c = w ? w->impl().find(feq) : nullptr;
    // Returns without a report, since focus() has already recorded why a control could not be
    // used.
    if (!c || !c->widget || c->decl.disabled) return;
    QWidget* input = inputOf(c->widget);
    // One key a character: a character beyond the first 65,536 is one key, as a keyboard sends it.
    for (char32_t ch : fromUtf8(utf8).toUcs4()) {
        // A line break becomes the Return key, so "a\nb" is sent as a, Return, b. The other
        // characters carry key code 0, because the text of the event is what the field enters.
        if (ch == U'\n')
            sendKey(input, Qt::Key_Return, QStringLiteral("\r"));
        else
            sendKey(input, 0, QString::fromUcs4(&ch, 1));
    }
}

// Selects everything, deletes it and types the new text key by key, so the field sees the same
// events as under a person's hands. With an empty text the field is left empty.
void ScriptedUser::replace(AnyControl feq, std::string_view utf8) {
    focus(feq);
    Window* w = currentWindow();
    qt::ControlState* c = w ? w->impl().find(feq) : nullptr;
    if (!c || !c->widget || c->decl.disabled) return;
    sendKey(inputOf(c->widget), Qt::Key_A, QStringLiteral("a"), Qt::ControlModifier);
    sendKey(inputOf(c->widget), Qt::Key_Delete);
    // type() gives the focus a second time, which changes nothing for a field that already has it.
    type(feq, utf8);
}

// Enters text as an input method does: first as a composition that shows in the field without
// being part of its contents, then as committed text.
void ScriptedUser::compose(AnyControl feq, std::string_view utf8) {
    focus(feq);
    Window* w = currentWindow();
    qt::ControlState* c = w ? w->impl().find(feq) : nullptr;
    if (!c || !c->widget || c->decl.disabled) return;
    QWidget* input = inputOf(c->widget);
    const QString text = fromUtf8(utf8);
    QInputMethodEvent composing(text, {});
    QApplication::sendEvent(input, &composing);
    // This event has an empty composition, so it removes the text being composed in the same move
    // that enters the final one. Without that, the field would be left in the middle of composing.
    QInputMethodEvent committed;
    committed.setCommitString(text);
    QApplication::sendEvent(input, &committed);
}

void ScriptedUser::paste(AnyControl feq, std::string_view utf8) {
    focus(feq);
    Window* w = currentWindow();
    qt::ControlState* c = w ? w->impl().find(feq) : nullptr;
    if (!c || !c->widget || c->decl.disabled) return;
    // Replaces what the application's clipboard held, and the text stays there after the paste. It
    // goes in where the cursor is, or over the selection.
    QApplication::clipboard()->setText(fromUtf8(utf8));
    sendKey(inputOf(c->widget), Qt::Key_V, QStringLiteral("v"), Qt::ControlModifier);
}

void ScriptedUser::closeBox() {
    Window* w = currentWindow();
    if (!w || !w->impl().top) return fail("close box with no window open");
    // Closes the widget, not the Window, so the request passes through the same close event as the
    // close box. Window::close() would end the window without asking the program.
    w->impl().top->close();
}

void ScriptedUser::minimize() {
    Window* w = currentWindow();
    if (!w || !w->impl().top) return fail("minimise with no window open");
    w->impl().top->showMinimized();
}

void ScriptedUser::clickImage(AnyControl feq) {
    SCRIPT_TARGET(feq, "click the image")
    if (!usable(*this, *w, *c, "click the image")) return;
    auto* area = qobject_cast<QScrollArea*>(c->widget.data());
    QWidget* page = area ? area->widget() : nullptr;
    // With no page loaded, or a page of no size, there is no point to click.
    if (!page || page->width() <= 0 || page->height() <= 0)
        return fail("click the image " + std::to_string(feq) + ", which shows no page");
    // The middle of what is in sight of the page.
    const QRect inSight =
        QRect(page->mapFrom(area->viewport(), QPoint(0, 0)), area->viewport()->size()) &
        page->rect();
    if (inSight.isEmpty()) return fail("click the image " + std::to_string(feq) + ", out of sight");
    // A page scrolled down by 300 in a viewport 400 wide and 200 high shows the rectangle from (0,
    // 300), and the click lands at (199, 399) of the page.
    sendClick(page, inSight.center());
}

void ScriptedUser::mouse(int keyCode) {
    Window* w = currentWindow();
    if (!w || !w->impl().canvas) return fail("mouse click with no window open");
    QWidget* canvas = w->impl().canvas;
    // The click goes to the middle of the canvas itself, without asking which control stands
    // there, because it is meant for mouse buttons alerted on the window.
    const QPoint at(canvas->width() / 2, canvas->height() / 2);
    const Qt::MouseButton button = keyCode == Key::MouseRight ? Qt::RightButton : Qt::LeftButton;
    // Sends a single press or double-click event and no release. A key code other than the right
    // button or the left double click gives a plain left press.
    const auto type =
        keyCode == Key::MouseLeft2 ? QEvent::MouseButtonDblClick : QEvent::MouseButtonPress;
    QMouseEvent e(type, at, canvas->mapToGlobal(at), button, button, Qt::NoModifier);
    QApplication::sendEvent(canvas, &e);
}

namespace {

// A press and a release of a mouse button at a point of a widget.
void clickWidget(QWidget* target, QPoint at, Qt::MouseButton button, bool twice = false) {
    const QPointF global = target->mapToGlobal(QPointF(at));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), global, button, button,
                      Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), global, button, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(target, &release);
    // A double click follows a complete first click, so with `twice` the widget receives press,
    // release, double click, release. The second release can use the same event, as nothing in it
    // differs.
    if (!twice) return;
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(at), global, button, button,
                    Qt::NoModifier);
    QApplication::sendEvent(target, &dbl);
    QApplication::sendEvent(target, &release);
}

void clickArrow(ScriptedUser& user, int feq, QStyle::SubControl arrow, const char* what) {
    Window* w = currentWindow();
    qt::ControlState* c = w ? w->impl().find(feq) : nullptr;
    auto* spin = c ? qobject_cast<QAbstractSpinBox*>(c->widget.data()) : nullptr;
    if (!spin)
        return user.fail(std::string(what) + " of control " + std::to_string(feq) +
                         ", which is not a spin");
    if (c->decl.disabled) return user.fail(std::string(what) + " of a disabled spin");
    if (c->decl.hidden) return user.fail(std::string(what) + " of a hidden spin");
    // The style knows where the arrows are drawn, but it needs the options the spin paints itself
    // with. The spin's own function for filling them is protected, so they are set here one by
    // one.
    QStyleOptionSpinBox option;
    option.initFrom(spin);
    option.rect = spin->rect();
    option.subControls = QStyle::SC_All;
    option.buttonSymbols = spin->buttonSymbols();
    option.frame = spin->hasFrame();
    // Both directions are marked as possible whatever the value is. A click on an arrow at the end
    // of the range is thus still sent, and the spin decides what to do with it.
    option.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
    const QRect r = spin->style()->subControlRect(QStyle::CC_SpinBox, &option, arrow, spin);
    if (!r.isValid()) return user.fail(std::string(what) + ": the spin shows no such arrow");
    clickWidget(spin, r.center(), Qt::LeftButton);
}

}  // namespace

void ScriptedUser::spinUp(AnyControl feq) {
    clickArrow(*this, feq, QStyle::SC_SpinBoxUp, "the up arrow");
}

void ScriptedUser::spinDown(AnyControl feq) {
    clickArrow(*this, feq, QStyle::SC_SpinBoxDown, "the down arrow");
}

void ScriptedUser::clickAt(AnyControl feq, int x, int y, int keyCode) {
    SCRIPT_TARGET(feq, "click at a point of")
    if (!usable(*this, *w, *c, "click at a point of")) return;
    QWidget* widget = c->widget;
    // The widget of a tab is the whole sheet, so a point counted from the tab's own corner cannot
    // be found.
    if (!widget || c->decl.kind == ControlKind::Tab)
        return fail("click at a point of a control with no place");
    const Window::Impl& d = w->impl();
    // The point comes in dialog units from the control's corner. With a unitX of 1.5, an x of 10
    // becomes 15 pixels.
    const QPoint at(qRound(x * d.unitX), qRound(y * d.unitY));
    if (!widget->rect().contains(at))
        return fail("click at (" + std::to_string(x) + ", " + std::to_string(y) +
                    "), which is outside control " + std::to_string(feq));
    // The click lands on whatever the control shows there (a list's rows, a spin's field).
    QWidget* target = widget->childAt(at);
    if (!target) target = widget;
    const Qt::MouseButton button = keyCode == Key::MouseRight ? Qt::RightButton : Qt::LeftButton;
    // Event positions are relative to the widget that receives them, so the point is converted
    // from the control to the child that was found.
    clickWidget(target, target->mapFrom(widget, at), button, keyCode == Key::MouseLeft2);
}

void ScriptedUser::resize(int width, int height) {
    Window* w = currentWindow();
    if (!w || !w->impl().top) return fail("resize with no window open");
    // A person cannot drag the border of a window of fixed size, while Qt's resize() does not ask
    // about that, so the refusal is made here.
    if (!w->resizable()) return fail("resize of \"" + w->caption() + "\", which has a fixed size");
    const Window::Impl& d = w->impl();
    d.top->resize(qRound(width * d.unitX), qRound(height * d.unitY));
}

void ScriptedUser::highlight(AnyControl item) {
    SCRIPT_TARGET(item, "highlight")
    if (!usable(*this, *w, *c, "highlight")) return;
    qt::ControlState* menu = w->impl().find(c->decl.parent);
    if (c->decl.kind != ControlKind::Item || !c->action || !menu || !menu->menu)
        return fail("highlight control " + std::to_string(item) + ", which is not a menu item");
    // popup() returns at once and leaves the menu open, so the test can read the hint of the item.
    // Just the item's own menu is opened, not the ones around it; closeMenus() hides it again.
    menu->menu->popup(w->impl().top->mapToGlobal(QPoint(0, 0)));
    menu->menu->setActiveAction(c->action);
}

void ScriptedUser::closeMenus() {
    Window* w = currentWindow();
    if (!w) return fail("close a menu with no window open");
    // Looks through the menus of the window's controls, so it also finds one that highlight()
    // opened without its outer menu.
    for (auto& [feq, c] : w->impl().controls)
        if (c.menu && c.menu->isVisible()) c.menu->hide();
}

void ScriptedUser::advance(std::int64_t ms) {
    // Moves the virtual clock that the constructor installed, so a test need not wait for real
    // time to pass.
    clock_.advance(ms);
}

// ---------------------------------------------------------------------------------------------
// What the user sees.

bool ScriptedUser::showsScrollBar(AnyControl feq, bool horizontal) const {
    Window* w = currentWindow();
    const qt::ControlState* c = w ? w->impl().find(feq) : nullptr;
    auto* area = c ? qobject_cast<QScrollArea*>(c->widget.data()) : nullptr;
    if (!area) return false;
    QApplication::processEvents();  // what the user sees is laid out
    QScrollBar* bar = horizontal ? area->horizontalScrollBar() : area->verticalScrollBar();
    // isVisibleTo() asks whether the bar would show inside its area, so the answer does not depend
    // on the window being on the screen.
    return bar->isVisibleTo(area);
}

std::string ScriptedUser::caption() const {
    Window* w = currentWindow();
    if (!w) return {};
    // The title the window shows, once it is on the screen.
    if (const auto& top = w->impl().top) return top->windowTitle().toStdString();
    return std::string(w->caption());
}

std::string ScriptedUser::fieldText(AnyControl feq) const {
    Window* w = currentWindow();
    qt::ControlState* c = w ? w->impl().find(feq) : nullptr;
    // A menu item: its text as the menu shows it.
    if (c && !c->widget && c->action) return c->action->text().toStdString();
    if (!c || !c->widget) return {};
    // Asks the kinds of widget in turn for the text they show. A combo answers through its line
    // edit, and a spin with its prefix and suffix included. Button texts keep their "&" marks. A
    // kind not listed gives an empty text, the same as a missing control.
    QWidget* input = inputOf(c->widget);
    if (auto* edit = qobject_cast<QLineEdit*>(input)) return edit->text().toStdString();
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(input)) return spin->text().toStdString();
    if (auto* box = qobject_cast<QPlainTextEdit*>(input)) return box->toPlainText().toStdString();
    if (auto* label = qobject_cast<QLabel*>(input)) return label->text().toStdString();
    if (auto* b = qobject_cast<QAbstractButton*>(input)) return b->text().toStdString();
    if (auto* group = qobject_cast<QGroupBox*>(input)) return group->title().toStdString();
    return {};
}

// The rows a list shows, or those a combo's drop list shows when it opens.
std::vector<std::string> ScriptedUser::rows(AnyControl list) const {
    Window* w = currentWindow();
    qt::ControlState* c = w ? w->impl().find(list) : nullptr;
    std::vector<std::string> out;
    if (!c || !c->widget) return out;
    QAbstractItemView* view = qobject_cast<QListView*>(c->widget.data());
    // A combo keeps its rows in the view of its drop list, which can be read without opening it.
    if (auto* combo = qobject_cast<QComboBox*>(c->widget.data())) view = combo->view();
    if (!view || !view->model()) return out;
    for (int i = 0; i < view->model()->rowCount(); ++i)
        out.push_back(shownText(view, view->model()->index(i, 0)).toStdString());
    return out;
}

int ScriptedUser::selectedRow(AnyControl list) const {
    Window* w = currentWindow();
    qt::ControlState* c = w ? w->impl().find(list) : nullptr;
    auto* view = c ? qobject_cast<QListView*>(c->widget.data()) : nullptr;
    if (!view) return 0;
    const QModelIndex current = view->currentIndex();
    // A view can have a current row that is not selected, and this counts as no selection. Rows
    // are numbered from 1, which leaves 0 free for none.
    return current.isValid() && view->selectionModel()->isSelected(current) ? current.row() + 1 : 0;
}

// The tabs as the tab bar shows them.
static QTabBar* tabBarOf(int sheet) {
    Window* w = currentWindow();
    qt::ControlState* c = w ? w->impl().find(sheet) : nullptr;
    auto* widget = c ? qobject_cast<QTabWidget*>(c->widget.data()) : nullptr;
    return widget ? widget->tabBar() : nullptr;
}

static std::string tabShown(const QTabBar* bar, int index) {
    // Qt writes a literal ampersand in a tab text as two, so "Salt && Pepper" is given back as the
    // "Salt & Pepper" a person reads.
    return bar->tabText(index).replace(QLatin1String("&&"), QLatin1String("&")).toStdString();
}

std::vector<std::string> ScriptedUser::tabs(AnyControl sheet) const {
    std::vector<std::string> out;
    QTabBar* bar = tabBarOf(sheet);
    if (!bar) return out;
    for (int i = 0; i < bar->count(); ++i) out.push_back(tabShown(bar, i));
    return out;
}

std::string ScriptedUser::currentTab(AnyControl sheet) const {
    QTabBar* bar = tabBarOf(sheet);
    return bar && bar->currentIndex() >= 0 ? tabShown(bar, bar->currentIndex()) : std::string();
}

// Whether the control can be used, as its live widget (or menu item) says.
bool ScriptedUser::isEnabled(AnyControl feq) const {
    Window* w = currentWindow();
    const qt::ControlState* c = w ? w->impl().find(feq) : nullptr;
    if (!c) return false;
    // An item answers through its action and a menu through itself, since neither needs a widget.
    // The menus around an item are not asked here, whereas a click on it also checks those.
    if (c->action) return c->action->isEnabled();
    if (c->menu) return c->menu->isEnabled();
    return c->widget && c->widget->isEnabled();
}

bool ScriptedUser::isChecked(AnyControl feq) const {
    Window* w = currentWindow();
    qt::ControlState* c = w ? w->impl().find(feq) : nullptr;
    if (c && c->action) return c->action->isChecked();
    auto* b = c ? qobject_cast<QAbstractButton*>(c->widget.data()) : nullptr;
    return b && b->isChecked();
}

std::string ScriptedUser::status(int zone) const {
    Window* w = currentWindow();
    if (!w) return {};
    const auto& zones = w->impl().zones;
    // Zones count from 1 and the vector from 0, so zone 2 is entry 1. A zone outside the range, or
    // one without a label, reads as empty.
    if (zone < 1 || zone > static_cast<int>(zones.size()) || !zones[zone - 1]) return {};
    return zones[zone - 1]->text().toStdString();
}

std::string ScriptedUser::tooltip(AnyControl feq) const {
    Window* w = currentWindow();
    qt::ControlState* c = w ? w->impl().find(feq) : nullptr;
    if (!c) return {};
    // The hint of a menu item is its status tip, the text meant for the status bar, while other
    // controls have a real tooltip.
    if (c->action) return c->action->statusTip().toStdString();
    return c->widget ? c->widget->toolTip().toStdString() : std::string();
}

Placement ScriptedUser::geometry(AnyControl feq) const {
    Window* w = currentWindow();
    qt::ControlState* c = w ? w->impl().find(feq) : nullptr;
    if (!c || !c->widget || c->decl.kind == ControlKind::Tab) return {};
    // The place is relative to the parent widget of the control, as the program sets it.
    // onWindow() measures from the corner of the whole window instead. A tab has no place of its
    // own and gives zeros.
    return w->impl().placementOf(c->widget->geometry());
}

Placement ScriptedUser::onWindow(AnyControl feq) const {
    Window* w = currentWindow();
    qt::ControlState* c = w ? w->impl().find(feq) : nullptr;
    if (!c || !c->widget || c->decl.kind == ControlKind::Tab || !w->impl().top) return {};
    const QWidget* widget = c->widget;
    return w->impl().placementOf(
        QRect(widget->mapTo(w->impl().top.data(), QPoint(0, 0)), widget->size()));
}

int ScriptedUser::toolbarHeight() const {
    Window* w = currentWindow();
    if (!w) return 0;
    // Takes the first toolbar that is not hidden and turns its pixels into dialog units: a height
    // of 45 with a unitY of 1.875 gives 24.
    for (const auto& [feq, c] : w->impl().controls)
        if (c.decl.kind == ControlKind::Toolbar && !c.decl.hidden && c.widget)
            return qRound(c.widget->height() / w->impl().unitY);
    return 0;
}

std::string ScriptedUser::openMenu() const {
    // Another kind of popup, such as a combo's drop list, fails the cast and reads as no menu
    // open.
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    return menu && menu->isVisible() ? menu->title().toStdString() : std::string();
}

std::string ScriptedUser::accessibleName(AnyControl feq) const {
    Window* w = currentWindow();
    qt::ControlState* c = w ? w->impl().find(feq) : nullptr;
    QWidget* widget = c ? c->widget.data() : nullptr;
    // The name of a tab is asked of the page behind it, because the widget held for the tab is the
    // sheet and would give the same name for all its tabs.
    if (c && c->decl.kind == ControlKind::Tab)
        if (QTabWidget* sheet = w->impl().sheetOf(feq))
            widget = sheet->widget(w->impl().tabIndex(feq));
    QAccessibleInterface* a = widget ? QAccessible::queryAccessibleInterface(widget) : nullptr;
    return a ? a->text(QAccessible::Name).toStdString() : std::string();
}

namespace {

// The text a control shows with its access mark, and the menu whose letters it competes with
// (0: the window's own, with the menu bar). No text for a control that takes no access key.
std::pair<QString, int> markedText(const qt::ControlState& c) {
    if (c.menu) return {c.menu->title(), c.decl.parent};
    // A separator gives an empty text, so it takes no part in the search for letters.
    if (c.action) return {c.action->isSeparator() ? QString() : c.action->text(), c.decl.parent};
    if (auto* label = qobject_cast<QLabel*>(c.widget.data())) {
        // Among the labels, just prompts take an access key; an "&" in another label is not one.
        // The scope is 0, as it is for buttons, because they compete across the whole window.
        if (c.decl.kind == ControlKind::Prompt) return {label->text(), 0};
        return {};
    }
    if (auto* button = qobject_cast<QAbstractButton*>(c.widget.data())) return {button->text(), 0};
    return {};
}

// The letter Qt reads from the mark of `text`, lower case; "" none.
std::string letterOf(const QString& text) {
    // For "&File" Qt gives "Alt+F", and cutting four characters leaves "f" in lower case. The
    // portable form keeps the "Alt+" prefix the same in any language.
    const QString keys = QKeySequence::mnemonic(text).toString(QKeySequence::PortableText);
    return keys.startsWith(QLatin1String("Alt+")) ? keys.mid(4).toLower().toStdString()
                                                  : std::string();
}

}  // namespace

std::string ScriptedUser::accessKey(AnyControl feq) const {
    Window* w = currentWindow();
    const qt::ControlState* c = w ? w->impl().find(feq) : nullptr;
    return c ? letterOf(markedText(*c).first) : std::string();
}

// Groups the marked texts by scope and letter and reports the groups with more than one. Items in
// different menus may share a letter, since one menu is open to the keys at a time. Whether a
// control is hidden or disabled is not asked.
std::vector<std::string> ScriptedUser::accessKeyClashes() const {
    std::vector<std::string> clashes;
    Window* w = currentWindow();
    if (!w) return clashes;
    std::map<std::pair<int, std::string>, std::vector<QString>> reached;
    // Following the window's order keeps the texts within a reported line in the order of the
    // controls.
    for (int feq : w->impl().order) {
        const qt::ControlState* c = w->impl().find(feq);
        if (!c) continue;
        const auto [text, scope] = markedText(*c);
        if (const std::string letter = letterOf(text); !letter.empty())
            reached[{scope, letter}].push_back(text);
    }
    for (const auto& [key, texts] : reached) {
        if (texts.size() < 2) continue;
        // "&Save" and "&Send" in the same menu give the line "s: &Save | &Send".
        std::string line = key.second + ":";
        for (std::size_t i = 0; i < texts.size(); ++i)
            line += (i == 0 ? " " : " | ") + texts[i].toStdString();
        clashes.push_back(line);
    }
    return clashes;
}

AnyControl ScriptedUser::focused() const {
    Window* w = currentWindow();
    if (!w || !w->impl().top) return 0;
    // The window's focus widget is the one that has the keyboard whenever the window is active.
    return w->impl().feqOf(w->impl().top->focusWidget());
}

std::pair<int, int> ScriptedUser::selectedText(AnyControl feq) const {
    Window* w = currentWindow();
    qt::ControlState* c = w ? w->impl().find(feq) : nullptr;
    if (!c || !c->widget) return {0, 0};
    QWidget* input = inputOf(c->widget);
    if (auto* edit = qobject_cast<QLineEdit*>(input)) {
        if (!edit->hasSelectedText()) return {0, 0};
        // Positions count from 1 and include both ends, as in Window::select(). With "ell"
        // selected in "Hello", the start is 1 and the length 3, which gives 2 and 4.
        return {edit->selectionStart() + 1,
                edit->selectionStart() + static_cast<int>(edit->selectedText().size())};
    }
    if (auto* box = qobject_cast<QPlainTextEdit*>(input)) {
        const QTextCursor cursor = box->textCursor();
        if (!cursor.hasSelection()) return {0, 0};
        // The cursor's end is the position after the last selected character, counted from 0. That
        // equals the number of the last character counted from 1, so it needs no correction.
        return {cursor.selectionStart() + 1, cursor.selectionEnd()};
    }
    return {0, 0};
}

}  // namespace rt
