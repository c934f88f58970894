/*
 * Defines the window's shared queues and the row references into them, and picks the ordering that
 * both the rows and the letter bar follow.
 */
#include "browse/queues.h"

rt::Queue<AllRow> ALLQUEUE;
rt::Queue<TabRow> TABQUEUE;
rt::Queue<ChapterRow> CHAPTERQUEUE;
rt::Queue<UndoRow> UNDOQUEUE;

// Bound after the queues above, since objects in one file are initialized in order of definition.
AllRow& ALL = ALLQUEUE.buffer();
TabRow& TAB = TABQUEUE.buffer();
ChapterRow& CAT = CHAPTERQUEUE.buffer();
UndoRow& UNDO = UNDOQUEUE.buffer();

void initQueues() {
    ALLQUEUE.free();
    ALLQUEUE.clearBuffer();
    TABQUEUE.free();
    TABQUEUE.clearBuffer();
    CHAPTERQUEUE.free();
    CHAPTERQUEUE.clearBuffer();
    UNDOQUEUE.free();
    UNDOQUEUE.clearBuffer();
}

void collateQueues(int fileVersion) {
    // Null for version 1, which also sends letterOf to its fallback.
    const rt::Collation* collation = fileVersion >= 2 ? &rt::Collation::desktop() : nullptr;
    ALLQUEUE.collateBy(collation);
    TABQUEUE.collateBy(collation);
    CHAPTERQUEUE.collateBy(collation);
}

std::int32_t letterOf(std::string_view key) {
    if (const rt::Collation* collation = ALLQUEUE.collation()) return collation->letterOf(key);
    // Code 65 ('A') gives 1, 90 ('Z') gives 26.
    return static_cast<std::int32_t>(rt::firstLetterCode(key)) - 64;
}
