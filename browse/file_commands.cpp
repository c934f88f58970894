// Opening and loading the data file, and the File menu's commands.

#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <unordered_set>
#include <utility>

#include "browse/command_line_file.h"
#include "browse/globals.h"
#include "browse/main_window_impl.h"
#include "common/backups.h"
#include "common/check_open.h"
#include "common/equates.h"
#include "common/settings.h"
#include "common/small_windows.h"
#include "data/ledgerquill.h"
#include "platform/runtime/charset.h"
#include "platform/runtime/command_line.h"
#include "platform/runtime/dialogs.h"
#include "platform/runtime/error.h"
#include "platform/runtime/ini.h"
#include "platform/runtime/window.h"

namespace {

constexpr const char* kFilter = "Scrivelander|*.svl|ALL|*.*";

// The settings keep the name of the file for the next start on one line.
bool holdsLineBreak(const std::string& name) {
    return name.find_first_of("\r\n") != std::string::npos;
}
constexpr const char* kLineBreak =
    "Its name holds a line break, which Scrivelander cannot remember for the next start.";

// Whether the teacher lets the class file `target` (the system's name, UTF-8) be
// replaced, by an empty class file or, for `copyOf` not empty, by a copy of that file. A class
// file that holds entries is never replaced without its name and their number in the question.
bool mayReplace(std::string_view title, const std::string& target, const std::string& copyOf) {
    std::error_code ignored;
    // A copy of the file onto itself loses nothing.
    if (!copyOf.empty() && std::filesystem::equivalent(target, copyOf, ignored)) return true;
    const EntryCount count = countEntries(target);
    if (!count.classFile || (count.complete && count.entries == 0)) return true;
    const std::string held = !count.complete ? std::string("entries that could not all be read")
                             : count.entries == 1 ? std::string("1 entry")
                                                  : std::to_string(count.entries) + " entries";
    const std::string with =
        copyOf.empty() ? std::string("an empty class file") : "a copy of " + rt::literal(copyOf);
    return rt::message(rt::literal(target) + " is a class file that holds " + held +
                           ".|Replace it with " + with + "? Its entries will be lost.",
                       title, rt::Icon::Question, rt::Button::Yes + rt::Button::No,
                       rt::Button::No) == rt::Button::Yes;
}

// The Save dialog of New File and Save File As on `name`. False when the teacher cancels or will
// not have the class file of that name replaced; `name` then holds what it held before.
template <std::size_t N>
bool chooseTarget(const char* title, rt::Path<N>& name, const std::string& copyOf) {
    const rt::Path<N> before = name;
    while (rt::fileDialog(title, name, kFilter, rt::FileMode::Save)) {
        const std::string chosen = name.str();
        if (holdsLineBreak(chosen)) {
            rt::message(
                rt::literal(chosen) + " cannot be used.|" + kLineBreak + "|Choose another name.",
                title, rt::Icon::Exclamation, rt::Button::Ok, rt::Button::Ok);
            continue;
        }
        if (mayReplace(title, chosen, copyOf)) return true;
        break;
    }
    name = before;
    return false;
}

}  // namespace

