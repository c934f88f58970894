#pragma once
// The main window's procedure: its window, the references to the active queue and the routines
// that share them. The routines live in the files of this folder, one concern each.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "browse/globals.h"
#include "browse/queues.h"
#include "common/equates.h"
#include "data/ledgerquill.h"
#include "platform/driver/lock_file.h"
#include "platform/runtime/window.h"

// The queue the list shows and the fields of its row buffer: ALLQUEUE in the ALL view,
// TABQUEUE in a chapter or find view. Rebound together whenever the view changes.
struct ActReferences {
    rt::QueueInterface* QUEUE = nullptr;
    std::int32_t* POINTER = nullptr;
    rt::Text<50>* SORTKEY = nullptr;  // the column the list shows
    rt::Text<50>* NAMEKEY = nullptr;
    rt::Text<50>* TITLEKEY = nullptr;
    std::uint8_t* KEYTYPE = nullptr;
    // The first row whose shown column equals a key, 0 if none, without reading the rows.
    std::function<std::size_t(const rt::Text<50>&)> FIND;
};

struct MainWindow {
    MainWindow();

    rt::WindowOf<MainFeq> WINDOW;
    ActReferences ACT;

    // What TABQUEUE held when it was last made or brought up to date: the rows of `chapter` in
    // ALLQUEUE, listed by title or by name. While neither queue has changed since, a change to
    // ALLQUEUE is made to TABQUEUE as well, so that a save does not walk every row again.
    struct ChapterViewState {
        bool kept = false;
        rt::Text<24> chapter;
        std::uint8_t byTitle = 0;
        std::uint64_t allChanges = 0;
        std::uint64_t tabChanges = 0;
    } chapterView;
    bool chapterViewKept() const;
    void noteChapterViewKept();

    // The notice that the open file is only read was shown; it is shown once for each open.
    bool readOnlyNoticeGiven = false;
    // The lock file beside the open class, which tells every other copy of the program that
    // finds it who has the class open; and, while the class is only read because another copy
    // has it open, who that is ("on STAFFROOM-PC by jdoe since 08:02").
    driver::LockFile classLock;
    std::string heldBy;

    void run();

    // Start-up, the event table and shut-down (main_window.cpp).
    void startUp();
    void handleEvent();
    void accepted(MainFeq field);
    // The listing of row `row` of the reports' table.
    void runReport(std::size_t row);
    // Ctrl+P: the report printed last in this run again; before any, the teacher is told where
    // the reports are.
    void printAgain();
    // The row of the report printed last in this run; none before the first.
    std::optional<std::size_t> lastReport;
    void selected(MainFeq field);
    void alertKey(MainFeq field);
    void shutDown();
    void enableNewAndCopy();
    // Places the controls for the window's present size (main_window_layout.cpp).
    void fitToWindow();

    // Queues and views (views.cpp).
    void INSERTQUEUE();
    void fillAllRow();
    void DELETEQUEUE();
    // DELETEQUEUE for a given position; refreshView false leaves the chapter or find view to the
    // caller, which refreshes it.
    void deleteRowsOf(std::int32_t position, bool refreshView);
    // Removes the rows of TABQUEUE that carry the position; the row buffer is left as it was.
    void removeTabRowsOf(std::int32_t position);
    void BUILDTABQUEUE();
    // BUILDTABQUEUE where TABQUEUE has not been kept up to date by the steps since the last one.
    void refreshTabQueue();
    void bindAllView();
    // The record positions of the list's rows top to bottom: the rows of the view shown, or of
    // every entry (ALLQUEUE, in the list's order, whichever tab is shown).
    std::vector<std::int32_t> listedPositions(bool wholeClass) const;
    void bindTabView(bool findView);
    std::string takeSelectedTab();
    void setUpView(const std::string& tabText);
    void viewSwitch();
    // The user picked a tab: typed changes are settled, the find tab goes, the view follows.
    void tabPicked();
    void listByTitleReload();
    void letterJump();

    // Chapters (chapters.cpp).
    void INSERTCHAPTER();
    void DELETECHAPTER();
    void RENAMECATEGORIES();
    void registerChapter();
    void destroyChapterTabs(std::size_t count);
    void createChapterTabs(std::size_t existing);
    MainFeq chapterTab(std::size_t row) const;  // the tab of chapter row `row`

    // Selection (selection.cpp).
    void DISPLAYSELECTION();
    void SELECTCURRENTENTRY();
    void moveToRow();
    void showFirstRowQuietly();
    void setLetterFrom(const rt::Text<50>& key);
    // Nothing is listed: the fields are cleared and take no typing until New.
    void showNothing();
    void setFieldsUsable(bool usable);

