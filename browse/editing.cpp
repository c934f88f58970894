// Adding, copying, saving and deleting entries, taking those steps back and doing them again.
//
// An entry is never rewritten in place: a save appends its new state and flags the record it came
// from, a delete flags the record, and the next load purges what is flagged. Every step pushes an
// undo record; Undo takes them back newest first, without a limit, and Redo does the steps taken
// back again, until a new step is done.

#include <cstring>
#include <string>

#include "browse/globals.h"
#include "browse/main_window.h"
#include "browse/main_window_impl.h"
#include "browse/transaction.h"
#include "common/equates.h"
#include "common/small_windows.h"
#include "data/ledgerquill.h"
#include "platform/runtime/calendar.h"
#include "platform/runtime/dialogs.h"
#include "platform/runtime/error.h"

namespace {

bool sameAsRead(const LDQRecord& record) {
    return std::memcmp(static_cast<const void*>(&record), CURRENTRECORD.data(), sizeof record) == 0;
}

}  // namespace

void MainWindow::stamp(bool created) {
    LDQ.CHANGEDDATE = rt::today();
    LDQ.CHANGEDTIME = rt::clock();
    if (created) {
        LDQ.CREATEDDATE = LDQ.CHANGEDDATE;
        LDQ.CREATEDTIME = LDQ.CHANGEDTIME;
    }
}

// Writes the record buffer as a new pending entry and lists it as a blank last row. False when
// the file refused the record; the user has been told and nothing is pending.
bool MainWindow::ADDRECORD() {
    LDQ.DELETED = 1;
    stamp(true);
    LEDGERQUILL.add();
    if (rt::errorCode() != 0) {
        CHECKERROR("Can't Add New Book", LEDGERQUILLFILE.str());
        return false;
    }
    PENDINGADD = LEDGERQUILL.position();
    listPendingEntry();
    return true;
}

void MainWindow::listPendingEntry() {
    WINDOW.disable(MainFeq::BOOKNEW);
    WINDOW.disable(MainFeq::BOOKDUPLICATE);
    ACT.QUEUE->clearBuffer();
    *ACT.POINTER = PENDINGADD;
    ACT.QUEUE->add();
    WINDOW.select(MainFeq::BOOKLIST, static_cast<int>(ACT.QUEUE->records()));
    DISPLAYSELECTION();
    WINDOW.select(MainFeq::LDQ_LASTNAME);
}

// New, or Copy of the displayed entry with its unsaved changes.
void MainWindow::newEntry(bool copy) {
    UNDO.SORTKEY = CURRENTSORTKEY;
    UNDO.KEYTYPE = CURRENTKEYTYPE;
    UNDO.OLDPOINTER = CURRENTPOINTER;
    const LDQRecord shown = LDQ;
    if (!copy) {
        LDQ.clear();
        // A chapter tab gives the new entry its chapter; the find tab's text names no chapter.
        if (CURRENTTEXT != "ALL" && !findViewShown()) LDQ.CHAPTER = CURRENTTEXT;
    } else {
        // The grade and the comments are the teacher's judgement of the book copied from; the
        // next book of the student starts without them.
        LDQ.GRADE.clear();
        LDQ.COMMENTS.clear();
    }
    if (!ADDRECORD()) {
        LDQ = shown;  // the fields still show the entry, with what was typed there
        return;
    }
    CURRENTPOINTER = LEDGERQUILL.position();
    UNDO.ACTION = 1;
    UNDO.POINTER = CURRENTPOINTER;
    UNDOQUEUE.add();
    newStepDone();
    enableCommand(MainFeq::BOOKUNDO);
    if (copy) {
        WINDOW.enable(MainFeq::BOOKNEW);
        WINDOW.enable(MainFeq::BOOKDUPLICATE);
    }
}

