#include "browse/main_window.h"

#include "app/globals.h"
#include "browse/queues.h"
#include "common/equates.h"
#include "common/small_windows.h"
#include "data/ledgerquill.h"
#include "platform/runtime/dialogs.h"
#include "platform/runtime/ini.h"
#include "platform/runtime/window.h"

namespace {

// The main window's procedure: its window and the routines that share it.
struct MainWindow {
    rt::Window WINDOW{mainWindowDeclaration()};

    void run() {
        startUp();
        while (WINDOW.accept()) handleEvent();
        shutDown();
    }

    void startUp() {
        WINDOW.setListSource(FEQ::BOOKLIST, rt::column(ALLQUEUE, &AllRow::NAMEKEY));
        WINDOW.setListSource(FEQ::LDQ_CHAPTER, rt::column(CHAPTERQUEUE, &ChapterRow::CHAPTER));
        rt::setHelpFile("rOzev.hlp");
        WINDOW.open();
        WINDOW.setIcon("rozev.bmp");
        WINDOW.disable(FEQ::UNDO);
        WINDOW.disable(FEQ::BOOKUNDO);
        WINDOW.select(FEQ::ALL);
        LEDGERQUILLFILE = rt::getIni("CurrentFile", "LedgerquillFile", "", "Scrivelander.INI");
    }

    void handleEvent() {
        const int field = WINDOW.field();
        switch (WINDOW.event()) {
            case rt::Event::Accepted: return accepted(field);
            case rt::Event::Selected: return selected(field);
            case rt::Event::AlertKey: return alertKey(field);
            default: return;
        }
    }

    void accepted(int field) {
        switch (field) {
            case FEQ::TEACHER:
                rt::beep(rt::Beep::Asterisk);
                TEACHERWIN();
                return;
            case FEQ::FILEEXIT:
                WINDOW.post(rt::Event::CloseWindow);
                return;
            case FEQ::HELPABOUT:
                ABOUTLEDGERQUILL();
                return;
            default:
                return;
        }
    }

    // Entering an entry field marks the entry as changed and offers Save; on the find tab only
    // the chapter does, since the other fields show matches there, not edits.
    void selected(int field) {
        switch (field) {
            case FEQ::LDQ_LASTNAME:
            case FEQ::LDQ_FIRSTNAME:
            case FEQ::LDQ_AUTHOR:
            case FEQ::LDQ_DATE:
            case FEQ::LDQ_TITLE:
            case FEQ::LDQ_REPORT:
                if (PENDINGFIND != 0) {
                    WINDOW.disable(FEQ::SAVE);
                    WINDOW.disable(FEQ::BOOKSAVE);
                    return;
                }
                break;
            case FEQ::LDQ_CHAPTER:
                break;
            default:
                return;
        }
        WINDOW.enable(FEQ::SAVE);
        WINDOW.enable(FEQ::BOOKSAVE);
        RECORDCHANGED = 1;
    }

    void alertKey(int field) {
        if (field != FEQ::BOOKLIST) return;
        switch (WINDOW.keyCode()) {
            case rt::Key::Insert:
                WINDOW.post(rt::Event::Accepted, FEQ::BOOKNEW);
                return;
            case rt::Key::Delete:
                WINDOW.post(rt::Event::Accepted, FEQ::BOOKDELETE);
                return;
            case rt::Key::Enter:
            case rt::Key::MouseLeft2:
                WINDOW.select(FEQ::LDQ_REPORT);
                return;
            default:
                return;
        }
    }

    // Changes of the displayed entry that were not saved are lost; a pending new entry stays in
    // the file flagged, and the next load removes it.
    void shutDown() {
        if (LEDGERQUILL.isOpen()) LEDGERQUILL.close();
        WINDOW.close();
    }
};

}  // namespace

void DISPLAYLEDGERQUILL() {
    MainWindow procedure;
    procedure.run();
}
