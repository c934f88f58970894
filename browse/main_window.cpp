#include "browse/main_window.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "browse/command_line_file.h"
#include "browse/globals.h"
#include "browse/main_window_impl.h"
#include "common/equates.h"
#include "common/settings.h"
#include "common/small_windows.h"
#include "common/splash.h"
#include "common/window_placement.h"
#include "data/ledgerquill.h"
#include "platform/runtime/dialogs.h"
#include "platform/runtime/ini.h"
#include "reports/reports.h"

namespace {

// Where the main window's placement is kept in the placement file.
constexpr const char* kPlacementSection = "DisplayLedgerquill";

}  // namespace

MainWindow::MainWindow() : WINDOW(mainWindowDeclaration()) {}

void MainWindow::run() {
    startUp();
    while (WINDOW.accept()) handleEvent();
    shutDown();
}

void MainWindow::startUp() {
    bindAllView();
    WINDOW.setListSource(MainFeq::LDQ_CHAPTER, rt::column(CHAPTERQUEUE, &ChapterRow::CHAPTER));
    rt::setHelpFile("rOzev.hlp");
    WINDOW.open();
    // Never smaller than declared; larger, the list and the report take the room. The window
    // opens where and as large as it was left.
    WINDOW.setMinimumSize(WINDOW.width(), WINDOW.height());
    INIRESTOREWINDOW(kPlacementSection, SETTING::PLACEMENTFILE);
    fitToWindow();
    WINDOW.setIcon("rozev.bmp");
    showRecentFiles();
    WINDOW.disable(MainFeq::BOOKUNDO);
    WINDOW.select(MainFeq::ALL);
    CURRENTTAB = static_cast<std::int16_t>(MainFeq::ALL);
    // The window is on the screen before the file is read, however long that takes.
    WINDOW.present();
    takeStartFile();
    OPENLEDGERQUILL();
    // The class the teacher came for is painted before the splash is made over it, rather than
    // once the splash's own loop first runs.
    WINDOW.present();
    BOOKSPLASH();
}

void MainWindow::handleEvent() {
    const MainFeq field = WINDOW.field();
    switch (WINDOW.event()) {
        case rt::Event::Accepted:
            return accepted(field);
        case rt::Event::Selected:
            return selected(field);
        case rt::Event::AlertKey:
            return alertKey(field);
        case rt::Event::CloseWindow:
            // Exit and the close box: typed changes are kept first, or the window stays. A file
            // that refuses the save (a full disk, a class file moved away) must not hold the
            // teacher in the program for ever: once told why, the teacher may leave without
            // them. The window's place is kept while it is still open.
            if (!settleTypedChanges("Exit") &&
                (!settleRefused ||
                 rt::message("The changes to this entry could not be saved.|Exit anyway, and "
                             "lose them?",
                             "Exit", rt::Icon::Question, rt::Button::Yes + rt::Button::No,
                             rt::Button::No) != rt::Button::Yes))
                return WINDOW.cycle();
            return INISAVEWINDOW(kPlacementSection, SETTING::PLACEMENTFILE);
        case rt::Event::Drop:
            return openDroppedFile();
        case rt::Event::Sized:
            return fitToWindow();
        case rt::Event::NewSelection:
            if (field == MainFeq::SHEET) {
                tabPicked();
            } else if (field == MainFeq::BOOKLIST) {
                rt::beep(rt::Beep::Question);
                moveToRow();
            }
            return;
        default:
            return;
    }
}

void MainWindow::accepted(MainFeq field) {
    if (refusedWhileReadOnly(field)) return;
    switch (field) {
        case MainFeq::BOOKTEACHER:
            rt::beep(rt::Beep::Asterisk);
            TEACHERWIN();
            SAVERECORD();
            return;
        case MainFeq::LISTBYTITLE:
            return listByTitleReload();
        case MainFeq::LETTER:
            return letterJump();
        case MainFeq::FILENEW:
            return fileNew();
        case MainFeq::FILEOPEN:
            return fileOpen();
        case MainFeq::FILESAVEAS:
            return fileSaveAs();
        case MainFeq::FILEEXPORT:
            return exportToSpreadsheet();
        case MainFeq::FILEIMPORT:
            return importFromSpreadsheet();
        case MainFeq::FILERESTORE:
            return fileRestore();
        case MainFeq::FILEEXIT:
            return WINDOW.post(rt::Event::CloseWindow);
        case MainFeq::BOOKNEW:
            // The new entry takes the place of the displayed one, whose typed changes are kept
            // first. Copy needs no such step: it carries them into the copy.
            if (!settleTypedChanges("Add New Book", Afterwards::ListKept)) return;
            return newEntry(false);
        case MainFeq::BOOKDUPLICATE:
            return newEntry(true);
        case MainFeq::BOOKDELETE:
            return deleteEntry();
        case MainFeq::BOOKSAVE:
            return saveEntry();
        case MainFeq::BOOKUNDO:
            return undo();
        case MainFeq::BOOKREDO:
            return redo();
        case MainFeq::BOOKFIND:
            return find();
        case MainFeq::HELPABOUT:
            return ABOUTLEDGERQUILL();
        case MainFeq::PRINTAGAIN:
            return printAgain();
        default:
            if (field >= MainFeq::RECENTFILE1 && field <= MainFeq::RECENTFILE5)
                return openRecentFile(field - MainFeq::RECENTFILE1 + 1);
            if (field >= MainFeq::FIRSTREPORT &&
                field - MainFeq::FIRSTREPORT < static_cast<int>(reportRows().size()))
                return runReport(static_cast<std::size_t>(field - MainFeq::FIRSTREPORT));
            return;
    }
}

