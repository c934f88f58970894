// Which entry the fields show, finding it again after the queues changed, and moving to another
// row of the list.

#include <cstring>

#include "browse/globals.h"
#include "browse/main_window_impl.h"
#include "common/equates.h"
#include "common/small_windows.h"
#include "data/ledgerquill.h"

void MainWindow::setLetterFrom(const rt::Text<50>& key) {
    LETTER = letterOf(key.room());
}

void MainWindow::rememberDisplayedRecord() {
    std::memcpy(CURRENTRECORD.data(), static_cast<const void*>(&LDQ), sizeof LDQ);
}

void MainWindow::setFieldsUsable(bool usable) {
    for (const MainFeq feq :
         {MainFeq::LDQ_LASTNAME, MainFeq::LDQ_FIRSTNAME, MainFeq::LDQ_AUTHOR, MainFeq::LDQ_DATE,
          MainFeq::LDQ_CHAPTER, MainFeq::LDQ_TITLE, MainFeq::LDQ_REPORT, MainFeq::BOOKTEACHER}) {
        if (usable)
            enableCommand(feq);
        else
            WINDOW.disable(feq);
    }
}

// With no entry listed there is nothing to type into: what was typed there could not be kept.
void MainWindow::showNothing() {
    LDQ.clear();
    CURRENTPOINTER = 0;
    rememberDisplayedRecord();
    CURRENTSORTKEY.clear();
    RECORDCHANGED = 0;
    WINDOW.display();
    setFieldsUsable(false);
    WINDOW.disable(MainFeq::BOOKSAVE);
}

// Shows the entry of the list's selected row.
void MainWindow::DISPLAYSELECTION() {
    if (ALLQUEUE.records() == 0) return showNothing();
    setFieldsUsable(true);
    ACT.QUEUE->get(static_cast<std::size_t>(WINDOW.choice(MainFeq::BOOKLIST)));
    CURRENTPOINTER = *ACT.POINTER;
    setLetterFrom(*ACT.SORTKEY);
    if (ACT.QUEUE->records() == 0 && CURRENTTEXT != "ALL") {
        DELETECHAPTER();
        WINDOW.select(MainFeq::ALL);
    }
    LEDGERQUILL.get(CURRENTPOINTER);
    if (rt::errorCode() != 0) CHECKERROR("Can't Select Ledgerquill", LEDGERQUILLFILE.str());
    WINDOW.display();
    rememberDisplayedRecord();
    // Find rows carry their key in the column they show; the others in the one of the order.
    CURRENTSORTKEY = findViewShown()    ? *ACT.SORTKEY
                     : LISTBYTITLE == 1 ? *ACT.TITLEKEY
                                        : *ACT.NAMEKEY;
    CURRENTKEYTYPE = *ACT.KEYTYPE;
    RECORDCHANGED = 0;
    WINDOW.disable(MainFeq::BOOKSAVE);
    if (PENDINGFIND != 0) markFindText();
}

// Selects the row whose key is CURRENTSORTKEY (or NEWSORTKEY while a move to a row is handled).
void MainWindow::SELECTCURRENTENTRY() {
    if (!NEWSORTKEY.blank()) CURRENTSORTKEY = NEWSORTKEY;
    const std::size_t row = ACT.FIND(CURRENTSORTKEY);
    if (row == 0) return;
    ACT.QUEUE->get(row);
    WINDOW.select(MainFeq::BOOKLIST, static_cast<int>(row));
}

// The list's first row after List by Title: shown like DISPLAYSELECTION shows it, but a failed
// read is not reported, Save is left as it is and nothing is marked.
void MainWindow::showFirstRowQuietly() {
    ACT.QUEUE->get(static_cast<std::size_t>(WINDOW.choice(MainFeq::BOOKLIST)));
    CURRENTPOINTER = *ACT.POINTER;
    setLetterFrom(*ACT.SORTKEY);
    LEDGERQUILL.get(CURRENTPOINTER);
    WINDOW.display();
    rememberDisplayedRecord();
    CURRENTSORTKEY = LISTBYTITLE == 1 ? *ACT.TITLEKEY : *ACT.NAMEKEY;
    CURRENTKEYTYPE = *ACT.KEYTYPE;
    RECORDCHANGED = 0;
}

// The user chose another row: typed changes of the displayed entry are settled first (a changed
// entry is saved), then the chosen one is shown. When the teacher stays, or the file refused the
// save, the list selects the displayed entry again.
void MainWindow::moveToRow() {
    ACT.QUEUE->get(static_cast<std::size_t>(WINDOW.choice(MainFeq::BOOKLIST)));
    NEWSORTKEY = *ACT.SORTKEY;
    if (!settleTypedChanges("Choose Book", Afterwards::ListKept)) {
        NEWSORTKEY.clear();
        if (PENDINGADD != 0)  // the pending entry's row is the last one
            WINDOW.select(MainFeq::BOOKLIST, static_cast<int>(ACT.QUEUE->records()));
        else
            SELECTCURRENTENTRY();
        return;
    }
    // Still pending: nothing that could be kept was typed into it.
    DELETEPENDINGADD();
    DISPLAYSELECTION();
    NEWSORTKEY.clear();
}
