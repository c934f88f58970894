#include "platform/runtime/window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFocusEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/qt/controls/control_type.h"
#include "platform/qt/internal/convert.h"
#include "platform/qt/internal/fonts.h"
#include "platform/qt/internal/widgets.h"
#include "platform/qt/internal/window_impl.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/dialogs.h"
#include "platform/runtime/picture.h"
#include "platform/runtime/user.h"

namespace rt {
namespace {

std::vector<Window*>& openWindows() {
    static std::vector<Window*> windows;
    return windows;
}

QFont fontOf(const Font& f, const QFont& base) {
    QFont font = base;
    if (!f.face.empty()) font.setFamily(QString::fromStdString(f.face));
    if (f.points > 0) font.setPointSize(f.points);
    font.setBold(f.bold);
    font.setItalic(f.italic);
    return qt::withFallbacks(font);
}

}  // namespace

Window* currentWindow() {
    return openWindows().empty() ? nullptr : openWindows().back();
}

// The controls exist from the start, so a procedure can set them up before it opens the window;
// their widgets are made by open().
Window::Impl::Impl(Window& w, WindowDeclaration d) : owner(w), declaration(std::move(d)) {
    for (const ControlDeclaration& c : declaration.controls) {
        // A command's toolbar button shares its number with the command's menu item.
        const int key = controls.count(c.feq) != 0 ? qt::buttonKey(c.feq) : c.feq;
        controls[key].decl = c;
        order.push_back(key);
    }
}

Window::Window(WindowDeclaration declaration)
    : impl_(std::make_unique<Impl>(*this, std::move(declaration))) {}

Window::~Window() {
    close();
}

QRect Window::Impl::rect(const ControlDeclaration& c) const {
    return QRect(qRound(c.x * unitX), qRound(c.y * unitY), qRound(c.width * unitX),
                 qRound(c.height * unitY));
}

qt::ControlState* Window::Impl::find(int feq) {
    auto it = controls.find(feq);
    return it == controls.end() ? nullptr : &it->second;
}

const qt::ControlState* Window::Impl::find(int feq) const {
    auto it = controls.find(feq);
    return it == controls.end() ? nullptr : &it->second;
}

std::vector<qt::ControlState*> Window::Impl::named(int feq) {
    std::vector<qt::ControlState*> found;
    if (qt::ControlState* c = find(feq)) found.push_back(c);
    if (qt::ControlState* b = feq > 0 ? find(qt::buttonKey(feq)) : nullptr) found.push_back(b);
    return found;
}

qt::ControlState* Window::Impl::standing(int feq) {
    qt::ControlState* b = feq > 0 ? find(qt::buttonKey(feq)) : nullptr;
    return b ? b : find(feq);
}

const qt::ControlState* Window::Impl::standing(int feq) const {
    const qt::ControlState* b = feq > 0 ? find(qt::buttonKey(feq)) : nullptr;
    return b ? b : find(feq);
}

int Window::Impl::feqOf(const QObject* object) const {
    for (const QObject* o = object; o; o = o->parent()) {
        for (const auto& [feq, c] : controls)
            if (c.widget == o && c.decl.kind != ControlKind::Tab) return feq;
    }
    return 0;
}

QTabWidget* Window::Impl::sheetOf(int tabFeq) const {
    const qt::ControlState* c = find(tabFeq);
    if (!c || c->decl.kind != ControlKind::Tab) return nullptr;
    return qobject_cast<QTabWidget*>(c->widget.data());
}

int Window::Impl::tabIndex(int tabFeq) const {
    QTabWidget* sheet = sheetOf(tabFeq);
    if (!sheet) return -1;
    for (int i = 0; i < sheet->count(); ++i)
        if (sheet->widget(i)->property("feq").toInt() == tabFeq) return i;
    return -1;
}

void Window::Impl::enqueue(Event event, int feq, int key) {
    if (quiet > 0 || !isOpen) return;
    qt::EventRecord r;
    r.event = event;
    r.feq = feq;
    r.key = key;
    queue.push_back(r);
    if (waiting) waiting->quit();
}

void Window::Impl::notice(std::string text, int feq, bool stops) {
    qt::EventRecord r;
    r.notice = true;
    r.stops = stops;
    r.feq = feq;
    r.text = std::move(text);
    queue.push_back(r);
    if (waiting) waiting->quit();
}

void Window::Impl::refusedKey(char32_t typed, int feq) {
    if (std::find(toldKeys.begin(), toldKeys.end(), typed) != toldKeys.end())
        return QApplication::beep();
    toldKeys.push_back(typed);
    notice(qt::refusedKeyNotice(typed), feq);
}

// What the action a refusal stopped had set off: its events are not delivered, and a list's
// selection goes back to the row it had.
void Window::Impl::undoStoppedAction(int refusedFeq) {
    std::deque<qt::EventRecord> kept;
    for (qt::EventRecord& e : queue) {
        const bool input = e.event == Event::Accepted || e.event == Event::NewSelection ||
                           e.event == Event::AlertKey;
        if (e.notice || !input || e.feq == refusedFeq) {
            kept.push_back(std::move(e));
            continue;
        }
        qt::ControlState* c = find(e.feq);
        auto* list = c ? qobject_cast<QListView*>(c->widget.data()) : nullptr;
        if (e.event == Event::NewSelection && list && c->model) {
            ++quiet;
            list->setCurrentIndex(e.previousRow > 0 ? c->model->index(e.previousRow - 1)
                                                    : QModelIndex());
            --quiet;
        }
    }
    queue = std::move(kept);
}

void Window::Impl::stopTimer() {
    if (qtimer) qtimer->stop();
    if (clockTimer) {
        currentClock().removeTimer(clockTimer);
        clockTimer = 0;
    }
    timerPending = false;
}

// ---------------------------------------------------------------------------------------------
// Building the widgets.

void Window::open() {
    Impl& d = *impl_;
    if (d.isOpen) return;
    d.build();
    d.isOpen = true;
    openWindows().push_back(this);
    {
        ++d.quiet;
        display();
        --d.quiet;
    }
    // The client area opens at its declared size (once the window's layout has placed it).
    d.shownSize =
        QSize(qRound(d.declaration.width * d.unitX), qRound(d.declaration.height * d.unitY));
    if (d.declaration.maximized && resizable())
        d.top->showMaximized();
    else
        d.top->show();
    d.top->activateWindow();
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) d.top->raise();
    d.enqueue(Event::OpenWindow, 0);
    // The first field in tab order gets the focus, as it would for a person opening the window.
    for (int feq : d.order) {
        const qt::ControlState* c = d.find(feq);
        if (c && c->widget && c->decl.kind != ControlKind::Tab && c->widget->isEnabled() &&
            c->widget->focusPolicy() != Qt::NoFocus && !c->decl.hidden &&
            c->decl.kind != ControlKind::Sheet && c->decl.kind != ControlKind::List) {
            ++d.quiet;
            c->widget->setFocus(Qt::OtherFocusReason);
            --d.quiet;
            break;
        }
    }
}

