// The scripted teacher of the tests: acts through the widgets of the current window, as a person
// would, and refuses what a person could not do.

#include "platform/testing/scripted_user.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMimeData>
#include <QMouseEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QUrl>

#include "platform/qt/internal/convert.h"
#include "platform/qt/internal/keys.h"
#include "platform/qt/internal/widgets.h"
#include "platform/qt/internal/window_impl.h"
#include "platform/runtime/charset.h"
#include "platform/runtime/window.h"

namespace rt {
namespace {

QString fromUtf8(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

void sendKey(QWidget* target, int key, const QString& text = {}, Qt::KeyboardModifiers mods = {}) {
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods, text);
    QApplication::sendEvent(target, &release);
}

// The widget that takes typing for a field.
QWidget* inputOf(QWidget* w) {
    if (auto* combo = qobject_cast<QComboBox*>(w)) return combo->lineEdit();
    return w;
}

}  // namespace

ScriptedUser::ScriptedUser() {
    setUser(this);
    setClock(&clock_);
}

ScriptedUser::~ScriptedUser() {
    setUser(nullptr);
    setClock(nullptr);
}

void ScriptedUser::then(Step step) {
    steps_.push_back(std::move(step));
}
void ScriptedUser::answer(int button) {
    answers_.push_back(button);
}
void ScriptedUser::chooseFile(std::string pathUtf8) {
    files_.push_back({true, std::move(pathUtf8)});
}
void ScriptedUser::cancelFile() {
    files_.push_back({false, {}});
}

void ScriptedUser::fail(std::string what) {
    failures_.push_back(std::move(what));
}

void ScriptedUser::waitForInput(Window& window) {
    if (exhausted_ || steps_.empty()) {
        if (!exhausted_)
            fail("the script ended while \"" + window.caption() + "\" waited for input");
        exhausted_ = true;
        window.close();
        return;
    }
    Step step = std::move(steps_.front());
    steps_.pop_front();
    step();
    // Let the widgets deliver what the step set off (focus changes, layout).
    QApplication::processEvents();
}

int ScriptedUser::answer(const MessageRequest& request) {
    messages_.push_back(request);
    if (answers_.empty()) {
        fail("a message box appeared with no answer scripted: " + toUtf8(request.text));
        return request.defaultButton ? request.defaultButton : Button::Ok;
    }
    const int button = answers_.front();
    answers_.pop_front();
    if (!(request.buttons & button))
        fail("the scripted answer is not a button of: " + toUtf8(request.text));
    return button;
}

bool ScriptedUser::chooseFile(const FileRequest& request, std::string& path) {
    fileRequests_.push_back(request);
    if (files_.empty()) {
        fail("a file dialog \"" + request.title + "\" appeared with no answer scripted");
        return false;
    }
    FileAnswer a = std::move(files_.front());
    files_.pop_front();
    if (a.confirm) path = a.path;
    return a.confirm;
}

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

// Whether a person could use the control: it exists, shows and is enabled, and so are the menus
// that lead to it.
static bool usable(ScriptedUser& user, Window& w, const qt::ControlState& c, const char* what) {
    const std::string name = std::string(what) + " control " + std::to_string(c.decl.feq);
    if (c.decl.disabled) return user.fail(name + ", which is disabled"), false;
    if (c.decl.hidden) return user.fail(name + ", which is hidden"), false;
    for (int p = c.decl.parent; p != 0;) {
        const qt::ControlState* parent = w.impl().find(p);
        if (!parent) break;
        if (parent->decl.disabled)
            return user.fail(name + ", whose menu or group is disabled"), false;
        p = parent->decl.parent;
    }
    return true;
}

void ScriptedUser::click(int feq) {
    SCRIPT_TARGET(feq, "click")
    if (!usable(*this, *w, *c, "click on")) return;
    switch (c->decl.kind) {
        case ControlKind::Item:
            if (c->action) c->action->trigger();
            return;
        case ControlKind::Tab:
            if (QTabWidget* sheet = w->impl().sheetOf(feq))
                sheet->setCurrentIndex(w->impl().tabIndex(feq));
            return;
        default:
            break;
    }
    if (auto* b = qobject_cast<QAbstractButton*>(c->widget.data())) {
        b->click();
        return;
    }
    fail("click on control " + std::to_string(feq) + ", which cannot be clicked");
}

void ScriptedUser::pickRow(int list, int row) {
    SCRIPT_TARGET(list, "pick a row of")
    if (!usable(*this, *w, *c, "pick a row of")) return;
    auto* view = qobject_cast<QListView*>(c->widget.data());
    if (!view || row < 1 || row > c->model->rowCount()) {
        fail("pick row " + std::to_string(row) + ", which the list does not show");
        return;
    }
    view->setFocus(Qt::MouseFocusReason);
    view->setCurrentIndex(c->model->index(row - 1));
}

void ScriptedUser::doubleClickRow(int list, int row) {
    pickRow(list, row);
    Window* w = currentWindow();
    qt::ControlState* c = w ? w->impl().find(list) : nullptr;
    auto* view = c ? qobject_cast<QListView*>(c->widget.data()) : nullptr;
    if (!view) return;
    const QPoint at = view->visualRect(c->model->index(row - 1)).center();
    QMouseEvent dbl(QEvent::MouseButtonDblClick, at, view->viewport()->mapToGlobal(at),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &dbl);
}

void ScriptedUser::press(int feq, int keyCode) {
    SCRIPT_TARGET(feq, "press a key in")
    if (!usable(*this, *w, *c, "press a key in")) return;
    if (!c->widget) return;
    c->widget->setFocus(Qt::OtherFocusReason);
    sendKey(inputOf(c->widget), qt::qtKeyOf(keyCode),
            keyCode == Key::Enter ? QStringLiteral("\r") : QString());
}

void ScriptedUser::keys(std::string_view sequence) {
    Window* w = currentWindow();
    if (!w || !w->impl().top) return fail("press keys with no window open");
    // Keys reach the window the person looks at, once the desktop has made it the active one.
    if (!w->impl().top->isActiveWindow()) w->impl().top->activateWindow();
    QApplication::processEvents();
    QWidget* target = QApplication::activePopupWidget();
    if (!target) target = w->impl().top->focusWidget();
    if (!target) target = w->impl().top;
    const QKeySequence keys(fromUtf8(sequence));
    if (keys.isEmpty()) return fail("press keys \"" + std::string(sequence) + "\", which are none");
    QTest::keySequence(target, keys);
    QApplication::processEvents();
}

void ScriptedUser::dropFile(std::string pathUtf8) {
    Window* w = currentWindow();
    if (!w || !w->impl().canvas) return fail("drop a file with no window open");
    QWidget* target = w->impl().canvas;
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(fromUtf8(pathUtf8))});
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    enter.ignore();
    QApplication::sendEvent(target, &enter);
    if (!enter.isAccepted()) return fail("drop a file on a window that does not take files");
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
}

