#include "browse/main_window.h"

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
    WINDOW.setListSource(FEQ::LDQ_CHAPTER, rt::column(CHAPTERQUEUE, &ChapterRow::CHAPTER));
    rt::setHelpFile("rOzev.hlp");
    WINDOW.open();
    // Never smaller than declared; larger, the list and the report take the room. The window
    // opens where and as large as it was left.
    WINDOW.setMinimumSize(WINDOW.width(), WINDOW.height());
    INIRESTOREWINDOW(kPlacementSection, SETTING::PLACEMENTFILE);
    fitToWindow();
    WINDOW.setIcon("rozev.bmp");
    showRecentFiles();
    disableBoth(FEQ::UNDO, FEQ::BOOKUNDO);
    WINDOW.select(FEQ::ALL);
    CURRENTTAB = static_cast<std::int16_t>(FEQ::ALL);
    // The window is on the screen before the file is read, however long that takes.
    WINDOW.present();
    takeStartFile();
    OPENLEDGERQUILL();
    BOOKSPLASH();
}

void MainWindow::handleEvent() {
    const int field = WINDOW.field();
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
            if (field == FEQ::SHEET) {
                tabPicked();
            } else if (field == FEQ::BOOKLIST) {
                rt::beep(rt::Beep::Question);
                moveToRow();
            }
            return;
        default:
            return;
    }
}

void MainWindow::accepted(int field) {
    if (refusedWhileReadOnly(field)) return;
    switch (field) {
        case FEQ::TEACHER:
        case FEQ::BOOKTEACHER:
            rt::beep(rt::Beep::Asterisk);
            TEACHERWIN();
            SAVERECORD();
            return;
        case FEQ::LISTBYTITLE:
            return listByTitleReload();
        case FEQ::LETTER:
            return letterJump();
        case FEQ::FILENEW:
            return fileNew();
        case FEQ::FILEOPEN:
            return fileOpen();
        case FEQ::FILESAVEAS:
            return fileSaveAs();
        case FEQ::FILEEXPORT:
            return exportToSpreadsheet();
        case FEQ::FILEIMPORT:
            return importFromSpreadsheet();
        case FEQ::FILEEXIT:
            return WINDOW.post(rt::Event::CloseWindow);
        case FEQ::BOOKNEW:
        case FEQ::NEW:
            // The new entry takes the place of the displayed one, whose typed changes are kept
            // first. Copy needs no such step: it carries them into the copy.
            if (!settleTypedChanges("Add New Book", Afterwards::ListKept)) return;
            return newEntry(false);
        case FEQ::BOOKDUPLICATE:
        case FEQ::DUPLICATE:
            return newEntry(true);
        case FEQ::BOOKDELETE:
        case FEQ::DELETE:
            return deleteEntry();
        case FEQ::BOOKSAVE:
        case FEQ::SAVE:
            return saveEntry();
        case FEQ::BOOKUNDO:
        case FEQ::UNDO:
            return undo();
        case FEQ::BOOKREDO:
            return redo();
        case FEQ::BOOKFIND:
        case FEQ::FIND:
            return find();
        case FEQ::HELPABOUT:
            return ABOUTLEDGERQUILL();
        case FEQ::STUDENTREPORT:
            return runReport(STUDENTREPORT, "Print by Student");
        case FEQ::AUTHORREPORT:
            return runReport(AUTHORREPORT, "Print by Author");
        case FEQ::TITLEREPORT:
            return runReport(TITLEREPORT, "Print by Title");
        case FEQ::DATEREPORT:
            return runReport(DATEREPORT, "Print by Date");
        case FEQ::CHAPTERREPORT:
            return runReport(CHAPTERREPORT, "Print by Chapter");
        case FEQ::GRADEREPORT:
            return runReport(GRADEREPORT, "Print by Grade");
        case FEQ::PRINTAGAIN:
            return printAgain();
        default:
            if (field >= FEQ::RECENTFILE1 && field <= FEQ::RECENTFILE5)
                return openRecentFile(field - FEQ::RECENTFILE1 + 1);
            return;
    }
}

// Entering an entry field marks the entry as changed and offers Save; on the find tab only the
// chapter does, since the other fields show matches there (the marking itself enters them), and
// typed changes are asked about when the entry is left. A new entry shows no matches: it is
// edited as on any tab.
void MainWindow::selected(int field) {
    switch (field) {
        case FEQ::LDQ_LASTNAME:
        case FEQ::LDQ_FIRSTNAME:
        case FEQ::LDQ_AUTHOR:
        case FEQ::LDQ_DATE:
        case FEQ::LDQ_TITLE:
        case FEQ::LDQ_REPORT:
            if (PENDINGFIND != 0 && PENDINGADD == 0) return disableBoth(FEQ::SAVE, FEQ::BOOKSAVE);
            break;
        case FEQ::LDQ_CHAPTER:
            break;
        default:
            return;
    }
    enableBoth(FEQ::SAVE, FEQ::BOOKSAVE);
    RECORDCHANGED = 1;
}

void MainWindow::alertKey(int field) {
    if (field != FEQ::BOOKLIST) return;
    switch (WINDOW.keyCode()) {
        case rt::Key::Insert:
            return WINDOW.post(rt::Event::Accepted, FEQ::BOOKNEW);
        case rt::Key::Delete:
            return WINDOW.post(rt::Event::Accepted, FEQ::BOOKDELETE);
        case rt::Key::Enter:
        case rt::Key::MouseLeft2:
            return WINDOW.select(FEQ::LDQ_REPORT);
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

void MainWindow::enableBoth(int button, int item) {
    enableCommand(button);
    enableCommand(item);
}

void MainWindow::disableBoth(int button, int item) {
    WINDOW.disable(button);
    WINDOW.disable(item);
}

void MainWindow::enableNewAndCopy() {
    enableBoth(FEQ::NEW, FEQ::BOOKNEW);
    enableBoth(FEQ::DUPLICATE, FEQ::BOOKDUPLICATE);
}

void DISPLAYLEDGERQUILL() {
    MainWindow procedure;
    procedure.run();
}

// A report reads the file through the record buffer and closes it: the displayed entry is kept
// first as a move to another row keeps it (a refused save stops the report), and the window
// loads the file again afterwards. With no file open there is nothing to print, and no file is
// made.
void MainWindow::runReport(void (*report)(), const char* caption) {
    if (!LEDGERQUILL.isOpen()) {
        rt::message(
            "No class file is open, so there is nothing to print.|Open a class file, or "
            "create one, first.",
            caption, rt::Icon::Exclamation, rt::Button::Ok, rt::Button::Ok);
        return;
    }
    if (!settleTypedChanges(caption)) return;
    DELETEPENDINGADD();
    lastReport = report;
    lastReportCaption = caption;
    report();
    OPENLEDGERQUILL();
}

// Before any report has been printed there is no telling which of the six the teacher wants, so
// none is guessed: the message says where they are.
void MainWindow::printAgain() {
    if (lastReport == nullptr) {
        rt::message(
            "No report has been printed yet.|Choose the report to print from the Reports menu: "
            "Print by Student, by Author, by Title, by Date, by Chapter or by Grade. Ctrl+P then "
            "prints the same report again.",
            "Print", rt::Icon::Information, rt::Button::Ok, rt::Button::Ok);
        return;
    }
    runReport(lastReport, lastReportCaption);
}