void Window::present() {
    Impl& d = *impl_;
    if (!d.isOpen) return;
    // Input stays queued for the program's own loop; only the window's mapping and painting
    // are let through.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // The exposure painted the window whole; what changed in the same pass is painted now rather
    // than after the long step.
    QCoreApplication::sendPostedEvents(d.top, QEvent::UpdateRequest);
}

void Window::Impl::build() {
    top = new qt::TopWidget([this] { enqueue(Event::CloseWindow, 0); });
    watcher = new qt::Watcher(top, [this](QObject* o, QEvent* e) { return filter(o, e); });
    top->setAttribute(Qt::WA_DeleteOnClose, false);
    QFont font = fontOf(declaration.font, QApplication::font());
    top->setFont(font);
    const QFontMetricsF metrics(font);
    // A dialog unit is a quarter of the average character width and an eighth of the height.
    unitX = metrics.horizontalAdvance(
                QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) /
            52.0 / 4.0;
    unitY = metrics.height() / 8.0;

    const bool resizable = declaration.frame == WindowDeclaration::Frame::Resizable;
    layout = new QVBoxLayout(top);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    canvas = new QWidget(top);
    const QSize client(qRound(declaration.width * unitX), qRound(declaration.height * unitY));
    if (resizable) {
        canvas->setMinimumSize(client);
        canvas->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    } else {
        canvas->setFixedSize(client);
    }
    if (declaration.color != Font::kDefaultColor) {
        QPalette pal = canvas->palette();
        pal.setColor(QPalette::Window, QColor::fromRgb(declaration.color));
        canvas->setPalette(pal);
        canvas->setAutoFillBackground(true);
    }
    layout->addWidget(canvas, 1);
    if (declaration.acceptsFiles) {
        dropWatcher = new qt::Watcher(top, [this](QObject*, QEvent* e) { return dropped(e); });
        takeDropsOn(top);
    }
    for (int feq : std::vector<int>(order)) buildControl(feq);
    if (menuBar) layout->setMenuBar(menuBar);
    settleMnemonics();
    buildStatusBar();
    windowAlerts = declaration.alerts;
    keyWatcher = new qt::Watcher(top, [this](QObject* o, QEvent* e) { return keyAlert(o, e); });
    QApplication::instance()->installEventFilter(keyWatcher);

    top->setWindowTitle(qt::toQString(declaration.caption));
    if (!declaration.icon.empty()) top->setWindowIcon(qt::icon(declaration.icon));
    Qt::WindowFlags flags = Qt::Window;
    if (declaration.frame == WindowDeclaration::Frame::None) {
        flags |= Qt::FramelessWindowHint;
    } else {
        flags |= Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
        if (declaration.systemMenu) flags |= Qt::WindowSystemMenuHint;
        if (declaration.frame == WindowDeclaration::Frame::Resizable)
            flags |= Qt::WindowMinMaxButtonsHint;
    }
    top->setWindowFlags(flags);
    if (declaration.modal) top->setWindowModality(Qt::ApplicationModal);
    if (!resizable) layout->setSizeConstraint(QLayout::SetFixedSize);
    top->adjustSize();
    // The declared client area is the size it opens with, not the least it can take.
    if (resizable) canvas->setMinimumSize(0, 0);

    // Place it: where declared, else centred over the window that opened it, else the screen.
    QRect over;
    if (Window* parent = currentWindow(); parent && parent->impl().top)
        over = parent->impl().top->geometry();
    else if (QScreen* screen = QGuiApplication::primaryScreen())
        over = screen->availableGeometry();
    QSize size = top->size();
    if (declaration.x != 0 || declaration.y != 0) {
        top->move(qRound(declaration.x * unitX), qRound(declaration.y * unitY));
    } else if (over.isValid()) {
        top->move(over.center() - QPoint(size.width() / 2, size.height() / 2));
    }
    top->installEventFilter(watcher);
    canvas->installEventFilter(watcher);
}