void ScriptedUser::focus(int feq) {
    SCRIPT_TARGET(feq, "click into")
    if (!usable(*this, *w, *c, "click into")) return;
    if (c->widget) inputOf(c->widget)->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
}

void ScriptedUser::type(int feq, std::string_view utf8) {
    focus(feq);
    Window* w = currentWindow();
    qt::ControlState* c = w ? w->impl().find(feq) : nullptr;
    if (!c || !c->widget || c->decl.disabled) return;
    QWidget* input = inputOf(c->widget);
    for (QChar ch : fromUtf8(utf8)) {
        if (ch == QLatin1Char('\n'))
            sendKey(input, Qt::Key_Return, QStringLiteral("\r"));
        else
            sendKey(input, 0, QString(ch));
    }
}

void ScriptedUser::replace(int feq, std::string_view utf8) {
    focus(feq);
    Window* w = currentWindow();
    qt::ControlState* c = w ? w->impl().find(feq) : nullptr;
    if (!c || !c->widget || c->decl.disabled) return;
    sendKey(inputOf(c->widget), Qt::Key_A, QStringLiteral("a"), Qt::ControlModifier);
    sendKey(inputOf(c->widget), Qt::Key_Delete);
    type(feq, utf8);
}

void ScriptedUser::paste(int feq, std::string_view utf8) {
    focus(feq);
    Window* w = currentWindow();
    qt::ControlState* c = w ? w->impl().find(feq) : nullptr;
    if (!c || !c->widget || c->decl.disabled) return;
    QApplication::clipboard()->setText(fromUtf8(utf8));
    sendKey(inputOf(c->widget), Qt::Key_V, QStringLiteral("v"), Qt::ControlModifier);
}

void ScriptedUser::closeBox() {
    Window* w = currentWindow();
    if (!w || !w->impl().top) return fail("close box with no window open");
    w->impl().top->close();
}

void ScriptedUser::mouse(int keyCode) {
    Window* w = currentWindow();
    if (!w || !w->impl().canvas) return fail("mouse click with no window open");
    QWidget* canvas = w->impl().canvas;
    const QPoint at(canvas->width() / 2, canvas->height() / 2);
    const Qt::MouseButton button = keyCode == Key::MouseRight ? Qt::RightButton : Qt::LeftButton;
    const auto type =
        keyCode == Key::MouseLeft2 ? QEvent::MouseButtonDblClick : QEvent::MouseButtonPress;
    QMouseEvent e(type, at, canvas->mapToGlobal(at), button, button, Qt::NoModifier);
    QApplication::sendEvent(canvas, &e);
}