// Deletes the displayed entry without asking; Undo brings it back.
void MainWindow::deleteEntry() {
    if (PENDINGADD != 0) return discardPendingEntry();
    // With nothing listed nothing is displayed, and the file's current record is not an entry.
    if (ACT.QUEUE->records() == 0) return rt::beep();
    UNDO.ACTION = 4;
    UNDO.POINTER = LEDGERQUILL.position();
    UNDO.SORTKEY = CURRENTSORTKEY;
    UNDO.KEYTYPE = CURRENTKEYTYPE;
    UNDOQUEUE.add();
    newStepDone();
    DELETEQUEUE();
    LDQ.DELETED = 1;
    LEDGERQUILL.put();
    enableCommand(MainFeq::BOOKUNDO);
    if (WINDOW.choice(MainFeq::BOOKLIST) == 0)
        WINDOW.select(MainFeq::BOOKLIST, static_cast<int>(ACT.QUEUE->records()));
    DISPLAYSELECTION();
    WINDOW.select(MainFeq::BOOKLIST);
}

void MainWindow::saveEntry() {
    if (PENDINGADD != 0 && LDQ.LASTNAME.blank() && (LDQ.TITLE.blank() || LDQ.LISTBYTITLE == 0)) {
        // A new entry without a last name cannot be kept. One the teacher typed into is not
        // thrown away without asking.
        if (!sameAsRead(LDQ) &&
            rt::message("This new entry has no last name and cannot be kept.|Discard it?",
                        "Save Book", rt::Icon::Question, rt::Button::Yes + rt::Button::No,
                        rt::Button::No) != rt::Button::Yes) {
            WINDOW.select(MainFeq::LDQ_LASTNAME);
            return;
        }
        return discardPendingEntry();
    }
    PENDINGADD = 0;
    // A save the file refused leaves the entry on screen with its edits, to be saved again.
    if (SAVERECORD() == Saved::Refused) return;
    RECORDCHANGED = 0;
    DISPLAYSELECTION();
    WINDOW.select(MainFeq::BOOKLIST);
}

// Saves the record buffer as a new version of the displayed entry, in one transaction: the
// version it was read as is written back flagged, the edited one appended. When the file refuses
// a step, the file stays as it was, the queues are untouched and the buffer keeps the edits.
MainWindow::Saved MainWindow::SAVERECORD() {
    if (CURRENTPOINTER == 0) return Saved::NothingToSave;  // nothing is displayed
    if (keepNothingTyped("Save Book")) return Saved::NothingToSave;
    Transaction transaction;
    if (!transaction.ok()) {
        CHECKERROR("Can't Save Book", LEDGERQUILLFILE.str());
        return Saved::Refused;
    }
    UNDO.SORTKEY = CURRENTSORTKEY;
    UNDO.KEYTYPE = CURRENTKEYTYPE;
    copyRecord(CHG, LDQ);
    // The record to write back is the displayed one, whatever the buffer last read.
    if (LEDGERQUILL.position() != CURRENTPOINTER) {
        LEDGERQUILL.get(CURRENTPOINTER);
        if (rt::errorCode() != 0) {
            const bool gone = rt::errorCode() == rt::RecordNotAvailable;
            copyRecord(LDQ, CHG);
            if (gone) return Saved::NothingToSave;  // a discarded new entry
            CHECKERROR("Can't Save Book", LEDGERQUILLFILE.str());
            return Saved::Refused;
        }
    }
    const std::int32_t previous = LEDGERQUILL.position();
    std::memcpy(static_cast<void*>(&LDQ), CURRENTRECORD.data(), sizeof LDQ);
    LDQ.DELETED = 1;
    LEDGERQUILL.put();
    if (rt::errorCode() != 0) {
        const bool gone = rt::errorCode() == rt::RecordNotAvailable;
        copyRecord(LDQ, CHG);
        if (gone) return Saved::NothingToSave;
        CHECKERROR("Can't Save Book", LEDGERQUILLFILE.str());
        return Saved::Refused;
    }
    UNDO.ACTION = 3;
    UNDO.OLDPOINTER = previous;
    copyRecord(LDQ, CHG);
    BUILDKEYS();
    LDQ.DELETED = 0;
    stamp(false);
    LEDGERQUILL.add();
    if (rt::errorCode() != 0 || !transaction.commit()) {
        CHECKERROR("Can't Add Saved Record", LEDGERQUILLFILE.str());
        copyRecord(LDQ, CHG);
        return Saved::Refused;
    }
    // The saved state is what the next save writes back as the previous version.
    rememberDisplayedRecord();

    showSavedEntry(previous);
    if (LDQ.LASTNAME.blank() && LDQ.FIRSTNAME.blank()) {
        rt::message(
            "This entry has no student name. It is saved, but it will be removed the next "
            "time the file is opened.|Type a last or first name to keep it.",
            "Save Book", rt::Icon::Information);
    }
    return Saved::Yes;
}

