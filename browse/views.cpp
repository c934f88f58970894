// The queues behind the list, the views the list shows, List by Title and the letter bar.

#include <cstdint>
#include <string>
#include <vector>

#include "browse/globals.h"
#include "browse/main_window.h"
#include "browse/main_window_impl.h"
#include "common/backups.h"
#include "common/equates.h"
#include "common/small_windows.h"
#include "data/ledgerquill.h"

namespace {

// A chapter view's row: the entry's row in ALLQUEUE without its chapter; a chapter row has no
// find key.
void copyFirstFields(const AllRow& from, TabRow& to) {
    to.POINTER = from.POINTER;
    to.SORTKEY.clear();
    to.NAMEKEY = from.NAMEKEY;
    to.TITLEKEY = from.TITLEKEY;
    to.KEYTYPE = from.KEYTYPE;
}

}  // namespace

// Adds the entry in the record buffer, at the file's current position, to ALLQUEUE.
void MainWindow::INSERTQUEUE() {
    fillAllRow();
    rt::Text<50> AllRow::*allColumn = LISTBYTITLE == 1 ? &AllRow::TITLEKEY : &AllRow::NAMEKEY;
    rt::Text<50> TabRow::*tabColumn = LISTBYTITLE == 1 ? &TabRow::TITLEKEY : &TabRow::NAMEKEY;
    // With both queues wholly in key order, the row goes into the chapter view where the view
    // made again would have it: after the chapter's rows whose key is at or before its own.
    const bool keep =
        chapterViewKept() && ALLQUEUE.inOrderOf(allColumn) && TABQUEUE.inOrderOf(tabColumn);
    ALLQUEUE.add(allColumn);
    if (!keep) return;
    if (ALL.CHAPTER == CURRENTTEXT) {
        const TabRow before = TAB;
        copyFirstFields(ALL, TAB);
        TABQUEUE.add(tabColumn);
        TAB = before;
    }
    noteChapterViewKept();
}

void MainWindow::fillAllRow() {
    ALL.CHAPTER = LDQ.CHAPTER;
    ALL.POINTER = LEDGERQUILL.position();
    ALL.NAMEKEY = LDQ.NAMEKEY;
    ALL.TITLEKEY = LDQ.TITLEKEY;
}

// Removes the rows of the record last read or written, then refreshes a chapter or find view.
void MainWindow::DELETEQUEUE() {
    deleteRowsOf(LEDGERQUILL.position(), true);
}

void MainWindow::deleteRowsOf(std::int32_t position, bool refreshView) {
    const bool keep = chapterViewKept();
    // An empty queue is read all the same; the failed read is reported.
    if (ALLQUEUE.records() == 0) {
        ALLQUEUE.get(1);
        CHECKERROR("Can't Get Book Element");
    }
    // The rows that carry the position are found through the queue's index by position, so a
    // save does not walk the whole list.
    ALLQUEUE.indexBy(&AllRow::POINTER);
    bool failed = false;
    for (std::size_t row = ALLQUEUE.positionOf(position); row != 0;
         row = ALLQUEUE.positionOf(position)) {
        ALLQUEUE.get(row);
        ALLQUEUE.remove();
        if (rt::errorCode() != 0) {
            CHECKERROR("Can't Delete Book Element");
            failed = true;
            break;
        }
    }
    if (keep && !failed) {
        // The chapter view loses the same rows, found the same way.
        removeTabRowsOf(position);
        noteChapterViewKept();
    }
    if (!refreshView || CURRENTTEXT == "ALL") return;
    if (findViewShown())
        refreshFindRows(position, false);
    else
        refreshTabQueue();
}

void MainWindow::removeTabRowsOf(std::int32_t position) {
    const TabRow before = TAB;
    TABQUEUE.indexBy(&TabRow::POINTER);
    for (std::size_t row = TABQUEUE.positionOf(position); row != 0;
         row = TABQUEUE.positionOf(position)) {
        TABQUEUE.get(row);
        TABQUEUE.remove();
    }
    TAB = before;
}

