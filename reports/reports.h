#pragma once
// The listings of the Reports menu, one row of the reports' table each: behind a progress window
// the entries a row takes are laid on pages in the order of its key, the preview shows them, and
// Print sends them to the printer. A new listing is one more row (reports/report_table.cpp) and
// its entry in the help's list of reports.

#include <cstddef>
#include <cstdint>
#include <span>

#include "reports/report_layout.h"

// Where a listing's entries come from.
enum class ReportSource : std::uint8_t {
    // Every entry the data file's key `order` holds, in the key's order.
    Key,
    // The entries of the list the main window shows (all, a chapter's or those found), top to
    // bottom as the list stands, whatever order it is in.
    ListShown,
};

// What sets one listing apart from the others.
struct ReportRow {
    // Its item on the Reports menu, with the access letter: "Print by &Student".
    const char* menuText;
    // What its messages are captioned: "Print by Student".
    const char* name;
    // The item's hint, which a status bar shows while the item is highlighted; "" none.
    const char* hint = "";
    // The item's shortcut, "Ctrl+..."; "" none.
    const char* key = "";
    // The data file's key that orders the listing; none for the list shown.
    const char* order = nullptr;
    ReportSource source = ReportSource::Key;
    // Whether the entry in the record buffer goes on the listing, asked of every live entry (the
    // buffer holds the fields a listing prints); null takes them all.
    bool (*takes)() = nullptr;
    // Runs once the listing is asked for, before anything is read: it notes what `takes` and
    // the layout need from the entry the main window shows (CURRENTRECORD). False when there
    // is nothing to print; it has told the teacher why. Null: nothing to note.
    bool (*prepare)() = nullptr;
    ReportLayout layout;
};

// The table, in the order of the Reports menu. Row i's item is MainFeq::FIRSTREPORT + i.
std::span<const ReportRow> reportRows();

// Prints the listing of row `row`; a row of the list shown prints the records at `listed`, the
// positions of the list's rows from the top (those gone or flagged since are passed over). On
// return GLOBALRESPONSE is 1 when the listing reached the end of the data, 2 when it was
// cancelled, failed or had nothing to print. It closes the data file when it is the last user.
void printReport(std::size_t row, std::span<const std::int32_t> listed = {});