// The part of a save that follows the file: the saved entry's rows replace those of its previous
// version, its chapter gets a tab, the undo step is pushed and the entry is selected again.
void MainWindow::showSavedEntry(std::int32_t previous) {
    // The view is refreshed once the new version is in (below): a chapter's only entry being
    // saved does not empty its tab on the way.
    deleteRowsOf(previous, false);
    INSERTQUEUE();
    INSERTCHAPTER();
    if (WINDOW.text(MainFeq(CURRENTTAB)) != CURRENTTEXT.str()) {
        // A chapter tab was made to the left of the one shown: follow its chapter.
        for (int i = 1; i < WINDOW.tabCount(MainFeq::SHEET); ++i) {
            if (WINDOW.tabAt(MainFeq::SHEET, i) == MainFeq(CURRENTTAB)) {
                CURRENTTAB = static_cast<std::int16_t>(WINDOW.tabAt(MainFeq::SHEET, i + 1));
                WINDOW.select(MainFeq(CURRENTTAB));
                break;
            }
        }
    }
    CURRENTPOINTER = LEDGERQUILL.position();
    CURRENTSORTKEY = LISTBYTITLE == 1 ? LDQ.TITLEKEY : LDQ.NAMEKEY;
    UNDO.POINTER = CURRENTPOINTER;
    UNDOQUEUE.add();
    newStepDone();
    PENDINGADD = 0;
    if (findViewShown()) {
        // The find view keeps the saved entry listed, under its new position and key, so the
        // teacher stays on it.
        refreshFindRows(previous, true);
        CURRENTSORTKEY = LDQ.NAMEKEY.blank() ? LDQ.TITLEKEY : LDQ.NAMEKEY;
    } else if (CURRENTTEXT != "ALL") {
        refreshTabQueue();
    }
    enableNewAndCopy();
    enableCommand(MainFeq::BOOKUNDO);
    SELECTCURRENTENTRY();
}

// Discards the pending new entry, if any. Only the pending record is ever deleted.
void MainWindow::DELETEPENDINGADD() {
    if (PENDINGADD == 0) return;
    {
        Transaction transaction;
        LEDGERQUILL.get(PENDINGADD);
        if (transaction.ok() && rt::errorCode() == 0) {
            DELETEQUEUE();
            LEDGERQUILL.remove();
            transaction.commit();
        }
    }
    PENDINGADD = 0;
    enableNewAndCopy();
}

void MainWindow::discardPendingEntry() {
    DELETEPENDINGADD();
    const int rows = static_cast<int>(ACT.QUEUE->records());
    const int row = WINDOW.choice(MainFeq::BOOKLIST);
    WINDOW.select(MainFeq::BOOKLIST, row >= 1 && row <= rows ? row : rows);
    DISPLAYSELECTION();
    WINDOW.display(MainFeq::BOOKLIST);
    WINDOW.select(MainFeq::BOOKLIST);
}