    // Editing and undo (editing.cpp).
    bool ADDRECORD();
    void newEntry(bool copy);
    void deleteEntry();
    void saveEntry();
    // Refused: the file did not take the save, the user has been told and the edits are kept.
    enum class Saved { Yes, NothingToSave, Refused };
    Saved SAVERECORD();
    void showSavedEntry(std::int32_t previous);
    void DELETEPENDINGADD();
    // Discards the pending entry and shows a real one (or nothing) in its place.
    void discardPendingEntry();
    // Before every step that leaves the displayed entry (another row, a tab, a letter, List by
    // Title, a report, Exit, the File commands): keeps typed changes by saving them, or asks
    // where that cannot keep them. False when the teacher chose to stay (or the save was
    // refused); the step is then not taken. `afterwards` says whether the step reads the file
    // again (or ends the window), which removes an entry without a student name, or leaves the
    // list as it is.
    enum class Afterwards { FileReadAgain, ListKept };
    bool settleTypedChanges(const char* caption, Afterwards afterwards = Afterwards::FileReadAgain);
    // Whether the last settleTypedChanges stopped because the file refused the save (the teacher
    // has been told why), rather than because the teacher chose to stay.
    bool settleRefused = false;
    void undo();
    void undoRefused();
    // The steps Undo took back, newest last, each with the entry an added one held: Redo does
    // the newest again, its records and rows as the step left them, and it goes back into the
    // undo history. A new step empties them.
    struct RedoStep {
        UndoRow step;
        LDQRecord added;
    };
    std::vector<RedoStep> redoSteps;
    // Adds the positions of the records a step leads back to.
    static void noteRecordsOf(const UndoRow& step, std::unordered_set<std::int32_t>& positions);
    void redo();
    bool redoAdd(RedoStep& step);
    bool redoSave(const UndoRow& step);
    bool redoDelete(const UndoRow& step);
    bool redoRefused();  // false, after telling the teacher why
    // A step was done that is not a redo: what Undo took back can no longer be done again.
    void newStepDone();
    void redoFollows();  // Redo (both) is offered while a step waits to be done again
    // Lists the pending entry PENDINGADD as the blank last row, selects and shows it.
    void listPendingEntry();
    bool removeAddedEntry();
    void stamp(bool created);
    void rememberDisplayedRecord();

    // Loading and the File commands (file_commands.cpp).
    void OPENLEDGERQUILL();
    void showNoFile();
    void setFileCommandsUsable(bool usable);
    bool openDataFile();
    void loadLoop(bool withChapters);
    void tellDamaged(std::int64_t firstUnread);
    void fileNew();

    // Reading only (read_only.cpp): why the file named by LEDGERQUILLFILE may not be changed.
    ReadOnlyReason readOnlyReasonOfFile();
    // Makes the lock file of the class about to be opened, or keeps the one held for it. When
    // another copy has the class open the teacher is told who and since when, and chooses to
    // open it for reading only, to take it over (a lock another computer left) or to cancel
    // (false). A lock file that cannot be made opens the class for reading only.
    bool holdClassLock();
    // Closes the class and removes its lock file; leaves the error state as the close left it.
    void closeClass();
    // The notice at the open of a file that is only read.
    void tellReadOnly();
    // True, when the file is only read and `field` would change it: the teacher was told why.
    bool refusedWhileReadOnly(MainFeq field);
    // Enables a control, except a command that would change a file that is only read.
    void enableCommand(MainFeq feq);
    void disableChangingCommands();
    // True while the file is only read: what was typed into the displayed entry is not kept, the
    // teacher is told so (under `caption`) and the entry is shown again as the file holds it.
    bool keepNothingTyped(const char* caption);
    void fileOpen();
    void fileSaveAs();
    void fileRestore();
    void settleBeforeAnotherFile();
    // Opens LEDGERQUILLFILE in place of the open file, as Open File does once a file is chosen.
    void openChosenFile();

    // The class files opened last, and files dropped on the window (recent_files.cpp).
    void rememberRecentFile();
    void showRecentFiles();
    void openRecentFile(int item);
    void openDroppedFile();

    // Entries to a spreadsheet file and from one (spreadsheet.cpp). An import is one step: Undo
    // takes all of its entries back, Redo brings them again.
    void exportToSpreadsheet();
    void importFromSpreadsheet();
    bool undoImport(const UndoRow& step);
    bool redoImport(const UndoRow& step);

    // Find (find.cpp).
    void find();
    // The find view is shown (the find tab exists only while it is selected).
    bool findViewShown() const;
    // A find row for the record buffer's entry at the file's current position, in key order.
    void addFindRow();
    // The find view after a change to one entry: the rows of `previous` go, and the entry in the
    // record buffer is listed again when `listSaved`. An emptied find view returns to ALL.
    void refreshFindRows(std::int32_t previous, bool listSaved);
    void markFindText();
    void removeFindTab();
};

// The find dialog: edits FINDSTRING and IGNORECASE; Cancel leaves FINDSTRING blank.
void GETFINDSTRING();
