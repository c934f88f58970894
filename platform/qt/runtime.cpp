// The runtime's start and end, and the person at the desktop as the program's user.

#include "platform/runtime/runtime.h"

#include <QApplication>
#ifdef SCRIVELANDER_START_PROBE
#include <unistd.h>

#include <QListView>
#include <QTimer>
#include <QWindow>
#include <cstdlib>
#include <cstring>
#endif
#include <QCursor>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFont>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <cstdlib>
#include <memory>

#include "platform/qt/internal/convert.h"
#include "platform/qt/internal/fonts.h"
#include "platform/qt/internal/help.h"
#include "platform/qt/internal/identity.h"
#include "platform/qt/internal/popup.h"
#include "platform/qt/internal/widgets.h"
#include "platform/qt/internal/window_impl.h"
#include "platform/runtime/date_order.h"
#include "platform/runtime/user.h"
#include "platform/runtime/window.h"

namespace rt {
namespace {

std::unique_ptr<QApplication>& application() {
    static std::unique_ptr<QApplication> app;
    return app;
}

constexpr int kButtonOrder[] = {Button::Ok,    Button::Yes,    Button::No,     Button::Abort,
                                Button::Retry, Button::Ignore, Button::Cancel, Button::Help};

QMessageBox::StandardButton standardButton(int code) {
    switch (code) {
        case Button::Ok:
            return QMessageBox::Ok;
        case Button::Yes:
            return QMessageBox::Yes;
        case Button::No:
            return QMessageBox::No;
        case Button::Abort:
            return QMessageBox::Abort;
        case Button::Retry:
            return QMessageBox::Retry;
        case Button::Ignore:
            return QMessageBox::Ignore;
        case Button::Cancel:
            return QMessageBox::Cancel;
        case Button::Help:
            return QMessageBox::Help;
        default:
            return QMessageBox::NoButton;
    }
}

// "Scrivelander|*.svl|ALL|*.*" as the dialog's name filters.
QStringList nameFilters(const std::string& filter) {
    const QStringList parts = QString::fromStdString(filter).split(QLatin1Char('|'));
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2)
        out << QStringLiteral("%1 (%2)").arg(
            parts[i], QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' ')));
    return out;
}

// The window a box or dialog belongs to: the one whose loop waits, so the box stands over it and
// the desktop keeps the two together.
QWidget* owningWindow() {
    Window* w = currentWindow();
    return w && w->impl().top ? w->impl().top.data() : nullptr;
}

// The extension of the filter's first pattern ("*.pdf" gives "pdf"), "" when it has none.
QString firstSuffix(const std::string& filter) {
    const QStringList parts = QString::fromStdString(filter).split(QLatin1Char('|'));
    if (parts.size() < 2) return {};
    const QString pattern = parts[1].section(QLatin1Char(';'), 0, 0).trimmed();
    if (!pattern.startsWith(QLatin1String("*."))) return {};
    const QString suffix = pattern.mid(2);
    return suffix.contains(QLatin1Char('*')) || suffix.contains(QLatin1Char('?')) ? QString()
                                                                                  : suffix;
}

// The person at the desktop.
class DesktopUser : public User {
public:
    void waitForInput(Window& window) override {
        Window::Impl& d = window.impl();
        QEventLoop loop;
        d.waiting = &loop;
        const int code = loop.exec();
        d.waiting = nullptr;
        // Any other way out of the loop means the program is ending: close the window.
        if (code != 0 && window.isOpen()) window.post(Event::CloseWindow);
    }

    int answer(const MessageRequest& request) override {
        // Held by a guard: the window it belongs to takes it along if it goes first.
        const QPointer<QMessageBox> guard = new QMessageBox(owningWindow());
        QMessageBox& box = *guard;
        box.setWindowModality(Qt::ApplicationModal);
        box.setWindowTitle(qt::toQString(request.caption));
        box.setText(qt::toQString(request.text));
        box.setWindowIcon(qt::icon("rozev.bmp"));
        switch (request.icon) {
            case Icon::None:
                box.setIcon(QMessageBox::NoIcon);
                break;
            case Icon::Exclamation:
                box.setIcon(QMessageBox::Warning);
                break;
            case Icon::Question:
                box.setIcon(QMessageBox::Question);
                break;
            case Icon::Information:
                box.setIcon(QMessageBox::Information);
                break;
            case Icon::Stop:
                box.setIcon(QMessageBox::Critical);
                break;
        }
        std::map<QAbstractButton*, int> codes;
        for (int code : kButtonOrder) {
            if (!(request.buttons & code)) continue;
            QPushButton* b = box.addButton(standardButton(code));
            for (const ButtonLabel& label : request.labels)
                if (label.button == code) b->setText(qt::toQString(label.text));
            codes[b] = code;
            if (code == request.defaultButton)
                box.setDefaultButton(b);
            else
                b->setAutoDefault(false);
        }
        box.exec();
        QAbstractButton* clicked = guard ? guard->clickedButton() : nullptr;
        delete guard.data();
        auto it = codes.find(clicked);
        if (it != codes.end()) return it->second;
        // Closed without a button: the box's cancelling button, else its first.
        for (int code : {Button::Cancel, Button::No, Button::Ok})
            if (request.buttons & code) return code;
        return codes.empty() ? Button::Ok : codes.begin()->second;
    }

