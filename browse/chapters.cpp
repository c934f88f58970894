// The chapter list and its tabs: after ALL, one tab per distinct chapter in the list's order,
// then the find tab when there is one.

#include "browse/globals.h"
#include "browse/main_window_impl.h"
#include "common/equates.h"
#include "common/small_windows.h"
#include "data/ledgerquill.h"

// Tab positions count from 1: ALL, then chapter row i at position i + 1.
MainFeq MainWindow::chapterTab(std::size_t row) const {
    return WINDOW.tabAt(MainFeq::SHEET, static_cast<int>(row) + 1);
}

// Looks the chapter of the record buffer up and adds it in order when it is new.
void MainWindow::registerChapter() {
    if (LDQ.CHAPTER.blank()) return;
    // Entries of one chapter often follow each other: the chapter last found needs no look-up.
    if (CHAPTERQUEUE.pointer() != 0 &&
        CHAPTERQUEUE.row(CHAPTERQUEUE.pointer()).CHAPTER == LDQ.CHAPTER)
        return;
    CAT.CHAPTER = LDQ.CHAPTER;
    CHAPTERQUEUE.get(&ChapterRow::CHAPTER);
    if (rt::errorCode() == 0) return;
    CAT.CHAPTER = LDQ.CHAPTER;
    CHAPTERQUEUE.add(&ChapterRow::CHAPTER);
    if (rt::errorCode() != 0) CHECKERROR("Can't Add Chapter");
}

// Makes sure the chapter of the record buffer has a row and a tab.
void MainWindow::INSERTCHAPTER() {
    if (LDQ.CHAPTER.blank()) return;
    const std::size_t before = CHAPTERQUEUE.records();
    registerChapter();
    if (CHAPTERQUEUE.records() == before) return;
    // One more tab after the last chapter tab (before the find tab); the texts then shift to
    // follow the list's order.
    WINDOW.create(MainFeq::NONE, rt::ControlKind::Tab, MainFeq::SHEET,
                  static_cast<int>(CHAPTERQUEUE.records()) + 1);
    RENAMECATEGORIES();
}

// Removes the chapter of the selected tab, and one tab.
void MainWindow::DELETECHAPTER() {
    // Only a chapter tab names a chapter; on ALL or the find tab there is none to remove.
    const int index = [&] {
        for (int i = 2; i <= WINDOW.tabCount(MainFeq::SHEET); ++i)
            if (WINDOW.tabAt(MainFeq::SHEET, i) == MainFeq(CURRENTTAB)) return i;
        return 0;
    }();
    if (index == 0 || CURRENTTAB == PENDINGFIND) return;
    CHAPTERQUEUE.get(static_cast<std::size_t>(index - 1));
    if (rt::errorCode() != 0) {
        CHECKERROR("Can't Get Sheet Choice");
        return;
    }
    CHAPTERQUEUE.remove();
    WINDOW.destroy(chapterTab(CHAPTERQUEUE.records() + 1));
    RENAMECATEGORIES();
}

// Each chapter tab takes the name of its chapter again, after a chapter came or went.
void MainWindow::RENAMECATEGORIES() {
    const std::size_t rows = CHAPTERQUEUE.records();
    for (std::size_t i = 1; i <= rows; ++i)
        WINDOW.setText(chapterTab(i), CHAPTERQUEUE.row(i).CHAPTER.str());
}

// The first `count` chapter tabs.
void MainWindow::destroyChapterTabs(std::size_t count) {
    for (std::size_t i = count; i >= 1; --i) WINDOW.destroy(chapterTab(i));
}

// The tabs of CHAPTERQUEUE after a load, reusing the `existing` chapter tabs of the load before.
void MainWindow::createChapterTabs(std::size_t existing) {
    const std::size_t rows = CHAPTERQUEUE.records();
    for (std::size_t i = 1; i <= rows; ++i) {
        CHAPTERQUEUE.get(i);
        if (rt::errorCode() != 0) {
            CHECKERROR("Can't Get Chapter");
            continue;
        }
        const MainFeq tab = i <= existing ? chapterTab(i)
                                          : WINDOW.create(MainFeq::NONE, rt::ControlKind::Tab,
                                                          MainFeq::SHEET, static_cast<int>(i) + 1);
        WINDOW.setText(tab, CAT.CHAPTER.str());
    }
    for (std::size_t i = existing; i > rows; --i) WINDOW.destroy(chapterTab(i));
}
