#pragma once
// The main window's variables. initBrowseGlobals() gives every one of them its initial value, so
// the program and each test start from the same state.

#include <cstdint>

#include "platform/runtime/text.h"

extern rt::Text<40> TITLESTRING;  // first part of the main window's caption
extern std::uint8_t LISTBYTITLE;  // 1 while "List by Title" is ticked
extern std::int16_t SHEET;        // value of the main window's sheet (not read)
extern std::int16_t CURRENTTAB;   // the selected tab
// Text of the selected tab: "ALL", a chapter or the find tab's text. Holds a chapter's full 24
// characters, so two chapters that begin alike stay apart.
extern rt::Text<24> CURRENTTEXT;
extern std::int32_t CURRENTPOINTER;  // record position of the displayed entry
// Key of the entry to select again and of the row being moved to; the full 50 characters of the
// list's keys, so an entry with a long name and title is found again after a save.
extern rt::Text<50> CURRENTSORTKEY;
extern std::uint8_t CURRENTKEYTYPE;  // 1 name key, 2 title key
extern rt::Text<50> NEWSORTKEY;
extern std::int32_t LETTER;         // letter bar, 1 (A) to 26 (Z)
extern std::int32_t PENDINGADD;     // record position of an entry added but not yet saved
extern std::int16_t PENDINGFIND;    // the find tab, 0 if none
extern std::uint8_t RECORDCHANGED;  // 1 once a field of the displayed entry was entered
extern rt::Text<20> FINDSTRING;
extern std::uint8_t IGNORECASE;
// Why the open class file is only read: None while it may be changed. Set as a file is opened;
// every command that would change the file asks it, and nothing is written to the file while it
// is not None. OpenElsewhere: another copy of the program, on this computer or another, has the
// class open, and the teacher chose to read it meanwhile.
enum class ReadOnlyReason : std::uint8_t { None, File, Folder, OpenElsewhere };
extern ReadOnlyReason READONLYREASON;
extern std::int32_t J;

// Every variable above to its initial value.
void initBrowseGlobals();
