#include "platform/runtime/window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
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

#include "platform/qt/internal/binding.h"
#include "platform/qt/internal/convert.h"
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
    return font;
}

// The characters a one-line field accepts: its picture's width, never more than its variable.
int maxLength(const ControlDeclaration& c) {
    const Picture picture(c.picture);
    int n = picture.kind() == Picture::Kind::String ? picture.width() : 0;
    if (c.binding.type == Binding::Type::Text) {
        const int w = static_cast<int>(c.binding.width);
        n = n == 0 ? w : std::min(n, w);
    }
    return n > 0 ? n : 32767;
}

}  // namespace

Window* currentWindow() {
    return openWindows().empty() ? nullptr : openWindows().back();
}

// The controls exist from the start, so a procedure can set them up before it opens the window;
// their widgets are made by open().
Window::Impl::Impl(Window& w, WindowDeclaration d) : owner(w), declaration(std::move(d)) {
    for (const ControlDeclaration& c : declaration.controls) {
        controls[c.feq].decl = c;
        order.push_back(c.feq);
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

void Window::Impl::notice(std::string text, int feq) {
    qt::EventRecord r;
    r.notice = true;
    r.feq = feq;
    r.text = std::move(text);
    queue.push_back(r);
    if (waiting) waiting->quit();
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

    auto* layout = new QVBoxLayout(top);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    canvas = new QWidget(top);
    canvas->setFixedSize(qRound(declaration.width * unitX), qRound(declaration.height * unitY));
    layout->addWidget(canvas);
    for (int feq : std::vector<int>(order)) buildControl(feq);
    if (menuBar) layout->setMenuBar(menuBar);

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
    if (declaration.frame != WindowDeclaration::Frame::Resizable)
        layout->setSizeConstraint(QLayout::SetFixedSize);
    top->adjustSize();

    // Place it: where declared, else centred over the window that opened it, else the screen.
    QRect over;
    if (Window* parent = currentWindow(); parent && parent->impl().top)
        over = parent->impl().top->geometry();
    else if (QScreen* screen = QGuiApplication::primaryScreen())
        over = screen->availableGeometry();
    QSize size = top->sizeHint();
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
    const ControlDeclaration& c = s.decl;
    const QFont windowFont = top->font();
    const bool ownFont = !c.font.face.empty() || c.font.points > 0 || c.font.bold || c.font.italic;
    QWidget* w = nullptr;

    auto place = [&](QWidget* widget) {
        const QRect r = rect(c);
        widget->adjustSize();
        const QSize natural = widget->sizeHint();
        widget->setGeometry(r.x(), r.y(), c.width > 0 ? r.width() : natural.width(),
                            c.height > 0 ? r.height() : natural.height());
    };
    auto watchFocus = [this](QWidget* widget) { widget->installEventFilter(watcher); };

    switch (c.kind) {
        case ControlKind::Menu: {
            if (c.parent == 0) {
                if (!menuBar) menuBar = new QMenuBar(top);
                s.menu = menuBar->addMenu(qt::toQString(c.text));
            } else if (qt::ControlState* p = find(c.parent); p && p->menu) {
                s.menu = p->menu->addMenu(qt::toQString(c.text));
            }
            break;
        }
        case ControlKind::Item: {
            qt::ControlState* p = find(c.parent);
            if (!p || !p->menu) break;
            s.action = p->menu->addAction(qt::toQString(c.text));
            if (!c.shortcut.empty())
                s.action->setShortcut(QKeySequence(QString::fromStdString(c.shortcut)));
            s.action->setEnabled(!c.disabled);
            QObject::connect(s.action, &QAction::triggered, top, [this, feq, std = c.standard] {
                if (std == ControlDeclaration::Standard::HelpContents) return helpContents();
                if (std == ControlDeclaration::Standard::HelpSearch) return helpSearch();
                enqueue(Event::Accepted, feq);
            });
            break;
        }
        case ControlKind::Separator: {
            if (qt::ControlState* p = find(c.parent); p && p->menu)
                s.action = p->menu->addSeparator();
            break;
        }
        case ControlKind::Sheet: {
            auto* sheet = new QTabWidget(canvas);
            sheet->setUsesScrollButtons(true);
            w = sheet;
            QObject::connect(sheet, &QTabWidget::currentChanged, top,
                             [this, feq](int) { enqueue(Event::NewSelection, feq); });
            break;
        }
        case ControlKind::Tab: {
            qt::ControlState* p = find(c.parent);
            auto* sheet = p ? qobject_cast<QTabWidget*>(p->widget.data()) : nullptr;
            if (!sheet) break;
            auto* page = new QWidget;
            page->setProperty("feq", feq);
            ++quiet;
            const int at = c.value > 0 ? std::min(c.value - 1, sheet->count()) : sheet->count();
            sheet->insertTab(at, page, qt::toQString(c.text));
            --quiet;
            s.widget = sheet;
            break;
        }
        case ControlKind::Option: {
            s.group = new QButtonGroup(top);
            s.group->setExclusive(true);
            QObject::connect(s.group, &QButtonGroup::idClicked, top, [this, feq](int value) {
                if (qt::ControlState* o = find(feq)) setBoundNumber(o->decl.binding, value);
                enqueue(Event::Accepted, feq);
            });
            break;
        }
        case ControlKind::Radio: {
            QAbstractButton* b;
            if (!c.icon.empty()) {
                auto* tb = new QToolButton(canvas);
                tb->setIcon(qt::icon(c.icon));
                tb->setIconSize(QSize(16, 16));
                tb->setCheckable(true);
                tb->setAutoRaise(false);
                // The chosen picture must stand out from the other pictures of its group.
                tb->setStyleSheet(QStringLiteral(
                    "QToolButton { border: 1px solid #9aa7b8; border-radius: 2px; background: "
                    "#f4f4f4; }"
                    "QToolButton:checked { border: 1px solid #1f5fa8; background: #a9cdf5; }"
                    "QToolButton:hover { border-color: #1f5fa8; }"));
                b = tb;
            } else {
                b = new QRadioButton(qt::toQString(c.text), canvas);
            }
            if (qt::ControlState* p = find(c.parent); p && p->group)
                p->group->addButton(b, c.value);
            w = b;
            break;
        }
        case ControlKind::Button: {
            QAbstractButton* b;
            if (!c.icon.empty()) {
                auto* tb = new QToolButton(canvas);
                tb->setIcon(qt::icon(c.icon));
                tb->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
                tb->setText(qt::toQString(c.text));
                const int side = qRound(std::min(c.width * unitX, c.height * unitY * 0.62));
                tb->setIconSize(QSize(side, side));
                b = tb;
            } else {
                auto* pb = new QPushButton(qt::toQString(c.text), canvas);
                pb->setDefault(c.defaultButton);
                pb->setAutoDefault(c.defaultButton);
                // A button of no declared size fits its caption, as dialog buttons do: at least
                // 30 by 14 units.
                if (c.width == 0 || c.height == 0) {
                    const int textWidth =
                        pb->fontMetrics().horizontalAdvance(pb->text().remove(QLatin1Char('&')));
                    const int w = std::max(qRound(30 * unitX), textWidth + qRound(10 * unitX));
                    const int h = qRound(14 * unitY);
                    s.decl.width = c.width > 0 ? c.width : qRound(w / unitX);
                    s.decl.height = c.height > 0 ? c.height : qRound(h / unitY);
                }
                b = pb;
            }
            QObject::connect(b, &QAbstractButton::clicked, top,
                             [this, feq] { enqueue(Event::Accepted, feq); });
            w = b;
            break;
        }
        case ControlKind::Check: {
            auto* b = new QCheckBox(qt::toQString(c.text), canvas);
            QObject::connect(b, &QAbstractButton::clicked, top, [this, feq](bool on) {
                if (qt::ControlState* o = find(feq)) setBoundNumber(o->decl.binding, on ? 1 : 0);
                enqueue(Event::Accepted, feq);
            });
            w = b;
            break;
        }
        case ControlKind::List: {
            auto* list = new QListView(canvas);
            s.model = new qt::ListModel(list);
            list->setModel(s.model);
            s.model->setSource(s.source);
            list->setUniformItemSizes(true);
            list->setSelectionMode(QAbstractItemView::SingleSelection);
            list->setEditTriggers(QAbstractItemView::NoEditTriggers);
            if (c.indent > 0) list->setItemDelegate(new qt::IndentDelegate(list, c.indent));
            QObject::connect(list->selectionModel(), &QItemSelectionModel::currentRowChanged, top,
                             [this, feq](const QModelIndex&, const QModelIndex&) {
                                 enqueue(Event::NewSelection, feq);
                             });
            list->viewport()->installEventFilter(watcher);
            watchFocus(list);
            w = list;
            break;
        }
        case ControlKind::Panel: {
            auto* frame = new QFrame(canvas);
            frame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
            w = frame;
            break;
        }
        case ControlKind::Prompt:
        case ControlKind::String: {
            auto* label = new QLabel(qt::toQString(c.text), canvas);
            if (c.kind == ControlKind::String) label->setTextFormat(Qt::PlainText);
            Qt::Alignment align = Qt::AlignVCenter;
            align |= c.centered       ? Qt::AlignHCenter
                     : c.rightAligned ? Qt::AlignRight
                                      : Qt::AlignLeft;
            label->setAlignment(align);
            if (c.font.color != Font::kDefaultColor) {
                QPalette pal = label->palette();
                pal.setColor(QPalette::WindowText, QColor::fromRgb(c.font.color));
                label->setPalette(pal);
            }
            w = label;
            break;
        }
        case ControlKind::Entry: {
            auto* edit = new QLineEdit(canvas);
            edit->setMaxLength(maxLength(c));
            edit->setValidator(
                new qt::StorableValidator(edit, [this, feq](const QString& leftOut, bool typed) {
                    if (typed) return QApplication::beep();
                    notice(
                        "These characters cannot be kept in a Scrivelander file and were left "
                        "out: " +
                            qt::fromQString(leftOut),
                        feq);
                }));
            QObject::connect(edit, &QLineEdit::textEdited, top, [this, feq] { edited(feq); });
            QObject::connect(edit, &QLineEdit::returnPressed, top, [this, feq] {
                if (commit(feq)) enqueue(Event::Accepted, feq);
            });
            watchFocus(edit);
            w = edit;
            break;
        }
        case ControlKind::Combo: {
            auto* combo = new QComboBox(canvas);
            combo->setEditable(true);
            combo->setInsertPolicy(QComboBox::NoInsert);
            s.model = new qt::ListModel(combo);
            combo->setModel(s.model);
            s.model->setSource(s.source);
            combo->lineEdit()->setMaxLength(maxLength(c));
            combo->lineEdit()->setValidator(
                new qt::StorableValidator(combo, [this, feq](const QString& leftOut, bool typed) {
                    if (typed) return QApplication::beep();
                    notice(
                        "These characters cannot be kept in a Scrivelander file and were left "
                        "out: " +
                            qt::fromQString(leftOut),
                        feq);
                }));
            QObject::connect(combo->lineEdit(), &QLineEdit::textEdited, top,
                             [this, feq] { edited(feq); });
            QObject::connect(combo, &QComboBox::textActivated, top, [this, feq](const QString&) {
                if (commit(feq)) enqueue(Event::Accepted, feq);
            });
            watchFocus(combo);
            watchFocus(combo->lineEdit());
            w = combo;
            break;
        }
        case ControlKind::TextBox: {
            const std::size_t capacity =
                c.binding.type == Binding::Type::Text ? c.binding.width : 32767;
            auto* box = new qt::TextBox(canvas, capacity, [this, feq](const QString& message) {
                notice(qt::fromQString(message), feq);
            });
            box->setTabChangesFocus(true);
            QObject::connect(box, &QPlainTextEdit::textChanged, top, [this, feq] {
                if (quiet == 0) edited(feq);
            });
            watchFocus(box);
            w = box;
            break;
        }
        case ControlKind::Image: {
            auto* label = new QLabel(canvas);
            label->setPixmap(qt::image(c.text.empty() ? c.icon : c.text));
            w = label;
            break;
        }
        case ControlKind::Progress: {
            auto* bar = new QProgressBar(canvas);
            bar->setRange(0, 100);
            bar->setTextVisible(false);
            w = bar;
            break;
        }
    }

    if (w) {
        s.widget = w;
        if (ownFont) w->setFont(fontOf(c.font, windowFont));
        if (!c.tip.empty()) w->setToolTip(qt::toQString(c.tip));
        place(w);
        w->setEnabled(!c.disabled);
        w->setVisible(!c.hidden);
        w->setProperty("feq", feq);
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
                           r.event == Event::AlertKey;
        if (input && !ownEvent && !d.commitFocused()) continue;
        // A close request commits too, so the close box keeps what was typed; what is not a
        // value stays out of its variable, but never keeps the window from closing.
        if (r.event == Event::CloseWindow && !d.commitFocused())
            std::erase_if(d.queue, [](const qt::EventRecord& e) { return e.notice; });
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
    d.canvas = nullptr;
}

bool Window::isOpen() const {
    return impl_->isOpen;
}

}  // namespace rt
