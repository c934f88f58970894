#pragma once
// The main window's queues: every live entry in ALLQUEUE, the rows of the chapter or find view in
// TABQUEUE, the distinct chapters in CHAPTERQUEUE, and the undo history in UNDOQUEUE.
// ALL, TAB, CAT and UNDO are their row buffers.
//
// Record positions are held in 32 bits, so rows lead back to their records however many saves a
// file has seen.

#include <cstdint>
#include <string_view>

#include "platform/runtime/queue.h"
#include "platform/runtime/text.h"

struct AllRow {
    std::int32_t POINTER = 0;  // record position of the entry
    // No SORTKEY: only find rows have one (a row of every entry would carry 50 blank bytes).
    rt::Text<50> NAMEKEY;
    rt::Text<50> TITLEKEY;
    std::uint8_t KEYTYPE = 0;  // find rows: 1 name key, 2 title key
    rt::Text<24> CHAPTER;      // the chapter's full width, so chapters that begin alike stay apart
};

struct TabRow {
    std::int32_t POINTER = 0;
    rt::Text<50> SORTKEY;
    rt::Text<50> NAMEKEY;
    rt::Text<50> TITLEKEY;
    std::uint8_t KEYTYPE = 0;
};

struct ChapterRow {
    rt::Text<24> CHAPTER;
};

struct UndoRow {
    // 1 added, 3 saved, 4 deleted, 5 imported: the entries at the positions POINTER to
    // OLDPOINTER (an import adds them in one transaction, one after the other)
    std::uint8_t ACTION = 0;
    rt::Text<50> SORTKEY;
    std::uint8_t KEYTYPE = 0;
    std::int32_t POINTER = 0;
    std::int32_t OLDPOINTER = 0;
};

extern rt::Queue<AllRow> ALLQUEUE;
extern rt::Queue<TabRow> TABQUEUE;
extern rt::Queue<ChapterRow> CHAPTERQUEUE;
extern rt::Queue<UndoRow> UNDOQUEUE;

extern AllRow& ALL;
extern TabRow& TAB;
extern ChapterRow& CAT;
extern UndoRow& UNDO;

// Empties the queues and their buffers.
void initQueues();

// Lists the queues' rows as the open class file keeps its keys: a file of the second version by
// the desktop's collation, one of the first version by compareListed.
void collateQueues(int fileVersion);

// The letter of the letter bar (1 for A to 26 for Z) a listed key is filed under, as the
// queues order it.
std::int32_t letterOf(std::string_view key);
