// Which entry the fields show, finding it again after the queues changed, and moving to another
// row of the list.

#include <cstring>

#include "browse/globals.h"
#include "browse/main_window_impl.h"
#include "common/equates.h"
#include "common/small_windows.h"
#include "data/ledgerquill.h"

void MainWindow::setLetterFrom(const rt::Text<50>& key) {
    LETTER = static_cast<unsigned char>(rt::upper(key[0])) - 64;
}

void MainWindow::rememberDisplayedRecord() {
    std::memcpy(CURRENTRECORD.data(), static_cast<const void*>(&LDQ), sizeof LDQ);
}

void MainWindow::setFieldsUsable(bool usable) {
    for (int feq : {FEQ::LDQ_LASTNAME, FEQ::LDQ_FIRSTNAME, FEQ::LDQ_AUTHOR, FEQ::LDQ_DATE,
                    FEQ::LDQ_CHAPTER, FEQ::LDQ_TITLE, FEQ::LDQ_REPORT, FEQ::TEACHER}) {
        if (usable)
            WINDOW.enable(feq);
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
    disableBoth(FEQ::SAVE, FEQ::BOOKSAVE);
}

// Shows the entry of the list's selected row.
void MainWindow::DISPLAYSELECTION() {
    if (ALLQUEUE.records() == 0) return showNothing();
    setFieldsUsable(true);
    ACT.QUEUE->get(static_cast<std::size_t>(WINDOW.choice(FEQ::BOOKLIST)));
    CURRENTPOINTER = *ACT.POINTER;
    setLetterFrom(*ACT.SORTKEY);
    if (ACT.QUEUE->records() == 0 && CURRENTTEXT != "ALL") {
        DELETECHAPTER();
        WINDOW.select(FEQ::ALL);
    }
    LEDGERQUILL.get(CURRENTPOINTER);
    if (rt::errorCode() != 0) CHECKERROR("Can't Select Ledgerquill", LEDGERQUILLFILE.str());
    WINDOW.display();
    rememberDisplayedRecord();
    CURRENTSORTKEY = LISTBYTITLE == 1 ? *ACT.TITLEKEY : *ACT.NAMEKEY;
    CURRENTKEYTYPE = *ACT.KEYTYPE;
    RECORDCHANGED = 0;
    disableBoth(FEQ::SAVE, FEQ::BOOKSAVE);
    if (PENDINGFIND != 0) markFindText();
}

// Selects the row whose key is CURRENTSORTKEY (or NEWSORTKEY while a move to a row is handled).
void MainWindow::SELECTCURRENTENTRY() {
    if (!NEWSORTKEY.blank()) CURRENTSORTKEY = NEWSORTKEY;
    const std::size_t row = ACT.FIND(CURRENTSORTKEY);
    if (row == 0) return;
    ACT.QUEUE->get(row);
    WINDOW.select(FEQ::BOOKLIST, static_cast<int>(row));
}

// The list's first row after List by Title: shown like DISPLAYSELECTION shows it, but a failed
// read is not reported, Save is left as it is and nothing is marked.
void MainWindow::showFirstRowQuietly() {
    ACT.QUEUE->get(static_cast<std::size_t>(WINDOW.choice(FEQ::BOOKLIST)));
    CURRENTPOINTER = *ACT.POINTER;
    setLetterFrom(*ACT.SORTKEY);
    LEDGERQUILL.get(CURRENTPOINTER);
    WINDOW.display();
    rememberDisplayedRecord();
    CURRENTSORTKEY = LISTBYTITLE == 1 ? *ACT.TITLEKEY : *ACT.NAMEKEY;
    CURRENTKEYTYPE = *ACT.KEYTYPE;
    RECORDCHANGED = 0;
}

// The user chose another row: a changed entry is saved first, then the chosen one is shown.
void MainWindow::moveToRow() {
    ACT.QUEUE->get(static_cast<std::size_t>(WINDOW.choice(FEQ::BOOKLIST)));
    NEWSORTKEY = *ACT.SORTKEY;
    // A new entry with a last name or a title is kept, saved even where nothing marked it
    // changed (a copy on the find tab).
    const bool keep = PENDINGADD != 0 && (!LDQ.LASTNAME.blank() || !LDQ.TITLE.blank());
    if (PENDINGADD != 0) {
        if (keep)
            PENDINGADD = 0;
        else
            DELETEPENDINGADD();
    }
    if ((RECORDCHANGED == 1 || keep) && SAVERECORD() == Saved::Refused) {
        // The file refused the save: stay on the edited entry rather than lose it.
        NEWSORTKEY.clear();
        SELECTCURRENTENTRY();
        return;
    }
    DISPLAYSELECTION();
    NEWSORTKEY.clear();
}