bool MainWindow::settleTypedChanges(const char* caption, Afterwards afterwards) {
    settleRefused = false;
    // With no file open, or nothing displayed, nothing typed can be kept or lost.
    if (!LEDGERQUILL.isOpen() || CURRENTPOINTER == 0) return true;
    if (keepNothingTyped(caption)) return true;
    // Reading the file again removes an entry without a student name: saving it on the way would
    // lose it a moment later, before the teacher could name it. (A new entry without a title
    // either is asked about below.)
    if (afterwards == Afterwards::FileReadAgain && LDQ.LASTNAME.blank() && LDQ.FIRSTNAME.blank() &&
        !sameAsRead(LDQ) && (PENDINGADD == 0 || !LDQ.TITLE.blank())) {
        if (rt::message("This entry has no student name and would be removed when the file is "
                        "read again.|Discard the changes to it?",
                        caption, rt::Icon::Question, rt::Button::Yes + rt::Button::No,
                        rt::Button::No) != rt::Button::Yes) {
            WINDOW.select(MainFeq::LDQ_LASTNAME);
            return false;
        }
        return true;  // a new entry the step discards; another stays as it was read
    }
    if (PENDINGADD != 0) {
        if (!LDQ.LASTNAME.blank() || !LDQ.TITLE.blank()) {
            // It becomes an entry, as it does when another row is chosen, typed into or not: a
            // copy holds the student's entry from the start.
            const std::int32_t pending = PENDINGADD;
            PENDINGADD = 0;
            if (SAVERECORD() != Saved::Refused) return true;
            PENDINGADD = pending;  // the file refused it: it is still pending, with its edits
            settleRefused = true;
            return false;
        } else if (!sameAsRead(LDQ)) {
            if (rt::message("This new entry has no last name or title and cannot be kept.|"
                            "Discard it?",
                            caption, rt::Icon::Question, rt::Button::Yes + rt::Button::No,
                            rt::Button::No) != rt::Button::Yes) {
                WINDOW.select(MainFeq::LDQ_LASTNAME);
                return false;
            }
            return true;  // the step itself discards it
        } else {
            return true;
        }
    }
    if (sameAsRead(LDQ)) return true;
    // A move to another row saves a changed entry; on the find tab it would not, so the teacher
    // is asked there.
    if (RECORDCHANGED != 1) {
        const int answer =
            rt::message("The changes to this entry have not been saved.|Save them now?", caption,
                        rt::Icon::Question, rt::Button::Yes + rt::Button::No + rt::Button::Cancel,
                        rt::Button::Yes);
        if (answer == rt::Button::No) return true;
        if (answer != rt::Button::Yes) return false;
    }
    settleRefused = SAVERECORD() == Saved::Refused;
    return !settleRefused;
}

// The newest step cannot be taken back: its record could not be read. When the record is gone
// for good the step never can be, and the steps before it lead back through it: the history ends
// there and the teacher is told. Any other failure is reported and the step stays, to be tried
// again.
void MainWindow::undoRefused() {
    if (rt::errorCode() != rt::RecordNotAvailable)
        return CHECKERROR("Can't Undo", LEDGERQUILLFILE.str());
    UNDOQUEUE.free();
    WINDOW.disable(MainFeq::BOOKUNDO);
    rt::message(
        "This step cannot be taken back: the entry it leads back to is no longer in the class "
        "file.|Nothing done before it can be taken back either.",
        "Undo", rt::Icon::Exclamation, rt::Button::Ok, rt::Button::Ok);
}

// Undo of New or Copy once the entry is no longer pending: it was kept, and that save has been
// taken back (it is newer), so the record added is listed again as it was added. It leaves the
// list, flagged, as a deleted entry does. False when the file refused; the teacher has been told.
bool MainWindow::removeAddedEntry() {
    const LDQRecord shown = LDQ;
    LEDGERQUILL.get(UNDO.POINTER);
    // Gone or flagged: discarded while pending, or never kept. Nothing is listed for it.
    if (rt::errorCode() != 0 || LDQ.DELETED != 0) {
        LDQ = shown;
        return true;
    }
    LDQ.DELETED = 1;
    LEDGERQUILL.put();
    if (rt::errorCode() != 0) {
        CHECKERROR("Can't Undo", LEDGERQUILLFILE.str());
        LDQ = shown;
        return false;
    }
    DELETEQUEUE();
    return true;
}