void Window::Impl::buildControl(int feq) {
    qt::ControlState& s = controls.at(feq);
    QWidget* w = qt::controlType(s.decl.kind).build(*this, s);
    const ControlDeclaration& c = s.decl;  // a kind may have settled its size while building
    if (w) {
        if (QWidget* host = hostOf(c); host && w->parentWidget() != host) w->setParent(host);
        s.widget = w;
        const bool ownFont =
            !c.font.face.empty() || c.font.points > 0 || c.font.bold || c.font.italic;
        if (ownFont) w->setFont(fontOf(c.font, top->font()));
        if (!c.tip.empty()) w->setToolTip(qt::toQString(c.tip));
        const QRect r = rect(c);
        // The natural size, which measures the control's text, only where the declaration
        // leaves a side to it.
        QSize natural;
        if (c.width <= 0 || c.height <= 0) {
            w->adjustSize();
            natural = w->sizeHint();
        }
        w->setGeometry(r.x(), r.y(), c.width > 0 ? r.width() : natural.width(),
                       c.height > 0 ? r.height() : natural.height());
        w->setEnabled(!c.disabled);
        w->setVisible(!c.hidden);
        w->setProperty("feq", feq);
        nameControl(feq);
        if (dropWatcher) takeDropsOn(w);
    }

    // A prompt's mnemonic focuses the control that follows it.
    if (c.kind != ControlKind::Prompt) {
        auto it = std::find(order.begin(), order.end(), feq);
        if (it != order.begin() && it != order.end()) {
            qt::ControlState* before = find(*(it - 1));
            if (before && before->decl.kind == ControlKind::Prompt && w)
                if (auto* label = qobject_cast<QLabel*>(before->widget.data())) label->setBuddy(w);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// The event loop.

bool Window::accept() {
    Impl& d = *impl_;
    if (!d.isOpen) return false;
    if (d.current.event == Event::CloseWindow && !d.cycled) {
        close();
        return false;
    }
    d.cycled = false;
    d.current = {};
    for (;;) {
        while (d.queue.empty()) {
            currentUser().waitForInput(*this);
            if (!d.isOpen) return false;
        }
        qt::EventRecord r = d.queue.front();
        d.queue.pop_front();
        if (r.notice) {
            if (r.stops) d.undoStoppedAction(r.feq);
            message(r.text, caption(), Icon::Exclamation, Button::Ok, Button::Ok);
            if (!d.isOpen) return false;
            if (r.feq) select(r.feq);
            continue;
        }
        if (r.event == Event::Timer) d.timerPending = false;
        // The focused field writes what it holds into its variable first. Input that is not a
        // value of its picture stops the event: the user has been told and fixes it first.
        const bool ownEvent = r.feq != 0 && r.feq == d.focusFeq;
        const bool input = r.event == Event::Accepted || r.event == Event::NewSelection ||
                           r.event == Event::AlertKey || r.event == Event::Drop;
        d.holdRejections = true;
        bool stop = input && !ownEvent && !d.commitFocused();
        // A close request commits too, so the close box keeps what was typed; what is not a
        // value stays out of its variable, but never keeps the window from closing.
        if (r.event == Event::CloseWindow && !d.commitFocused())
            std::erase_if(d.queue, [](const qt::EventRecord& e) { return e.notice; });
        d.holdRejections = false;
        // A value a spin refused is told first; the event that made it give the value up follows.
        if (!d.rejections.empty()) {
            if (!stop) d.queue.push_front(r);
            for (auto it = d.rejections.rbegin(); it != d.rejections.rend(); ++it)
                d.queue.push_front(*it);
            d.rejections.clear();
            continue;
        }
        if (stop) continue;
        d.current = r;
        return true;
    }
}

Event Window::event() const {
    return impl_->current.event;
}
int Window::field() const {
    return impl_->current.feq;
}
int Window::keyCode() const {
    return impl_->current.key;
}
std::string Window::droppedFile() const {
    return impl_->current.event == Event::Drop ? impl_->current.text : std::string();
}

void Window::post(Event event, int feq) {
    Impl& d = *impl_;
    if (!d.isOpen) return;
    qt::EventRecord r;
    r.event = event;
    r.feq = feq;
    d.queue.push_back(r);
    if (d.waiting) d.waiting->quit();
}

void Window::cycle() {
    impl_->cycled = true;
}

void Window::close() {
    Impl& d = *impl_;
    if (!d.isOpen) return;
    d.isOpen = false;
    d.stopTimer();
    auto& windows = openWindows();
    windows.erase(std::remove(windows.begin(), windows.end(), this), windows.end());
    d.queue.clear();
    if (d.waiting) d.waiting->quit();
    if (d.top) {
        d.top->hide();
        delete d.top.data();
    }
    // The window underneath takes the keyboard again, as it does for a person.
    if (Window* below = currentWindow(); below && below->impl().top)
        below->impl().top->activateWindow();
    for (auto& [feq, c] : d.controls) {
        c.group = nullptr;
        c.model = nullptr;
    }
    d.focusFeq = 0;
    d.menuBar = nullptr;
    d.dropWatcher = nullptr;
    d.canvas = nullptr;
}

bool Window::isOpen() const {
    return impl_->isOpen;
}

}  // namespace rt