// Opens the file named by LEDGERQUILLFILE and loads the window from it, purging every record that
// is not a live named entry (a file that is only read is left as it is). A file that cannot be
// opened brings the Open File dialog.
void MainWindow::OPENLEDGERQUILL() {
    CURRENTTEXT = "ALL";
    LISTBYTITLE = 0;
    WINDOW.display(MainFeq::LISTBYTITLE);
    bindAllView();
    // Results of a find belong to the load they were found in.
    if (PENDINGFIND != 0) removeFindTab();
    // The chapter tabs are made anew from the file; the ones there are reused for it.
    const std::size_t chapterTabs = CHAPTERQUEUE.records();
    CHAPTERQUEUE.free();
    WINDOW.select(MainFeq::ALL);
    CURRENTTAB = static_cast<std::int16_t>(MainFeq::ALL);
    if (!openDataFile()) {
        destroyChapterTabs(chapterTabs);
        showNoFile();
        WINDOW.post(rt::Event::Accepted, MainFeq::FILEOPEN);
        return;
    }
    // Reloads of the same file (after a report, for List by Title) find it as it was.
    const bool newlyReadOnly = READONLYREASON != ReadOnlyReason::None && !readOnlyNoticeGiven;
    WINDOW.setCaption(std::string(TITLESTRING.view()) + " (" + LEDGERQUILLFILE.str() + ")" +
                      (READONLYREASON != ReadOnlyReason::None ? " (read-only)" : ""));
    setFileCommandsUsable(true);
    if (READONLYREASON != ReadOnlyReason::None) disableChangingCommands();
    writeSetting(SETTING::CURRENTFILE, LEDGERQUILLFILE.str());
    rememberRecentFile();
    ALLQUEUE.free();
    TABQUEUE.free();
    // Positions and the displayed record of an earlier load mean nothing in this one.
    CURRENTPOINTER = 0;
    CURRENTRECORD.fill(' ');
    loadLoop(true);
    createChapterTabs(chapterTabs);
    WINDOW.select(MainFeq::BOOKLIST, 1);
    DISPLAYSELECTION();
    WINDOW.display(MainFeq::BOOKLIST);
    if (newlyReadOnly) {
        readOnlyNoticeGiven = true;
        tellReadOnly();
    }
    tellBackupFailure();
}

// After a file was refused no class file is open (the one open before was closed first): the
// window lists nothing, names no file, and offers only what works without one.
void MainWindow::showNoFile() {
    closeClass();
    READONLYREASON = ReadOnlyReason::None;
    readOnlyNoticeGiven = false;
    WINDOW.setCaption(TITLESTRING.str());
    ALLQUEUE.free();
    TABQUEUE.free();
    CURRENTRECORD.fill(' ');
    WINDOW.display(MainFeq::BOOKLIST);
    showNothing();
    setFileCommandsUsable(false);
}

// The commands that work on the open class file: its entries and its copy.
void MainWindow::setFileCommandsUsable(bool usable) {
    for (const MainFeq command : {MainFeq::BOOKNEW, MainFeq::BOOKDUPLICATE, MainFeq::BOOKDELETE}) {
        if (usable)
            enableCommand(command);
        else
            WINDOW.disable(command);
    }
    for (const MainFeq item : {MainFeq::FILESAVEAS, MainFeq::FILEEXPORT, MainFeq::FILEIMPORT}) {
        if (usable)
            enableCommand(item);
        else
            WINDOW.disable(item);
    }
}

namespace {

// From the moment a class file is open its fields take what it can store: the characters of
// Windows-1252 in a file of the first version, any text in one of the second. True.
bool takeWhatTheFileStores() {
    rt::setFieldCharacters(LEDGERQUILL.version() >= 2 ? rt::FieldCharacters::Unicode
                                                      : rt::FieldCharacters::Windows1252);
    return true;
}

}  // namespace

