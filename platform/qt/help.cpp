// The help window: the program's own help document with its contents and a search.

#include "platform/qt/internal/help.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/qt/internal/convert.h"
#include "platform/qt/internal/help.h"
#include "platform/qt/internal/window_impl.h"
#include "platform/runtime/dialogs.h"
#include "resources/resources.h"

namespace rt {
namespace {

class HelpWindow : public QWidget {
public:
    HelpWindow() {
        setWindowTitle(QStringLiteral("Scrivelander Help"));
        setWindowIcon(qt::icon("rozev.bmp"));
        auto* layout = new QVBoxLayout(this);
        auto* bar = new QHBoxLayout;
        auto* contents = new QPushButton(QStringLiteral("&Contents"), this);
        auto* label = new QLabel(QStringLiteral("&Search:"), this);
        search_ = new QLineEdit(this);
        label->setBuddy(search_);
        search_->setAccessibleName(QStringLiteral("Search"));
        auto* next = new QPushButton(QStringLiteral("Find &Next"), this);
        bar->addWidget(contents);
        bar->addSpacing(12);
        bar->addWidget(label);
        bar->addWidget(search_, 1);
        bar->addWidget(next);
        layout->addLayout(bar);
        browser_ = new QTextBrowser(this);
        browser_->setSource(QUrl(QStringLiteral("qrc") + QString::fromLatin1(res::helpDocument)));
        browser_->setAccessibleName(QStringLiteral("Help text"));
        layout->addWidget(browser_, 1);
        auto* foot = new QHBoxLayout;
        status_ = new QLabel(this);
        // Read out as what it is for while it is empty; what it says once a search fails.
        status_->setAccessibleDescription(QStringLiteral("Search result"));
        foot->addWidget(status_, 1);
        auto* close = new QPushButton(QStringLiteral("Cl&ose"), this);
        foot->addWidget(close);
        layout->addLayout(foot);
        connect(close, &QPushButton::clicked, this, [this] { this->close(); });
        connect(contents, &QPushButton::clicked, this, [this] { showContents(); });
        connect(search_, &QLineEdit::returnPressed, this, [this] { findNext(); });
        connect(next, &QPushButton::clicked, this, [this] { findNext(); });
        resize(640, 560);
    }

    void showContents() {
        browser_->setSource(QUrl(QStringLiteral("qrc") + QString::fromLatin1(res::helpDocument)));
        browser_->scrollToAnchor(QStringLiteral("contents"));
        browser_->setFocus();
    }

    void startSearch() {
        search_->setFocus();
        search_->selectAll();
    }

protected:
    // Escape closes the help as it closes every other small window of the program.
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
            close();
            return;
        }
        QWidget::keyPressEvent(event);
    }

private:
    void findNext() {
        const QString text = search_->text().trimmed();
        if (text.isEmpty()) return;
        if (!browser_->find(text)) {
            // Wrap around once before telling the user there is nothing.
            browser_->moveCursor(QTextCursor::Start);
            if (!browser_->find(text)) {
                status_->setText(QStringLiteral("\"%1\" does not occur in the help.").arg(text));
                return;
            }
        }
        status_->clear();
    }

    QTextBrowser* browser_;
    QLineEdit* search_;
    QLabel* status_;
};

QPointer<HelpWindow>& helpWindow() {
    static QPointer<HelpWindow> window;
    return window;
}

// The window the teacher asked from: the runtime's window whose loop runs, else the active one.
QWidget* askingWindow() {
    if (Window* w = currentWindow(); w && w->impl().canvas) return w->impl().canvas->window();
    QWidget* active = QApplication::activeWindow();
    return active == helpWindow().data() ? nullptr : active;
}

// Centred over the window it was asked from, kept on that window's screen.
void place(HelpWindow& help, const QWidget* over) {
    const QScreen* screen = over ? over->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    // The size the layout will give it on showing, so the centre is the centre shown.
    help.ensurePolished();
    if (help.layout()) help.layout()->activate();
    const QRect room = screen->availableGeometry();
    QRect frame = help.frameGeometry();
    const QSize border = frame.size() - help.geometry().size();
    if (frame.width() > room.width() || frame.height() > room.height()) {
        help.resize(std::min(frame.width(), room.width()) - border.width(),
                    std::min(frame.height(), room.height()) - border.height());
        frame = help.frameGeometry();
    }
    frame.moveCenter(over ? over->frameGeometry().center() : room.center());
    frame.moveLeft(std::clamp(frame.left(), room.left(), room.right() + 1 - frame.width()));
    frame.moveTop(std::clamp(frame.top(), room.top(), room.bottom() + 1 - frame.height()));
    help.move(frame.topLeft());
}

HelpWindow* showHelp() {
    auto& w = helpWindow();
    if (!w) w = new HelpWindow;
    // Placed each time it opens; while it is open it stays where the teacher put it.
    if (!w->isVisible()) {
        QWidget* over = askingWindow();
        place(*w, over);
        w->show();
        place(*w, over);  // again, now that its frame is known
    }
    w->raise();
    w->activateWindow();
    return w;
}

// F1 asks for the help in any window of the program that is not waiting for an answer.
class HelpKey : public QObject {
protected:
    bool eventFilter(QObject* target, QEvent* event) override {
        if (event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1 &&
            static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier &&
            !QApplication::activeModalWidget() && !helpFile().empty()) {
            helpContents();
            return true;
        }
        return QObject::eventFilter(target, event);
    }
};

}  // namespace

void qt::installHelpKey() {
    static HelpKey* key = nullptr;
    if (key) return;
    key = new HelpKey;
    key->setParent(qApp);
    qApp->installEventFilter(key);
}

void helpContents() {
    showHelp()->showContents();
}
void helpSearch() {
    showHelp()->startSearch();
}

}  // namespace rt
