#pragma once
// Entries as a spreadsheet file (CSV) and back.
//
// Written: UTF-8 with a byte-order mark, a header row naming the columns (Last Name, First Name,
// Title, Author, Chapter, Date, Grade, Report, Comments), cells separated by commas and quoted
// where they must be, records ending in CR LF; dates as YYYY-MM-DD. A text a spreadsheet would
// run as a formula (one that begins with = + - @, a tab or a carriage return) is written with an
// apostrophe before it, so the spreadsheet shows it as text; reading takes that apostrophe off
// again, so an entry comes back exactly as it was written.
//
// Read: cells separated by commas, semicolons or tabs (whichever the header row uses), with or
// without the byte-order mark, in UTF-8 or, when the bytes are not UTF-8, Windows-1252. Columns
// are found by their names in the header row, in any order, case and blanks ignored; columns of
// other names are skipped. Lines are counted as a text editor counts them, line breaks inside
// quoted cells included.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "data/ledgerquill.h"

// Appends the byte-order mark and the header row.
void appendSpreadsheetHeader(std::string& out);
// Appends the row of one entry.
void appendSpreadsheetRow(std::string& out, const LDQRecord& entry);

// A row that can be added: the line of the file it begins on, and the entry it holds (its
// texts, date and grade; no keys, no stamps, not flagged).
struct SpreadsheetEntry {
    std::int64_t line = 0;
    LDQRecord entry;
};

// A row that cannot be taken, and why, in words for the teacher: "the date
// "31/02/2026" is not a date".
struct SpreadsheetProblem {
    std::int64_t line = 0;
    std::string why;
};

struct SpreadsheetRead {
    // Not empty when the file is not a spreadsheet of entries at all: why, in plain words.
    // Nothing else is then filled.
    std::string refusal;
    std::vector<SpreadsheetEntry> entries;
    std::vector<SpreadsheetProblem> problems;
    // The header's names of the columns that were skipped, as the file spells them.
    std::vector<std::string> skippedColumns;
};

// Reads the bytes of a spreadsheet file.
SpreadsheetRead readSpreadsheet(std::string_view bytes);
// The same into `read`, whose memory is used again.
void readSpreadsheet(std::string_view bytes, SpreadsheetRead& read);