// Opens LEDGERQUILLFILE for the window. A file that was named but cannot be opened is explained
// in plain words before the Open File dialog asks for another; keys that must be rebuilt are
// rebuilt when the teacher agrees, so a file is never out of reach.
bool MainWindow::openDataFile() {
    const std::string name = rt::literal(LEDGERQUILLFILE.str());
    if (holdsLineBreak(LEDGERQUILLFILE.str())) {
        // Refused before it is used: it could not be remembered.
        rt::message(
            name + " cannot be opened.|" + kLineBreak + "|Rename the file, or choose another file.",
            "Open File", rt::Icon::Exclamation, rt::Button::Ok, rt::Button::Ok);
        return false;
    }
    // A file that could never be saved is opened for reading only, and nothing is written to it.
    // A reload of a class read because another copy has it open reads it again as it was.
    const bool stillOpenElsewhere =
        READONLYREASON == ReadOnlyReason::OpenElsewhere && readOnlyNoticeGiven;
    READONLYREASON = readOnlyReasonOfFile();
    if (READONLYREASON == ReadOnlyReason::None) {
        if (stillOpenElsewhere)
            READONLYREASON = ReadOnlyReason::OpenElsewhere;
        else if (!holdClassLock())
            return false;
    }
    LEDGERQUILL.open(READONLYREASON == ReadOnlyReason::None ? driver::kReadWriteDenyWrite
                                                            : driver::kReadOnlyDenyNone);
    const int code = rt::errorCode();
    if (code == 0 || code == rt::FileAlreadyOpen) return takeWhatTheFileStores();
    if (LEDGERQUILLFILE.blank()) return false;
    if (code == rt::KeyFileMustBeRebuilt && READONLYREASON != ReadOnlyReason::None) {
        explainCannotOpen(name, READONLYREASON == ReadOnlyReason::Folder
                                    ? "Its keys must be rebuilt, which cannot be done in a "
                                      "folder that cannot be written."
                                : READONLYREASON == ReadOnlyReason::OpenElsewhere
                                    ? "Its keys must be rebuilt, which cannot be done while "
                                      "another copy of Scrivelander has it open."
                                    : "Its keys must be rebuilt, which cannot be done to a "
                                      "read-only file.");
        return false;
    }
    if (code == rt::KeyFileMustBeRebuilt) {
        const std::string onAShare = rebuildQuestionOnAShare(LEDGERQUILL, name);
        if (rt::message(!onAShare.empty()
                            ? onAShare
                            : "The keys of " + name + " must be rebuilt before it can be opened.|" +
                                  "Rebuild them now? The entries themselves are not changed.",
                        "Open File", rt::Icon::Question, rt::Button::Yes + rt::Button::No,
                        rt::Button::Yes) != rt::Button::Yes)
            return false;
        LEDGERQUILL.build();
        if (rt::errorCode() == 0) return takeWhatTheFileStores();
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
            why = rt::literal(rt::fileError()) + ".";
            break;
        default:
            why = rt::literal(rt::error()) + ".";
            break;
    }
    explainCannotOpen(name, why);
    return false;
}

// Reads the file in physical order after its header record, inside one transaction: flagged and
// nameless records are removed for good, live entries listed (and their chapters registered).
// Before the first record is removed a backup of the file as it was is kept; when none can be
// kept nothing is removed in this load.
// A file that cannot be read to its end is damaged: the entries read before the damage are
// listed, the teacher is told from which entry on nothing could be read, and nothing of the file
// is removed.
void MainWindow::loadLoop(bool withChapters) {
    collateQueues(LEDGERQUILL.version());
    LEDGERQUILL.begin();
    bool inTransaction = rt::errorCode() == 0;
    const std::int64_t records = LEDGERQUILL.records();
    if (records > 0) ALLQUEUE.reserve(static_cast<std::size_t>(records));
    LEDGERQUILL.set();
    LEDGERQUILL.next();  // the header record
    const auto readFailed = [] {
        return rt::errorCode() != 0 && rt::errorCode() != rt::RecordNotAvailable;
    };
    bool damaged = readFailed();
    rt::ErrorState failure = rt::saveError();
    std::int64_t entriesRead = 0;
    // The chapters already listed in this load: most entries belong to one of a few, and need
    // no look-up in the chapter list.
    std::unordered_set<std::string> chaptersListed;
    std::string chapter;
    // Whether records may be removed, and whether a backup was kept for that.
    bool purging = READONLYREASON == ReadOnlyReason::None;
    bool backedUp = false;
    // The records the undo history leads back to stay in the file, flagged and unlisted, so that
    // a reload of the same file (after a report, for List by Title) leaves every step undoable,
    // and every step taken back can be done again. Another file starts with an empty history.
    std::unordered_set<std::int32_t> undoable;
    for (std::size_t i = 1; i <= UNDOQUEUE.records(); ++i)
        noteRecordsOf(UNDOQUEUE.row(i), undoable);
    for (const RedoStep& redoable : redoSteps) noteRecordsOf(redoable.step, undoable);
    while (!damaged) {
        // Only what lists an entry is read: its report and comments wait until it is shown.
        LEDGERQUILL.next(listedFields());
        if (rt::errorCode() != 0) {
            damaged = readFailed();
            failure = rt::saveError();
            break;
        }
        ++entriesRead;
        if (!isLiveEntry(LDQ)) {
            if (purging && !undoable.contains(LEDGERQUILL.position())) {
                if (!backedUp) {
                    backedUp = true;
                    // The copy is read outside a transaction; this one has written nothing yet.
                    if (inTransaction) LEDGERQUILL.rollback();
                    purging = keepBackup(LEDGERQUILL);
                    if (inTransaction) {
                        LEDGERQUILL.begin();
                        inTransaction = rt::errorCode() == 0;
                    }
                }
                if (purging) LEDGERQUILL.remove();
            }
            continue;
        }
        if (withChapters) {
            chapter.assign(LDQ.CHAPTER.clipped());
            if (!chapter.empty() && !chaptersListed.contains(chapter)) {
                registerChapter();
                if (rt::errorCode() == 0) chaptersListed.insert(chapter);
            }
        }
        // INSERTQUEUE for each entry, done in bulk: rows appended in file order and sorted once
        // stand exactly as inserting each in key order leaves them.
        fillAllRow();
        ALLQUEUE.add();
    }
    if (LISTBYTITLE == 1)
        ALLQUEUE.sort(&AllRow::TITLEKEY);
    else
        ALLQUEUE.sort(&AllRow::NAMEKEY);
    if (damaged) {
        if (inTransaction) LEDGERQUILL.rollback();
        rt::restoreError(failure);
        return tellDamaged(entriesRead + 1);
    }
    if (!inTransaction) return;
    // Removing the old versions is tidying: when it cannot be committed the file stays as it was
    // and the next load tries again. The transaction must not stay open for the saves.
    LEDGERQUILL.commit();
    if (rt::errorCode() != 0) LEDGERQUILL.rollback();
}