void ScriptedUser::advance(std::int64_t ms) {
    clock_.advance(ms);
}

// ---------------------------------------------------------------------------------------------
// What the user sees.

std::string ScriptedUser::caption() const {
    Window* w = currentWindow();
    return w ? toUtf8(w->caption()) : std::string();
}

std::string ScriptedUser::fieldText(int feq) const {
    Window* w = currentWindow();
    qt::ControlState* c = w ? w->impl().find(feq) : nullptr;
    if (!c || !c->widget) return {};
    QWidget* input = inputOf(c->widget);
    if (auto* edit = qobject_cast<QLineEdit*>(input)) return edit->text().toStdString();
    if (auto* box = qobject_cast<QPlainTextEdit*>(input)) return box->toPlainText().toStdString();
    if (auto* label = qobject_cast<QLabel*>(input)) return label->text().toStdString();
    if (auto* b = qobject_cast<QAbstractButton*>(input)) return b->text().toStdString();
    return {};
}

std::vector<std::string> ScriptedUser::rows(int list) const {
    Window* w = currentWindow();
    qt::ControlState* c = w ? w->impl().find(list) : nullptr;
    std::vector<std::string> out;
    if (!c || !c->model) return out;
    w->impl().syncList(*c);  // what the list paints
    for (int i = 0; i < c->model->rowCount(); ++i)
        out.push_back(c->model->data(c->model->index(i), Qt::DisplayRole).toString().toStdString());
    return out;
}

int ScriptedUser::selectedRow(int list) const {
    Window* w = currentWindow();
    return w ? w->choice(list) : 0;
}

std::vector<std::string> ScriptedUser::tabs(int sheet) const {
    Window* w = currentWindow();
    std::vector<std::string> out;
    if (!w) return out;
    for (int i = 1; i <= w->tabCount(sheet); ++i)
        out.push_back(toUtf8(w->text(w->tabAt(sheet, i))));
    return out;
}

std::string ScriptedUser::currentTab(int sheet) const {
    Window* w = currentWindow();
    if (!w) return {};
    return toUtf8(w->text(w->tabAt(sheet, w->choice(sheet))));
}

bool ScriptedUser::isEnabled(int feq) const {
    Window* w = currentWindow();
    return w && w->enabled(feq);
}

bool ScriptedUser::isChecked(int feq) const {
    Window* w = currentWindow();
    qt::ControlState* c = w ? w->impl().find(feq) : nullptr;
    auto* b = c ? qobject_cast<QAbstractButton*>(c->widget.data()) : nullptr;
    return b && b->isChecked();
}

std::string ScriptedUser::openMenu() const {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    return menu && menu->isVisible() ? menu->title().toStdString() : std::string();
}

std::string ScriptedUser::accessibleName(int feq) const {
    Window* w = currentWindow();
    qt::ControlState* c = w ? w->impl().find(feq) : nullptr;
    QWidget* widget = c ? c->widget.data() : nullptr;
    if (c && c->decl.kind == ControlKind::Tab)
        if (QTabWidget* sheet = w->impl().sheetOf(feq))
            widget = sheet->widget(w->impl().tabIndex(feq));
    QAccessibleInterface* a = widget ? QAccessible::queryAccessibleInterface(widget) : nullptr;
    return a ? a->text(QAccessible::Name).toStdString() : std::string();
}

int ScriptedUser::focused() const {
    Window* w = currentWindow();
    if (!w || !w->impl().top) return 0;
    // The window's focus widget is the one that has the keyboard whenever the window is active.
    return w->impl().feqOf(w->impl().top->focusWidget());
}

std::pair<int, int> ScriptedUser::selectedText(int feq) const {
    Window* w = currentWindow();
    qt::ControlState* c = w ? w->impl().find(feq) : nullptr;
    if (!c || !c->widget) return {0, 0};
    QWidget* input = inputOf(c->widget);
    if (auto* edit = qobject_cast<QLineEdit*>(input)) {
        if (!edit->hasSelectedText()) return {0, 0};
        return {edit->selectionStart() + 1,
                edit->selectionStart() + static_cast<int>(edit->selectedText().size())};
    }
    if (auto* box = qobject_cast<QPlainTextEdit*>(input)) {
        const QTextCursor cursor = box->textCursor();
        if (!cursor.hasSelection()) return {0, 0};
        return {cursor.selectionStart() + 1, cursor.selectionEnd()};
    }
    return {0, 0};
}

}  // namespace rt
