/*
 * Defines the state that the main window's routines and the find dialog share through globals,
 * with one routine to reset it.
 */
#include "browse/globals.h"

rt::Text<40> TITLESTRING;
std::uint8_t LISTBYTITLE;
std::int16_t SHEET;
std::int16_t CURRENTTAB;
rt::Text<24> CURRENTTEXT;
std::int32_t CURRENTPOINTER;
rt::Text<50> CURRENTSORTKEY;
std::uint8_t CURRENTKEYTYPE;
rt::Text<50> NEWSORTKEY;
std::int32_t LETTER;
std::int32_t PENDINGADD;
std::int16_t PENDINGFIND;
std::uint8_t RECORDCHANGED;
// Blank after a cancelled dialog; find() puts it in upper case for a first-version file when case
// is ignored, and markFindText() relies on that.
rt::Text<20> FINDSTRING;
std::uint8_t IGNORECASE;
ReadOnlyReason READONLYREASON;
// Match length in characters for markFindText(): a match at 5 with J 3 marks 5 to 7.
std::int32_t J;

void initBrowseGlobals() {
    TITLESTRING = "'Scrivelander'";
    LISTBYTITLE = 0;
    SHEET = 0;
    CURRENTTAB = 0;
    CURRENTTEXT.clear();
    // At 0, a find without matches rereads no record.
    CURRENTPOINTER = 0;
    CURRENTSORTKEY.clear();
    CURRENTKEYTYPE = 0;
    NEWSORTKEY.clear();
    LETTER = 0;
    PENDINGADD = 0;
    PENDINGFIND = 0;
    RECORDCHANGED = 0;
    FINDSTRING.clear();
    IGNORECASE = 0;
    READONLYREASON = ReadOnlyReason::None;
    J = 0;
}
