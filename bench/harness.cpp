/*
 * Keeps one main window for the whole process and drives it by calling its routines directly. The
 * helpers that load a file, show a chapter or show a row all obtain the window through
 * mainWindow(), which builds it on first use, and then flush the pending events so that the
 * resulting work is done before they return. A file that does not open or a missing tab ends the
 * process with status 2.
 */
#include "bench/harness.h"

#include <sys/resource.h>

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QListView>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/startup.h"
#include "browse/globals.h"
#include "browse/main_window_impl.h"
#include "browse/queues.h"
#include "common/equates.h"
#include "data/ledgerquill.h"
#include "platform/runtime/error.h"
#include "platform/testing/scripted_user.h"

namespace bench {
namespace {

// Borrowed, not owned: setUser() must supply a live object before user() is called, as user()
// dereferences this unchecked.
rt::ScriptedUser* scripted = nullptr;
std::unique_ptr<MainWindow> window;

}  // namespace

rt::ScriptedUser& user() {
    return *scripted;
}
void setUser(rt::ScriptedUser* u) {
    scripted = u;
}

MainWindow& mainWindow() {
    if (window) return *window;
    initGlobals();
    initQueues();
    window = std::make_unique<MainWindow>();
    MainWindow& w = *window;
    w.bindAllView();
    w.WINDOW.setListSource(MainFeq::LDQ_CHAPTER, rt::column(CHAPTERQUEUE, &ChapterRow::CHAPTER));
    w.WINDOW.open();
    w.WINDOW.disable(MainFeq::BOOKUNDO);
    w.WINDOW.select(MainFeq::ALL);
    CURRENTTAB = static_cast<std::int16_t>(MainFeq::ALL);
    flushEvents();
    return w;
}

int repaintBookList() {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        for (QListView* list : top->findChildren<QListView*>()) {
            if (!list->isVisible() || list->accessibleName() != QLatin1String("Entries")) continue;
            list->viewport()->repaint();
            const int row = list->sizeHintForRow(0);
            // Only whole rows count: a viewport 400 pixels high with rows of 18 gives 22. An empty
            // list has no row height, which the test turns into 0 and so avoids the division.
            return row > 0 ? list->viewport()->height() / row : 0;
        }
    }
    return 0;
}

void closeMainWindow() {
    if (!window) return;
    // The file is closed while its window still exists; the window is then closed and destroyed,
    // and a later mainWindow() builds a new one.
    if (LEDGERQUILL.isOpen()) LEDGERQUILL.close();
    window->WINDOW.close();
    window.reset();
    flushEvents();
}

void loadIntoWindow(const std::string& path) {
    MainWindow& w = mainWindow();
    if (LEDGERQUILL.isOpen()) LEDGERQUILL.close();
    w.settleBeforeAnotherFile();
    LEDGERQUILLFILE = path;
    w.OPENLEDGERQUILL();
    // Success is judged by the file being open afterwards, which is why the previous one had to be
    // closed first.
    if (!LEDGERQUILL.isOpen()) {
        std::fprintf(stderr, "cannot load %s: %s\n", path.c_str(), rt::error().c_str());
        std::exit(2);
    }
    w.WINDOW.select(MainFeq::ALL);
    CURRENTTAB = static_cast<std::int16_t>(MainFeq::ALL);
    flushEvents();
}

void showChapter(const std::string& text) {
    MainWindow& w = mainWindow();
    for (int i = 1; i <= w.WINDOW.tabCount(MainFeq::SHEET); ++i) {
        const MainFeq tab = w.WINDOW.tabAt(MainFeq::SHEET, i);
        if (w.WINDOW.text(tab) != text) continue;
        w.WINDOW.select(tab);
        w.viewSwitch();
        flushEvents();
        return;
    }
    std::fprintf(stderr, "no tab %s\n", text.c_str());
    std::exit(2);
}

void showRow(int row) {
    MainWindow& w = mainWindow();
    w.WINDOW.select(MainFeq::BOOKLIST, row);
    w.DISPLAYSELECTION();
    flushEvents();
}

void flushEvents() {
    // Deferred deletes are sent explicitly because processEvents() does not deliver them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

double peakResidentMb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

}  // namespace bench