    bool chooseFile(const FileRequest& request, std::string& path) override {
        // The desktop's own file dialog where it has one, over the window that asks.
        const QPointer<QFileDialog> guard =
            new QFileDialog(owningWindow(), qt::toQString(request.title));
        QFileDialog& dialog = *guard;
        dialog.setWindowModality(Qt::ApplicationModal);
        dialog.setNameFilters(nameFilters(request.filter));
        if (request.mode == FileMode::Open) {
            dialog.setAcceptMode(QFileDialog::AcceptOpen);
            dialog.setFileMode(QFileDialog::ExistingFile);
        } else {
            dialog.setAcceptMode(QFileDialog::AcceptSave);
            dialog.setFileMode(QFileDialog::AnyFile);
            // The name typed without an extension is completed (with the extension of the kind of
            // file asked for) before the dialog asks whether to replace an existing file, so it
            // asks about the file that would be replaced.
            dialog.setDefaultSuffix(firstSuffix(request.filter));
        }
        // With no file named yet, the dialog starts in the teacher's home folder.
        if (!path.empty())
            dialog.selectFile(QString::fromStdString(path));
        else
            dialog.setDirectory(QDir::homePath());
        const bool confirmed =
            dialog.exec() == QDialog::Accepted && guard && !guard->selectedFiles().isEmpty();
        if (confirmed) path = guard->selectedFiles().first().toStdString();
        delete guard.data();
        return confirmed;
    }

    int choose(const PopupRequest& request) override {
        const std::unique_ptr<QMenu> menu = qt::popupMenu(request);
        const QAction* chosen = menu->exec(QCursor::pos());
        return qt::popupChoice(*menu, chosen);
    }

    [[noreturn]] void endProcess(int code) override {
        while (Window* w = currentWindow()) w->close();
        std::exit(code);
    }
};

DesktopUser& desktopUser() {
    static DesktopUser user;
    return user;
}

User* installedUser = nullptr;

}  // namespace

#ifdef SCRIVELANDER_START_PROBE
// Built into the benchmarks' build only: with SCRIVELANDER_START_PROBE set, the process says
// "mapped" on its standard output when a window is first exposed and "painted" once a list
// holding rows has been painted, then ends, so a benchmark can time a start from outside.
class StartProbe : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* o, QEvent* e) override {
        if (!mapped_ && e->type() == QEvent::Expose) {
            if (auto* w = qobject_cast<QWindow*>(o); w && w->isExposed()) {
                mapped_ = true;
                say("mapped\n");
            }
        } else if (mapped_ && !painted_ && e->type() == QEvent::Paint) {
            auto* list = o->parent() ? qobject_cast<QListView*>(o->parent()) : nullptr;
            if (list && list->viewport() == o && list->model() && list->model()->rowCount() > 0) {
                painted_ = true;
                // Said after the paint itself, once control is back in the event loop.
                QTimer::singleShot(0, [] {
                    say("painted\n");
                    std::_Exit(0);
                });
            }
        }
        return false;
    }

private:
    static void say(const char* text) {
        if (::write(STDOUT_FILENO, text, std::strlen(text)) < 0) std::_Exit(3);
    }
    bool mapped_ = false;
    bool painted_ = false;
};
#endif

}  // namespace rt

namespace qt {

void nameTheProgram() {
    QCoreApplication::setApplicationName(QStringLiteral("Scrivelander"));
    QCoreApplication::setApplicationVersion(QStringLiteral(SCRIVELANDER_VERSION));
    QCoreApplication::setOrganizationName(QStringLiteral("Scrivelander"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("scrivelander.org"));
    // The desktop finds the program's entry, icon and file type under this name.
    QGuiApplication::setDesktopFileName(QStringLiteral(SCRIVELANDER_APP_ID));
}

}  // namespace qt

namespace rt {

User& currentUser() {
    return installedUser ? *installedUser : desktopUser();
}
void setUser(User* user) {
    installedUser = user;
}

Runtime::Runtime(int& argc, char** argv) {
    if (application()) return;
    ::qt::nameTheProgram();
    QApplication::setDesktopSettingsAware(true);
    application() = std::make_unique<QApplication>(argc, argv);
    qt::installProgramStyle();
    QApplication::setQuitOnLastWindowClosed(false);
    // The windows name the classic desktop faces; these are their metric twins here.
    for (const char* face : {"MS Sans Serif", "Arial", "Microsoft Sans Serif"})
        QFont::insertSubstitution(QString::fromLatin1(face), QStringLiteral("Liberation Sans"));
    qt::installFontSubstitutes();
    QApplication::setFont(qt::withFallbacks(QFont(QStringLiteral("MS Sans Serif"), 8)));
    QApplication::setWindowIcon(qt::icon("book.ico"));
    qt::installHelpKey();
    qt::installAccessibleWindows();
    // Dates are shown and read in the order of the desktop's region for the whole run.
    setDateOrder(regionDateOrder());
#ifdef SCRIVELANDER_START_PROBE
    if (std::getenv("SCRIVELANDER_START_PROBE"))
        application()->installEventFilter(new StartProbe(application().get()));
#endif
}

Runtime::~Runtime() {
    while (Window* w = currentWindow()) w->close();
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->parent()) delete w;
    }
    // Ended here, while the toolkit's own globals still exist: left to the end of the process,
    // the application's destructor crashes.
    application().reset();
}

}  // namespace rt
