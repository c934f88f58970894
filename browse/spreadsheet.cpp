// Export to Spreadsheet and Import from Spreadsheet: the entries of the class, or of the tab
// shown, to a CSV file a spreadsheet opens; and the rows of such a file added to the class as new
// entries, after the teacher has seen what will be added and what cannot be.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "browse/globals.h"
#include "browse/main_window_impl.h"
#include "browse/transaction.h"
#include "common/equates.h"
#include "common/small_windows.h"
#include "data/ledgerquill.h"
#include "data/spreadsheet.h"
#include "platform/runtime/dialogs.h"
#include "platform/runtime/error.h"

namespace {

constexpr const char* kExportCaption = "Export to Spreadsheet";
constexpr const char* kImportCaption = "Import from Spreadsheet";
constexpr const char* kFilter = "Spreadsheet (CSV)|*.csv|ALL|*.*";
// Paths of the file dialog, as the class file's are kept.
constexpr std::size_t kPathWidth = 255;
// The rows that cannot be taken are listed up to this many; the rest are counted.
constexpr std::size_t kProblemsListed = 12;
// A spreadsheet of a class is far smaller; a larger file is not read into memory.
constexpr long kLargestFile = 256L * 1024 * 1024;

std::string entries(std::size_t n) {
    return n == 1 ? std::string("1 entry") : std::to_string(n) + " entries";
}

// The class file's name with the spreadsheet's extension: what the dialog proposes.
std::string besideClassFile() {
    std::string name = LEDGERQUILLFILE.str();
    const auto slash = name.find_last_of('/');
    const auto dot = name.rfind('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) name.erase(dot);
    return name.empty() ? name : name + ".csv";
}

// The reason of the last failed call of the C library, for the teacher.
std::string systemReason() {
    return std::strerror(errno);
}

// Writes `bytes` to the file `path` (the system's name); "" or why not.
std::string writeFile(const std::string& path, const std::string& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return systemReason();
    std::string why;
    if (std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() || std::fflush(file) != 0)
        why = systemReason();
    if (std::fclose(file) != 0 && why.empty()) why = systemReason();
    if (!why.empty()) std::remove(path.c_str());  // no half-written spreadsheet is left
    return why;
}

// Reads the whole file `path` into `bytes`; "" or why not.
std::string readFile(const std::string& path, std::string& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return systemReason();
    std::string why;
    long size = 0;
    if (std::fseek(file, 0, SEEK_END) != 0 || (size = std::ftell(file)) < 0 ||
        std::fseek(file, 0, SEEK_SET) != 0) {
        why = systemReason();
    } else if (size > kLargestFile) {
        why = "it is larger than a spreadsheet of a class can be";
    } else {
        bytes.resize(static_cast<std::size_t>(size));
        if (std::fread(bytes.data(), 1, bytes.size(), file) != bytes.size()) why = systemReason();
    }
    std::fclose(file);
    return why;
}

}  // namespace

// The entries of the whole class or of the tab shown, in the list's order. Typed changes of the
// displayed entry are kept first, so the file holds what the teacher sees.
void MainWindow::exportToSpreadsheet() {
    if (!LEDGERQUILL.isOpen()) return;
    if (!settleTypedChanges(kExportCaption, Afterwards::ListKept)) return;
    bool wholeClass = true;
    if (CURRENTTEXT != "ALL") {
        const std::string tab = findViewShown() ? std::string("the entries found")
                                                : "the chapter " + rt::literal(CURRENTTEXT.str());
        const int answer = rt::message(
            "Export the entries of the whole class, or only those of " + tab + "?", kExportCaption,
            rt::Icon::Question, rt::Button::Yes + rt::Button::No + rt::Button::Cancel,
            rt::Button::Yes, {{rt::Button::Yes, "&Whole Class"}, {rt::Button::No, "&This Tab"}});
        if (answer == rt::Button::Cancel) return;
        wholeClass = answer == rt::Button::Yes;
    }
    std::string path = besideClassFile();
    if (!rt::fileDialog(kExportCaption, path, kFilter, rt::FileMode::Save, kPathWidth)) return;

    // The entries are read through the record buffer, which shows the displayed entry: it and the
    // file's current record are put back afterwards.
    const LDQRecord shown = LDQ;
    std::string csv;
    appendSpreadsheetHeader(csv);
    std::size_t written = 0;
    rt::ErrorState failure{};
    for (const std::int32_t position : listedPositions(wholeClass)) {
        LEDGERQUILL.get(position);
        if (rt::errorCode() != 0) {
            failure = rt::saveError();
            break;
        }
        if (LDQ.DELETED != 0) continue;  // the new entry not yet saved
        appendSpreadsheetRow(csv, LDQ);
        ++written;
    }
    if (CURRENTPOINTER != 0) LEDGERQUILL.get(CURRENTPOINTER);
    LDQ = shown;
    if (failure.code != 0) {
        rt::restoreError(failure);
        rt::message("The entries could not be read from " + rt::literal(LEDGERQUILLFILE.str()) +
                        " (" + rt::literal(rt::error()) + ").|Nothing has been exported.",
                    kExportCaption, rt::Icon::Exclamation, rt::Button::Ok, rt::Button::Ok);
        return;
    }
    const std::string why = writeFile(path, csv);
    if (!why.empty()) {
        rt::message(rt::literal(path) + " could not be written: " + rt::literal(why) +
                        ".|Nothing has been exported.",
                    kExportCaption, rt::Icon::Exclamation, rt::Button::Ok, rt::Button::Ok);
        return;
    }
    rt::message(entries(written) + (written == 1 ? " was" : " were") + " exported to " +
                    rt::literal(path) + ".",
                kExportCaption, rt::Icon::Information, rt::Button::Ok, rt::Button::Ok);
}

// The rows of a spreadsheet file added as new entries, in one transaction and as one step of
// Undo, once the teacher has seen how many will be added and which rows cannot be taken.
void MainWindow::importFromSpreadsheet() {
    if (!LEDGERQUILL.isOpen()) return;
    if (!settleTypedChanges(kImportCaption, Afterwards::ListKept)) return;
    std::string path;
    if (!rt::fileDialog(kImportCaption, path, kFilter, rt::FileMode::Open, kPathWidth)) return;
    const std::string name = rt::literal(path);
    const std::string nothingAdded = "|Nothing has been added to the class.";
    std::string bytes;
    const std::string unread = readFile(path, bytes);
    if (!unread.empty()) {
        rt::message(name + " could not be read: " + rt::literal(unread) + "." + nothingAdded,
                    kImportCaption, rt::Icon::Exclamation, rt::Button::Ok, rt::Button::Ok);
        return;
    }
    SpreadsheetRead read = readSpreadsheet(bytes);
    bytes = std::string();
    if (!read.refusal.empty()) {
        rt::message(name + " cannot be imported.|" + read.refusal + nothingAdded, kImportCaption,
                    rt::Icon::Exclamation, rt::Button::Ok, rt::Button::Ok);
        return;
    }

    // What the teacher sees before anything is written.
    std::string left;
    const std::size_t problems = read.problems.size();
    if (problems > 0) {
        left = problems == 1
                   ? "|1 row cannot be taken and is left out:"
                   : "|" + std::to_string(problems) + " rows cannot be taken and are left out:";
        for (std::size_t i = 0; i < problems && i < kProblemsListed; ++i)
            left += "|Line " + std::to_string(read.problems[i].line) + ": " +
                    rt::literal(read.problems[i].why) + ".";
        if (problems > kProblemsListed)
            left += "|... and " + std::to_string(problems - kProblemsListed) + " more rows.";
    }
    if (!read.skippedColumns.empty()) {
        left += "|Columns skipped, as their names are not those of an entry's fields: ";
        for (std::size_t i = 0; i < read.skippedColumns.size(); ++i)
            left += (i > 0 ? ", " : "") + rt::literal(read.skippedColumns[i]);
        left += ".";
    }
    const std::size_t count = read.entries.size();
    if (count == 0) {
        rt::message("No row of " + name + " can be added to the class." + left + nothingAdded,
                    kImportCaption, rt::Icon::Exclamation, rt::Button::Ok, rt::Button::Ok);
        return;
    }
    if (rt::message(name + " holds " + entries(count) + " to add to the class." + left + "|Add " +
                        (count == 1 ? std::string("it") : "the " + entries(count)) +
                        " now? Undo takes the whole import back.",
                    kImportCaption, rt::Icon::Question, rt::Button::Yes + rt::Button::Cancel,
                    rt::Button::Yes, {{rt::Button::Yes, "&Add"}}) != rt::Button::Yes)
        return;

    DELETEPENDINGADD();
    const LDQRecord shown = LDQ;
    std::int32_t first = 0, last = 0;
    {
        Transaction transaction;
        bool added = transaction.ok();
        for (std::size_t i = 0; added && i < count; ++i) {
            LDQ = read.entries[i].entry;
            BUILDKEYS();
            stamp(true);
            LEDGERQUILL.add();
            added = rt::errorCode() == 0;
            if (i == 0) first = LEDGERQUILL.position();
            last = LEDGERQUILL.position();
        }
        // The file gives the records of one transaction positions one after the other, which
        // the undo step holds as a range.
        if (added && last - first + 1 != static_cast<std::int32_t>(count)) {
            rt::setError(rt::FileSystemError, "the records were not given consecutive positions");
            added = false;
        }
        if (!added || !transaction.commit()) {
            const std::string why = rt::error();
            LDQ = shown;
            if (CURRENTPOINTER != 0) LEDGERQUILL.get(CURRENTPOINTER);
            rt::message(name +
                            " could not be imported: the class file did not take its "
                            "entries (" +
                            rt::literal(why) + ")." + nothingAdded,
                        kImportCaption, rt::Icon::Exclamation, rt::Button::Ok, rt::Button::Ok);
            return;
        }
    }
    for (std::int32_t p = first; p <= last; ++p) {
        LEDGERQUILL.get(p);
        INSERTQUEUE();
        INSERTCHAPTER();
    }
    if (CURRENTTEXT != "ALL" && !findViewShown()) refreshTabQueue();
    UNDO.ACTION = 5;
    UNDO.SORTKEY = CURRENTSORTKEY;
    UNDO.KEYTYPE = CURRENTKEYTYPE;
    UNDO.POINTER = first;
    UNDO.OLDPOINTER = last;
    UNDOQUEUE.add();
    newStepDone();
    enableCommand(MainFeq::BOOKUNDO);
    // The entry shown stays shown; in a class that had none, the first of the list is.
    if (CURRENTPOINTER == 0) WINDOW.select(MainFeq::BOOKLIST, 1);
    SELECTCURRENTENTRY();
    DISPLAYSELECTION();
    WINDOW.display(MainFeq::BOOKLIST);
    WINDOW.select(MainFeq::BOOKLIST);
}

// The imported entries leave the list, flagged, in one transaction. False when the file refused;
// the teacher has been told and the step stays, to be tried again.
bool MainWindow::undoImport(const UndoRow& step) {
    {
        Transaction transaction;
        bool done = transaction.ok();
        for (std::int32_t p = step.POINTER; done && p <= step.OLDPOINTER; ++p) {
            LEDGERQUILL.get(p);
            if (rt::errorCode() == rt::RecordNotAvailable) continue;
            if (rt::errorCode() == 0 && LDQ.DELETED == 0) {
                LDQ.DELETED = 1;
                LEDGERQUILL.put();
            }
            done = rt::errorCode() == 0;
        }
        if (!done || !transaction.commit()) {
            CHECKERROR("Can't Undo", LEDGERQUILLFILE.str());
            return false;
        }
    }
    const bool findRows = findViewShown();
    for (std::int32_t p = step.POINTER; p <= step.OLDPOINTER; ++p) deleteRowsOf(p, findRows);
    if (CURRENTTEXT != "ALL" && !findRows) refreshTabQueue();
    return true;
}

// The entries of the import taken back are live and listed again.
bool MainWindow::redoImport(const UndoRow& step) {
    {
        Transaction transaction;
        if (!transaction.ok()) return redoRefused();
        for (std::int32_t p = step.POINTER; p <= step.OLDPOINTER; ++p) {
            LEDGERQUILL.get(p);
            if (rt::errorCode() == 0) {
                LDQ.DELETED = 0;
                LEDGERQUILL.put();
            }
            if (rt::errorCode() != 0) return redoRefused();
        }
        if (!transaction.commit()) return redoRefused();
    }
    for (std::int32_t p = step.POINTER; p <= step.OLDPOINTER; ++p) {
        LEDGERQUILL.get(p);
        INSERTQUEUE();
        INSERTCHAPTER();
    }
    if (CURRENTTEXT != "ALL") refreshTabQueue();
    if (CURRENTPOINTER == 0) WINDOW.select(MainFeq::BOOKLIST, 1);
    SELECTCURRENTENTRY();
    DISPLAYSELECTION();
    WINDOW.display(MainFeq::BOOKLIST);
    WINDOW.select(MainFeq::BOOKLIST);
    return true;
}