// Entering an entry field marks the entry as changed and offers Save; on the find tab only the
// chapter does, since the other fields show matches there (the marking itself enters them), and
// typed changes are asked about when the entry is left. A new entry shows no matches: it is
// edited as on any tab.
void MainWindow::selected(MainFeq field) {
    switch (field) {
        case MainFeq::LDQ_LASTNAME:
        case MainFeq::LDQ_FIRSTNAME:
        case MainFeq::LDQ_AUTHOR:
        case MainFeq::LDQ_DATE:
        case MainFeq::LDQ_TITLE:
        case MainFeq::LDQ_REPORT:
            if (PENDINGFIND != 0 && PENDINGADD == 0) return WINDOW.disable(MainFeq::BOOKSAVE);
            break;
        case MainFeq::LDQ_CHAPTER:
            break;
        default:
            return;
    }
    enableCommand(MainFeq::BOOKSAVE);
    RECORDCHANGED = 1;
}

void MainWindow::alertKey(MainFeq field) {
    if (field != MainFeq::BOOKLIST) return;
    switch (WINDOW.keyCode()) {
        case rt::Key::Insert:
            return WINDOW.post(rt::Event::Accepted, MainFeq::BOOKNEW);
        case rt::Key::Delete:
            return WINDOW.post(rt::Event::Accepted, MainFeq::BOOKDELETE);
        case rt::Key::Enter:
        case rt::Key::MouseLeft2:
            return WINDOW.select(MainFeq::LDQ_REPORT);
        default:
            return;
    }
}

// Changes of the displayed entry that were not saved are lost; a pending new entry stays in the
// file flagged, and the next load removes it.
void MainWindow::shutDown() {
    closeClass();
    WINDOW.close();
}

void MainWindow::enableNewAndCopy() {
    enableCommand(MainFeq::BOOKNEW);
    enableCommand(MainFeq::BOOKDUPLICATE);
}

void DISPLAYLEDGERQUILL() {
    MainWindow procedure;
    procedure.run();
}

// A report reads the file through the record buffer and closes it: the displayed entry is kept
// first as a move to another row keeps it (a refused save stops the report), and the window
// loads the file again afterwards. With no file open there is nothing to print, and no file is
// made.
void MainWindow::runReport(std::size_t row) {
    const char* caption = reportRows()[row].name;
    if (!LEDGERQUILL.isOpen()) {
        rt::message(
            "No class file is open, so there is nothing to print.|Open a class file, or "
            "create one, first.",
            caption, rt::Icon::Exclamation, rt::Button::Ok, rt::Button::Ok);
        return;
    }
    if (!settleTypedChanges(caption)) return;
    DELETEPENDINGADD();
    lastReport = row;
    // A listing of the list shown is handed the list's rows as they stand once the typed changes
    // are kept and a new entry left untouched is gone.
    std::vector<std::int32_t> listed;
    if (reportRows()[row].source == ReportSource::ListShown) listed = listedPositions(false);
    printReport(row, listed);
    OPENLEDGERQUILL();
}

// Before any report has been printed there is no telling which one the teacher wants, so none is
// guessed: the message says where they are, naming each ("Print by Student, by Author, ... or by
// Grade").
void MainWindow::printAgain() {
    if (!lastReport) {
        constexpr std::string_view print = "Print ";
        const std::span<const ReportRow> rows = reportRows();
        std::string names;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            std::string_view name = rows[i].name;
            if (i > 0 && name.starts_with(print)) name.remove_prefix(print.size());
            if (i > 0) names += i + 1 == rows.size() ? " or " : ", ";
            names += name;
        }
        rt::message(
            "No report has been printed yet.|Choose the report to print from the Reports "
            "menu: " +
                names + ". Ctrl+P then prints the same report again.",
            "Print", rt::Icon::Information, rt::Button::Ok, rt::Button::Ok);
        return;
    }
    runReport(*lastReport);
}