// Takes the newest step back. A step whose record cannot be read is not taken back.
void MainWindow::undo() {
    if (UNDOQUEUE.records() == 0) return;
    UNDOQUEUE.get(UNDOQUEUE.records());
    bool entryRead = false;  // the buffer holds the entry to select
    LDQRecord added{};
    switch (UNDO.ACTION) {
        case 1:
            if (PENDINGADD != 0) {
                DELETEPENDINGADD();
            } else if (!removeAddedEntry()) {
                return;
            }
            added = LDQ;  // the entry as it was added, which Redo adds again
            if (UNDO.OLDPOINTER == 0) {
                // Nothing was displayed before the entry was added: show nothing again, so the
                // step can be taken back at all.
                LDQ.clear();
                WINDOW.display();
                break;
            }
            LEDGERQUILL.get(UNDO.OLDPOINTER);
            if (rt::errorCode() != 0) return undoRefused();
            entryRead = true;
            break;
        case 3: {
            LEDGERQUILL.get(UNDO.POINTER);
            if (rt::errorCode() != 0) return undoRefused();
            Transaction transaction;
            LDQ.DELETED = 1;
            LEDGERQUILL.put();
            if (rt::errorCode() != 0)
                CHECKERROR("Can't Put Undo Save Record", LEDGERQUILLFILE.str());
            DELETEQUEUE();
            LEDGERQUILL.get(UNDO.OLDPOINTER);
            entryRead = rt::errorCode() == 0;
            if (!entryRead) CHECKERROR("Can't Get Undo Old Record", LEDGERQUILLFILE.str());
            LDQ.DELETED = 0;
            LEDGERQUILL.put();
            transaction.commit();
            CURRENTPOINTER = UNDO.OLDPOINTER;
            INSERTQUEUE();
            INSERTCHAPTER();
            if (CURRENTTEXT != "ALL") refreshTabQueue();
            break;
        }
        case 5:
            if (!undoImport(UNDO)) return;
            break;
        case 4:
            LEDGERQUILL.get(UNDO.POINTER);
            if (rt::errorCode() != 0) return undoRefused();
            entryRead = true;
            LDQ.DELETED = 0;
            LEDGERQUILL.put();
            INSERTQUEUE();
            INSERTCHAPTER();
            if (CURRENTTEXT != "ALL") refreshTabQueue();
            break;
        default:
            break;
    }
    // The entry is selected by its key in the order listed now, which List by Title may have
    // changed since the step. Find rows are keyed as the step noted.
    CURRENTSORTKEY = UNDO.SORTKEY;
    if (entryRead && PENDINGFIND == 0)
        CURRENTSORTKEY = LISTBYTITLE == 1 ? LDQ.TITLEKEY : LDQ.NAMEKEY;
    CURRENTKEYTYPE = UNDO.KEYTYPE;
    SELECTCURRENTENTRY();
    DISPLAYSELECTION();
    UNDOQUEUE.get(UNDOQUEUE.records());
    redoSteps.push_back({UNDO, added});
    UNDOQUEUE.remove();
    if (UNDOQUEUE.records() == 0) WINDOW.disable(MainFeq::BOOKUNDO);
    redoFollows();
    WINDOW.select(MainFeq::BOOKLIST);
}

void MainWindow::noteRecordsOf(const UndoRow& step, std::unordered_set<std::int32_t>& positions) {
    if (step.ACTION == 5) {
        for (std::int32_t p = step.POINTER; p <= step.OLDPOINTER; ++p) positions.insert(p);
        return;
    }
    positions.insert(step.POINTER);
    positions.insert(step.OLDPOINTER);
}

void MainWindow::newStepDone() {
    redoSteps.clear();
    redoFollows();
}

void MainWindow::redoFollows() {
    // The find view lists matches, not the class: steps are neither taken back nor done there.
    if (!redoSteps.empty() && PENDINGFIND == 0)
        enableCommand(MainFeq::BOOKREDO);
    else
        WINDOW.disable(MainFeq::BOOKREDO);
}

// The newest step taken back cannot be done again. When a record it needs is gone for good (a
// pending entry discarded since), it never can be, nor the steps after it: they are dropped and
// the teacher is told. Any other failure is reported and the step stays, to be tried again.
bool MainWindow::redoRefused() {
    if (rt::errorCode() != rt::RecordNotAvailable) {
        CHECKERROR("Can't Redo", LEDGERQUILLFILE.str());
        return false;
    }
    redoSteps.clear();
    redoFollows();
    rt::message(
        "This step cannot be done again: an entry it needs is no longer in the class file.|"
        "Nothing taken back before it can be done again either.",
        "Redo", rt::Icon::Exclamation, rt::Button::Ok, rt::Button::Ok);
    return false;
}