// Tells the teacher that the file could not be read from its `firstUnread`-th entry on.
void MainWindow::tellDamaged(std::int64_t firstUnread) {
    const std::string reason = rt::reason();
    const std::string from =
        firstUnread == 1 ? "its first entry" : "entry " + std::to_string(firstUnread);
    rt::message(rt::literal(LEDGERQUILLFILE.str()) + " is damaged: from " + from +
                    " on, its entries could not be read (" + rt::literal(reason) + ").|" +
                    (firstUnread == 1 ? std::string("No entry is listed.")
                                      : "Only the entries before it are listed.") +
                    " Nothing in the file has been changed or removed.",
                "Open File", rt::Icon::Exclamation, rt::Button::Ok, rt::Button::Ok);
}

// A pending entry belongs to the file it was made in, and so do the undo steps: both go before
// another file is opened, created or copied.
void MainWindow::settleBeforeAnotherFile() {
    // The next file is found writable or not as it opens, and told about anew.
    readOnlyNoticeGiven = false;
    DELETEPENDINGADD();
    UNDOQUEUE.free();
    WINDOW.disable(MainFeq::BOOKUNDO);
    newStepDone();
}

void MainWindow::fileNew() {
    if (!settleTypedChanges("Create a New File")) return;
    if (!chooseTarget("Create a New File", LEDGERQUILLFILE, {})) return;
    settleBeforeAnotherFile();
    closeClass();
    LEDGERQUILL.create();
    if (rt::errorCode() != 0) CHECKERROR("Can't Create File", LEDGERQUILLFILE.str());
    LEDGERQUILL.open(driver::kReadWriteDenyWrite);
    if (rt::errorCode() != 0) CHECKERROR("Can't Open New File", LEDGERQUILLFILE.str());
    LDQ.clear();
    stamp(true);
    LEDGERQUILL.add();
    if (rt::errorCode() != 0) CHECKERROR("Can't Add First Record", LEDGERQUILLFILE.str());
    LEDGERQUILL.close();
    enableNewAndCopy();
    OPENLEDGERQUILL();
}