// Fills TABQUEUE with the rows of the chapter named by CURRENTTEXT, in ALLQUEUE's order. An empty
// view sends the window back to the ALL tab.
void MainWindow::BUILDTABQUEUE() {
    TABQUEUE.free();
    // The rows come in ALLQUEUE's order, which is that of the column the view shows.
    TABQUEUE.orderBy(LISTBYTITLE == 1 ? &TabRow::TITLEKEY : &TabRow::NAMEKEY);
    const std::size_t rows = ALLQUEUE.records();
    for (std::size_t i = 1; i <= rows; ++i) {
        const AllRow& row = ALLQUEUE.row(i);
        if (row.CHAPTER != CURRENTTEXT) continue;
        copyFirstFields(row, TAB);
        TABQUEUE.add();
    }
    noteChapterViewKept();
    if (TABQUEUE.records() == 0) {
        WINDOW.select(MainFeq::ALL);
        WINDOW.post(rt::Event::NewSelection, MainFeq::SHEET);
    }
}

void MainWindow::refreshTabQueue() {
    if (!chapterViewKept() || TABQUEUE.records() == 0) return BUILDTABQUEUE();
    // Kept up to date: the rows are those a rebuild would make. It would leave the last of them
    // in the buffer as the current row; so does this.
    TABQUEUE.get(TABQUEUE.records());
}

bool MainWindow::chapterViewKept() const {
    return chapterView.kept && chapterView.chapter == CURRENTTEXT &&
           chapterView.byTitle == LISTBYTITLE && chapterView.allChanges == ALLQUEUE.changes() &&
           chapterView.tabChanges == TABQUEUE.changes();
}

void MainWindow::noteChapterViewKept() {
    chapterView = {true, CURRENTTEXT, LISTBYTITLE, ALLQUEUE.changes(), TABQUEUE.changes()};
}

void MainWindow::bindAllView() {
    ACT.QUEUE = &ALLQUEUE;
    ACT.POINTER = &ALL.POINTER;
    ACT.SORTKEY = LISTBYTITLE == 1 ? &ALL.TITLEKEY : &ALL.NAMEKEY;
    ACT.NAMEKEY = &ALL.NAMEKEY;
    ACT.TITLEKEY = &ALL.TITLEKEY;
    ACT.KEYTYPE = &ALL.KEYTYPE;
    rt::Text<50> AllRow::*column = LISTBYTITLE == 1 ? &AllRow::TITLEKEY : &AllRow::NAMEKEY;
    ACT.FIND = [column](const rt::Text<50>& key) { return ALLQUEUE.find(column, key); };
    WINDOW.setListSource(MainFeq::BOOKLIST, rt::column(ALLQUEUE, column));
}

std::vector<std::int32_t> MainWindow::listedPositions(bool wholeClass) const {
    std::vector<std::int32_t> positions;
    if (wholeClass || CURRENTTEXT == "ALL") {
        positions.reserve(ALLQUEUE.records());
        for (std::size_t row = 1; row <= ALLQUEUE.records(); ++row)
            positions.push_back(ALLQUEUE.row(row).POINTER);
    } else {
        positions.reserve(TABQUEUE.records());
        for (std::size_t row = 1; row <= TABQUEUE.records(); ++row)
            positions.push_back(TABQUEUE.row(row).POINTER);
    }
    return positions;
}

void MainWindow::bindTabView(bool findView) {
    rt::Text<50> TabRow::*column = findView           ? &TabRow::SORTKEY
                                   : LISTBYTITLE == 1 ? &TabRow::TITLEKEY
                                                      : &TabRow::NAMEKEY;
    ACT.QUEUE = &TABQUEUE;
    ACT.POINTER = &TAB.POINTER;
    ACT.SORTKEY = &(TAB.*column);
    ACT.NAMEKEY = &TAB.NAMEKEY;
    ACT.TITLEKEY = &TAB.TITLEKEY;
    ACT.KEYTYPE = &TAB.KEYTYPE;
    ACT.FIND = [column](const rt::Text<50>& key) { return TABQUEUE.find(column, key); };
    WINDOW.setListSource(MainFeq::BOOKLIST, rt::column(TABQUEUE, column));
}

