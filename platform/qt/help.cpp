// The help window: the program's own help document with its contents and a search.

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "platform/qt/internal/convert.h"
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
        auto* next = new QPushButton(QStringLiteral("Find &Next"), this);
        bar->addWidget(contents);
        bar->addSpacing(12);
        bar->addWidget(label);
        bar->addWidget(search_, 1);
        bar->addWidget(next);
        layout->addLayout(bar);
        browser_ = new QTextBrowser(this);
        browser_->setSource(QUrl(QStringLiteral("qrc") + QString::fromLatin1(res::helpDocument)));
        layout->addWidget(browser_, 1);
        status_ = new QLabel(this);
        layout->addWidget(status_);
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

HelpWindow* showHelp() {
    auto& w = helpWindow();
    if (!w) w = new HelpWindow;
    w->show();
    w->raise();
    w->activateWindow();
    return w;
}

}  // namespace

void helpContents() {
    showHelp()->showContents();
}
void helpSearch() {
    showHelp()->startSearch();
}

}  // namespace rt
