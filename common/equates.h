#pragma once
// The control numbers of the program's windows, one enumeration per window (or per family of
// small windows), so a number of one window cannot be handed to another. A command's menu item
// and its toolbar button share one number.

#include "platform/runtime/declaration.h"

// The main window.
enum class MainFeq : int {
    NONE = 0,
    // Menus and their items.
    FILE = 1,
    FILENEW,
    FILEOPEN,
    FILESAVEAS,
    FILESEPARATOR,
    FILEEXIT,
    BOOK,
    BOOKNEW,
    BOOKDUPLICATE,
    BOOKDELETE,
    BOOKSAVE,
    BOOKUNDO,
    BOOKFIND,
    REPORTS,
    HELP,
    HELPCONTENTS,
    HELPSEARCH,
    HELPSEPARATOR,
    HELPABOUT,
    BOOKREDO,
    BOOKTEACHER,
    REPORTSEPARATOR,
    PRINTAGAIN,
    // The class files opened last, at the end of the File menu.
    RECENTSEPARATOR = 30,
    RECENTFILE1,
    RECENTFILE5 = RECENTFILE1 + 4,
    // The sheet, the letter bar and the buttons.
    SHEET = 40,
    ALL,
    LETTER,
    A,
    Z = A + 25,
    // The Reports menu's listings: one number a row of the reports' table (reports/reports.h), in
    // its order, with room for rows to come.
    FIRSTREPORT,
    LASTREPORT = FIRSTREPORT + 10,
    // The list and the entry.
    BOOKLIST = 80,
    PANEL,
    BEGIN,
    LDQ_LASTNAME,
    FIRSTPROMPT,
    LDQ_FIRSTNAME,
    AUTHORPROMPT,
    LDQ_AUTHOR,
    DATEPROMPT,
    LDQ_DATE,
    CHAPTERPROMPT,
    LDQ_CHAPTER,
    TITLEPROMPT,
    LDQ_TITLE,
    LISTBYTITLE,
    REPORTLABEL,
    LDQ_REPORT,
    // Main window: File > Restore from Backup, and the spreadsheet commands of the File menu.
    FILERESTORE,
    FILEEXPORT,
    FILEIMPORT,
};

static_assert(MainFeq::LASTREPORT < MainFeq::BOOKLIST, "the listings' numbers overlap the list's");

// Its letters, recent files and listings count along their ranges.
constexpr bool countedFeq(MainFeq) {
    return true;
}

// The small windows: about, teacher's notes, find and the splash window.
enum class DialogFeq : int {
    NONE = 0,
    // The small windows.
    OK = 120,
    CANCEL,
    STRING1,
    STRING2,
    STRING3,
    STRING12,
    STRING13,
    STRING14,
    IMAGE1,
    GRADEPROMPT,
    LDQ_GRADE,
    COMMENTSLABEL,
    LDQ_COMMENTS,
    MAKERLINE,
    LOGOPANEL,
    LOGO,
    ADDRESS1,
    ADDRESS2,
    ADDRESS3,
    FINDPROMPT,
    FINDSTRING,
    IGNORECASE,
    // The splash window's inset panel and its thin panel.
    PANEL1,
    PANEL2,
    // The Restore from Backup window's list of backups.
    BACKUPLIST,
};
