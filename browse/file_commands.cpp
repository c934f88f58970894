// Opening and loading the data file, and the File menu's commands.

#include <cstring>
#include <string>

#include "browse/command_line_file.h"
#include "browse/globals.h"
#include "browse/main_window_impl.h"
#include "common/equates.h"
#include "common/settings.h"
#include "common/small_windows.h"
#include "data/ledgerquill.h"
#include "platform/runtime/charset.h"
#include "platform/runtime/dialogs.h"
#include "platform/runtime/ini.h"

namespace {

constexpr const char* kFilter = "Scrivelander|*.svl|ALL|*.*";

}  // namespace

// Opens the file named by LEDGERQUILLFILE and loads the window from it, purging every record that
// is not a live named entry. A file that cannot be opened brings the Open File dialog.
void MainWindow::OPENLEDGERQUILL() {
    WINDOW.setCaption(std::string(TITLESTRING.view()) + " (" + LEDGERQUILLFILE.str() + ")");
    CURRENTTEXT = "ALL";
    LISTBYTITLE = 0;
    WINDOW.display(FEQ::LISTBYTITLE);
    bindAllView();
    // Results of a find belong to the load they were found in.
    if (PENDINGFIND != 0) removeFindTab();
    // The chapter tabs are made anew from the file; the ones there are reused for it.
    const std::size_t chapterTabs = CHAPTERQUEUE.records();
    CHAPTERQUEUE.free();
    WINDOW.select(FEQ::ALL);
    CURRENTTAB = static_cast<std::int16_t>(FEQ::ALL);
    if (!openDataFile()) {
        destroyChapterTabs(chapterTabs);
        WINDOW.post(rt::Event::Accepted, FEQ::FILEOPEN);
        return;
    }
    writeSetting(SETTING::CURRENTFILE, LEDGERQUILLFILE.str());
    rememberRecentFile();
    ALLQUEUE.free();
    TABQUEUE.free();
    // Positions and the displayed record of an earlier load mean nothing in this one.
    CURRENTPOINTER = 0;
    CURRENTRECORD.clear();
    loadLoop(true);
    createChapterTabs(chapterTabs);
    WINDOW.select(FEQ::BOOKLIST, 1);
    DISPLAYSELECTION();
    WINDOW.display(FEQ::BOOKLIST);
}

// Opens LEDGERQUILLFILE for the window. A file that was named but cannot be opened is explained
// in plain words before the Open File dialog asks for another; keys that must be rebuilt are
// rebuilt when the teacher agrees, so a file is never out of reach.
bool MainWindow::openDataFile() {
    LEDGERQUILL.open(0x22);
    const int code = rt::errorCode();
    if (code == 0 || code == rt::FileAlreadyOpen) return true;
    if (LEDGERQUILLFILE.blank()) return false;
    const std::string name = LEDGERQUILLFILE.str();
    if (code == rt::KeyFileMustBeRebuilt) {
        if (rt::message("The keys of " + name + " must be rebuilt before it can be opened.|" +
                            "Rebuild them now? The entries themselves are not changed.",
                        "Open File", rt::Icon::Question, rt::Button::Yes + rt::Button::No,
                        rt::Button::Yes) != rt::Button::Yes)
            return false;
        LEDGERQUILL.build();
        if (rt::errorCode() == 0) return true;
    }
    std::string why;
    switch (rt::errorCode()) {
        case rt::FileNotFound:
        case rt::PathNotFound:
            why = "There is no such file.";
            break;
        case rt::FileLocked:
            why = "Another program, or another copy of Scrivelander, is using it.";
            break;
        case rt::AccessDenied:
            why = "You are not allowed to change it.";
            break;
        case rt::InvalidRecordDeclaration:
            why = "It is not a Scrivelander class file.";
            break;
        case rt::InvalidDataFile:
            why = "The file is damaged.";
            break;
        case rt::FileSystemError:
            why = rt::fileError() + ".";
            break;
        default:
            why = rt::error() + ".";
            break;
    }
    explainCannotOpen(name, why);
    return false;
}

// Reads the file in physical order after its header record, inside one transaction: flagged and
// nameless records are removed for good, live entries listed (and their chapters registered).
void MainWindow::loadLoop(bool withChapters) {
    LEDGERQUILL.begin();
    const bool inTransaction = rt::errorCode() == 0;
    const std::int64_t records = LEDGERQUILL.records();
    if (records > 0) ALLQUEUE.reserve(static_cast<std::size_t>(records));
    LEDGERQUILL.set();
    LEDGERQUILL.next();  // the header record
    for (;;) {
        LEDGERQUILL.next();
        if (rt::errorCode() != 0) break;
        if (LDQ.DELETED == 1 || (LDQ.LASTNAME.blank() && LDQ.FIRSTNAME.blank())) {
            LEDGERQUILL.remove();
            continue;
        }
        if (withChapters) registerChapter();
        // INSERTQUEUE for each entry, done in bulk: rows appended in file order and sorted once
        // stand exactly as inserting each in key order leaves them.
        fillAllRow();
        ALLQUEUE.add();
    }
    if (LISTBYTITLE == 1)
        ALLQUEUE.sort(&AllRow::TITLEKEY);
    else
        ALLQUEUE.sort(&AllRow::NAMEKEY);
    if (inTransaction) LEDGERQUILL.commit();
}

// A pending entry belongs to the file it was made in, and so do the undo steps: both go before
// another file is opened, created or copied.
void MainWindow::settleBeforeAnotherFile() {
    DELETEPENDINGADD();
    UNDOQUEUE.free();
    disableBoth(FEQ::UNDO, FEQ::BOOKUNDO);
}

void MainWindow::fileNew() {
    if (!rt::fileDialog("Create a New File", LEDGERQUILLFILE, kFilter, rt::FileMode::Save)) return;
    settleBeforeAnotherFile();
    LEDGERQUILL.close();
    LEDGERQUILL.create();
    if (rt::errorCode() != 0) CHECKERROR("Can't Create File");
    LEDGERQUILL.open(0x22);
    if (rt::errorCode() != 0) CHECKERROR("Can't Open New File");
    LDQ.clear();
    stamp(true);
    LEDGERQUILL.add();
    if (rt::errorCode() != 0) CHECKERROR("Can't Add First Record");
    LEDGERQUILL.close();
    enableNewAndCopy();
    OPENLEDGERQUILL();
}

void MainWindow::fileOpen() {
    if (!rt::fileDialog("Open a Different File", LEDGERQUILLFILE, kFilter, rt::FileMode::Open))
        return;
    openChosenFile();
}

void MainWindow::openChosenFile() {
    settleBeforeAnotherFile();
    LEDGERQUILL.close();
    enableNewAndCopy();
    OPENLEDGERQUILL();
}

void MainWindow::fileSaveAs() {
    if (!rt::fileDialog("Save File As ...", CHANGEFILE, kFilter, rt::FileMode::Save)) return;
    settleBeforeAnotherFile();
    LEDGERQUILL.close();
    if (rt::errorCode() != 0) CHECKERROR("Can't Close Scrivelander");
    LEDGERQUILL.copy(rt::toUtf8(CHANGEFILE.str()));
    if (rt::errorCode() != 0) CHECKERROR("Can't Copy Scrivelander");
    LEDGERQUILLFILE = CHANGEFILE;
    enableNewAndCopy();
    OPENLEDGERQUILL();
}
