#include "browse/queues.h"

rt::Queue<AllRow> ALLQUEUE;
rt::Queue<TabRow> TABQUEUE;
rt::Queue<ChapterRow> CHAPTERQUEUE;
rt::Queue<UndoRow> UNDOQUEUE;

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