// The tab now selected becomes CURRENTTAB; its text is returned.
std::string MainWindow::takeSelectedTab() {
    CURRENTTAB =
        static_cast<std::int16_t>(WINDOW.tabAt(MainFeq::SHEET, WINDOW.choice(MainFeq::SHEET)));
    return WINDOW.text(MainFeq(CURRENTTAB));
}

// Shows the view of a tab: ALLQUEUE for "ALL", else the chapter's rows in TABQUEUE.
void MainWindow::setUpView(const std::string& tabText) {
    if (tabText == "ALL") {
        CURRENTTEXT = "ALL";
        bindAllView();
        return;
    }
    CURRENTTEXT = tabText;
    bindTabView(false);
    BUILDTABQUEUE();
}

// Leaving the displayed entry for another tab keeps its typed changes as a move to another row
// does; when the teacher stays (or the file refused the save) the tab shown before is selected
// again. A save may relabel the chapter tabs or select another one, so the picked tab is found
// again by its text.
void MainWindow::tabPicked() {
    const std::string picked =
        WINDOW.text(WINDOW.tabAt(MainFeq::SHEET, WINDOW.choice(MainFeq::SHEET)));
    if (CURRENTTEXT != picked) {
        if (!settleTypedChanges("Change Tab", Afterwards::ListKept)) {
            WINDOW.select(MainFeq(CURRENTTAB));
            return;
        }
        for (int i = 1; i <= WINDOW.tabCount(MainFeq::SHEET); ++i) {
            const MainFeq tab = WINDOW.tabAt(MainFeq::SHEET, i);
            if (tab != MainFeq(PENDINGFIND) && WINDOW.text(tab) == picked) {
                WINDOW.select(tab);
                break;
            }
        }
    }
    removeFindTab();
    viewSwitch();
}

// The user picked a tab (the find tab has been dealt with already).
void MainWindow::viewSwitch() {
    const std::string tabText = takeSelectedTab();
    if (CURRENTTEXT == tabText) return;
    DELETEPENDINGADD();
    setUpView(tabText);
    if (tabText != "ALL" && TABQUEUE.records() == 0) {
        DELETECHAPTER();
        WINDOW.select(MainFeq::ALL);
        return;
    }
    WINDOW.select(MainFeq::BOOKLIST, 1);
    DISPLAYSELECTION();
    enableNewAndCopy();
    WINDOW.display(MainFeq::BOOKLIST);
}

// The check box has stored the new order; the list is read again from the file in it. Unsaved
// changes of the displayed entry are dropped.
void MainWindow::listByTitleReload() {
    if (!settleTypedChanges("List by Title")) {
        // The order stays as it was, and so does the tick.
        LISTBYTITLE = LISTBYTITLE == 1 ? 0 : 1;
        WINDOW.display(MainFeq::LISTBYTITLE);
        return;
    }
    DELETEPENDINGADD();
    ALLQUEUE.free();
    loadLoop(false);
    setUpView(takeSelectedTab());
    WINDOW.select(MainFeq::BOOKLIST, 1);
    showFirstRowQuietly();
    enableNewAndCopy();
    WINDOW.display(MainFeq::BOOKLIST);
    tellBackupFailure();
}

// Jumps to the first row whose key starts with the chosen letter or a later one, else the last.
// Typed changes of the displayed entry are settled first; when the teacher stays, the letter bar
// shows the entry's letter again.
void MainWindow::letterJump() {
    const auto chosen = LETTER;
    if (!settleTypedChanges("Jump to Letter", Afterwards::ListKept)) {
        setLetterFrom(CURRENTSORTKEY);
        WINDOW.display(MainFeq::LETTER);
        return;
    }
    // A pending entry the teacher has left untouched goes, as on a move to another row.
    DELETEPENDINGADD();
    LETTER = chosen;
    const std::size_t rows = ACT.QUEUE->records();
    std::size_t row = 1;
    for (; row <= rows; ++row) {
        ACT.QUEUE->get(row);
        const int code = letterOf(ACT.SORTKEY->room());
        if (code >= LETTER) break;
    }
    if (row > rows) row = rows;
    WINDOW.select(MainFeq::BOOKLIST, static_cast<int>(row));
    DISPLAYSELECTION();
}