void MainWindow::fileOpen() {
    if (!settleTypedChanges("Open a Different File")) return;
    // With no class file named anywhere yet (the first start: none on the command line, none
    // remembered) there is nothing to open in the dialog's folder: a class file may as well be
    // made as opened, and the teacher is offered both.
    if (LEDGERQUILLFILE.blank() && !LEDGERQUILL.isOpen() && rt::commandLineFile().empty() &&
        readSetting(SETTING::CURRENTFILE).empty()) {
        const int choice = rt::message(
            "No class file is open.|Make a class file for a new class with New File, or open "
            "the class file of a class you already keep with Open File.",
            "Open or Create a Class File", rt::Icon::Question,
            rt::Button::Yes + rt::Button::No + rt::Button::Cancel, rt::Button::Yes,
            {{rt::Button::Yes, "&New File..."}, {rt::Button::No, "&Open File..."}});
        if (choice == rt::Button::Yes) return fileNew();
        if (choice != rt::Button::No) return;
    }
    if (!rt::fileDialog("Open a Different File", LEDGERQUILLFILE, kFilter, rt::FileMode::Open))
        return;
    openChosenFile();
}

void MainWindow::openChosenFile() {
    settleBeforeAnotherFile();
    closeClass();
    enableNewAndCopy();
    OPENLEDGERQUILL();
}

void MainWindow::fileSaveAs() {
    if (!settleTypedChanges("Save File As ...")) return;
    // The dialog starts in the class's folder on its name, which the teacher changes: a copy is
    // mostly kept beside the class it was made from. A path longer than the target name holds
    // is not cut short into another name: the dialog then starts where it did last. Cancelled,
    // the target name is the one given last.
    const decltype(CHANGEFILE) lastGiven = CHANGEFILE;
    if (CHANGEFILE.fits(LEDGERQUILLFILE.str())) CHANGEFILE = LEDGERQUILLFILE;
    if (!chooseTarget("Save File As ...", CHANGEFILE, LEDGERQUILLFILE.str())) {
        CHANGEFILE = lastGiven;
        return;
    }
    settleBeforeAnotherFile();
    closeClass();
    if (rt::errorCode() != 0) CHECKERROR("Can't Close Scrivelander", LEDGERQUILLFILE.str());
    LEDGERQUILL.copy(CHANGEFILE.str());
    if (rt::errorCode() != 0) CHECKERROR("Can't Copy Scrivelander", CHANGEFILE.str());
    LEDGERQUILLFILE = CHANGEFILE;
    enableNewAndCopy();
    OPENLEDGERQUILL();
}

// Restore from Backup: one of the backups of the class shown, chosen from their list, becomes a
// class file of its own under a name the teacher gives, and is opened. The backup stays as it
// was, and so does the class it was kept of unless the teacher agrees to its replacement.
void MainWindow::fileRestore() {
    constexpr const char* title = "Restore from Backup";
    if (LEDGERQUILLFILE.blank()) {
        rt::message(
            "No class file is open, so there is no backup to restore.|Open the class whose "
            "backup you want first: its backups are listed then.",
            title, rt::Icon::Exclamation, rt::Button::Ok, rt::Button::Ok);
        return;
    }
    if (!settleTypedChanges(title)) return;
    const std::vector<Backup> backups = backupsOf(LEDGERQUILLFILE.str());
    if (backups.empty()) {
        rt::message("There is no backup of " + rt::literal(LEDGERQUILLFILE.str()) +
                        " yet.|A backup is kept each time the class is opened and old versions "
                        "of its entries are removed from it.",
                    title, rt::Icon::Information, rt::Button::Ok, rt::Button::Ok);
        return;
    }
    const std::size_t chosen = chooseBackup(LEDGERQUILLFILE.str(), backups);
    if (chosen == 0) return;
    const Backup& backup = backups[chosen - 1];
    // The dialog offers a name beside the class, which the teacher may change.
    std::string offered = LEDGERQUILLFILE.str();
    if (offered.ends_with(".svl")) offered.resize(offered.size() - 4);
    offered += " restored.svl";
    decltype(LEDGERQUILLFILE) target;
    if (target.fits(offered)) target = offered;
    if (!chooseTarget(title, target, backup.path)) return;
    settleBeforeAnotherFile();
    closeClass();
    LDQRecord scratch;
    driver::File from(ledgerquillDeclaration(), &scratch, [&backup] { return backup.path; });
    from.copy(target.str());
    // When the copy fails the class shown before is opened again.
    if (rt::errorCode() != 0)
        CHECKERROR("Can't Restore Backup", target.str());
    else
        LEDGERQUILLFILE = target;
    enableNewAndCopy();
    OPENLEDGERQUILL();
}