// Does the newest step taken back again. A step whose records the file does not give is not
// done: the teacher is told, and it stays to be tried again.
void MainWindow::redo() {
    if (redoSteps.empty() || PENDINGFIND != 0) return;
    RedoStep& step = redoSteps.back();
    bool done = false;
    switch (step.step.ACTION) {
        case 1:
            done = redoAdd(step);
            break;
        case 3:
            done = redoSave(step.step);
            break;
        case 4:
            done = redoDelete(step.step);
            break;
        case 5:
            done = redoImport(step.step);
            break;
        default:
            break;
    }
    if (!done) return;
    UNDO = step.step;
    UNDOQUEUE.add();
    redoSteps.pop_back();
    enableCommand(MainFeq::BOOKUNDO);
    redoFollows();
}

// New or Copy again: the entry added is pending once more, as the blank last row. Taking it back
// removed a pending entry from the file, which is then added again as it was; a kept one stayed,
// flagged.
bool MainWindow::redoAdd(RedoStep& step) {
    DELETEPENDINGADD();
    LEDGERQUILL.get(step.step.POINTER);
    if (rt::errorCode() == rt::RecordNotAvailable) {
        LDQ = step.added;
        LEDGERQUILL.add();
        if (rt::errorCode() != 0) {
            CHECKERROR("Can't Redo", LEDGERQUILLFILE.str());
            return false;
        }
        // The steps after it lead back to the entry where it now is.
        const std::int32_t was = step.step.POINTER, now = LEDGERQUILL.position();
        for (RedoStep& later : redoSteps) {
            if (later.step.POINTER == was) later.step.POINTER = now;
            if (later.step.OLDPOINTER == was) later.step.OLDPOINTER = now;
        }
    } else if (rt::errorCode() != 0) {
        return redoRefused();
    }
    PENDINGADD = LEDGERQUILL.position();
    CURRENTPOINTER = PENDINGADD;
    listPendingEntry();
    return true;
}

// A save again: its previous version is flagged and the version it made is listed again.
bool MainWindow::redoSave(const UndoRow& step) {
    {
        Transaction transaction;
        if (!transaction.ok()) return redoRefused();
        LEDGERQUILL.get(step.OLDPOINTER);
        if (rt::errorCode() == 0) {
            LDQ.DELETED = 1;
            LEDGERQUILL.put();
        }
        if (rt::errorCode() == 0) LEDGERQUILL.get(step.POINTER);
        if (rt::errorCode() == 0) {
            LDQ.DELETED = 0;
            LEDGERQUILL.put();
        }
        if (rt::errorCode() != 0 || !transaction.commit()) return redoRefused();
    }
    // A pending entry saved this way is pending no more.
    if (PENDINGADD == step.OLDPOINTER) {
        PENDINGADD = 0;
        enableNewAndCopy();
    }
    deleteRowsOf(step.OLDPOINTER, false);
    INSERTQUEUE();
    INSERTCHAPTER();
    if (CURRENTTEXT != "ALL") refreshTabQueue();
    CURRENTPOINTER = step.POINTER;
    CURRENTSORTKEY = LISTBYTITLE == 1 ? LDQ.TITLEKEY : LDQ.NAMEKEY;
    CURRENTKEYTYPE = step.KEYTYPE;
    SELECTCURRENTENTRY();
    DISPLAYSELECTION();
    WINDOW.select(MainFeq::BOOKLIST);
    return true;
}

// A delete again: the entry is flagged and leaves the list; the row in its place is shown.
bool MainWindow::redoDelete(const UndoRow& step) {
    LEDGERQUILL.get(step.POINTER);
    if (rt::errorCode() == 0) {
        LDQ.DELETED = 1;
        LEDGERQUILL.put();
    }
    if (rt::errorCode() != 0) return redoRefused();
    DELETEQUEUE();
    if (WINDOW.choice(MainFeq::BOOKLIST) == 0)
        WINDOW.select(MainFeq::BOOKLIST, static_cast<int>(ACT.QUEUE->records()));
    DISPLAYSELECTION();
    WINDOW.select(MainFeq::BOOKLIST);
    return true;
}
