// Find: every entry whose record holds a text, listed on a find tab after the chapter tabs, with
// the text marked in the displayed entry.

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

#include "browse/globals.h"
#include "browse/main_window_impl.h"
#include "common/equates.h"
#include "data/ledgerquill.h"
#include "platform/runtime/charset.h"
#include "platform/runtime/dialogs.h"

namespace {

rt::WindowDeclaration findDeclaration() {
    using rt::control;
    using rt::ControlKind;
    rt::WindowDeclaration w;
    w.caption = "Find Matching Book Entries";
    w.width = 202;
    w.height = 72;
    w.icon = "rozev.bmp";
    w.controls = {
        control(ControlKind::Prompt, DialogFeq::FINDPROMPT, "&Find what:").at(7, 14),
        control(ControlKind::Entry, DialogFeq::FINDSTRING)
            .at(47, 12, 129, 12)
            .pic("s20")
            .use(rt::bind(FINDSTRING)),
        control(ControlKind::Check, DialogFeq::IGNORECASE, "&Ignore Upper/Lower Case")
            .at(47, 33)
            .use(rt::bind(IGNORECASE)),
        control(ControlKind::Button, DialogFeq::OK, "&OK").at(47, 51, 40, 14).isDefault(),
        control(ControlKind::Button, DialogFeq::CANCEL, "&Cancel").at(119, 51, 40, 14),
    };
    return w;
}

// Whether a live record holds the text, looked for in its stored bytes where they lie: as they
// are, or with their letters taken in upper case (the text is then in upper case already).
bool holds(std::string_view bytes, std::string_view needle) {
    static const auto deletedAt =
        static_cast<std::size_t>(ledgerquillDeclaration().fields[EntryField::DELETED].storedOffset);
    if (bytes[deletedAt] == 1) return false;
    if (IGNORECASE == 1) return rt::findIgnoringCase(bytes, needle) != std::string_view::npos;
    return bytes.find(needle) != std::string_view::npos;
}

}  // namespace

void GETFINDSTRING() {
    rt::WindowOf<DialogFeq> window(findDeclaration());
    window.open();
    while (window.accept()) {
        if (window.event() == rt::Event::OpenWindow) window.setIcon("rozev.bmp");
        if (window.event() == rt::Event::CloseWindow) FINDSTRING.clear();  // the close box cancels
        if (window.event() != rt::Event::Accepted) continue;
        if (window.field() == DialogFeq::OK) break;
        if (window.field() == DialogFeq::CANCEL) {
            FINDSTRING.clear();
            break;
        }
    }
    window.close();
}

void MainWindow::find() {
    GETFINDSTRING();
    if (FINDSTRING.blank()) return;
    // The walk reads over the record buffer and the find view shows another entry: typed changes
    // are settled first, as for any step that leaves the displayed entry.
    if (!settleTypedChanges("Find Matching Book Entries", Afterwards::ListKept)) return;
    DELETEPENDINGADD();
    const rt::Text<24> tabText = "Has \"" + FINDSTRING.str() + "\"";
    if (IGNORECASE == 1) FINDSTRING = rt::upper(FINDSTRING.clipped());
    // The stored records hold their texts in Windows-1252: so is the text looked for there. One
    // the file cannot store (the find field refuses such a character) is in no record.
    std::string needle;
    const bool storable = rt::fromUtf8(FINDSTRING.str(), needle);

    // The walk reads over the record buffer; what it held is put back when nothing is found.
    LDQRecord shown;
    std::memcpy(static_cast<void*>(&shown), &LDQ, sizeof LDQ);
    TABQUEUE.clearBuffer();
    TABQUEUE.free();
    LEDGERQUILL.set();
    LEDGERQUILL.next();  // the header record
    // Only the records that hold the text are read into the buffer.
    const auto match = [&needle](std::string_view record) { return holds(record, needle); };
    for (; storable;) {
        LEDGERQUILL.nextWhere(match);
        if (rt::errorCode() != 0) break;
        addFindRow();
    }

    if (TABQUEUE.records() == 0) {
        // The displayed entry is again the file's current record and the buffer's contents.
        if (CURRENTPOINTER != 0) LEDGERQUILL.get(CURRENTPOINTER);
        std::memcpy(static_cast<void*>(&LDQ), &shown, sizeof LDQ);
        WINDOW.display(MainFeq::BOOKLIST);
        rt::message("No Matching Books Were Found", "Find Matching Book Entries", rt::Icon::None,
                    rt::Button::Ok);
        if (PENDINGFIND != 0) {
            removeFindTab();
            WINDOW.post(rt::Event::NewSelection, MainFeq::SHEET);
        }
        return;
    }

    // One find tab at most, always last (chapter tabs come in before it): a find made while
    // there is one lists its matches there.
    const MainFeq tab = PENDINGFIND != 0
                            ? MainFeq(PENDINGFIND)
                            : WINDOW.create(MainFeq::NONE, rt::ControlKind::Tab, MainFeq::SHEET,
                                            static_cast<int>(CHAPTERQUEUE.records()) + 2);
    WINDOW.setText(tab, tabText.str());
    WINDOW.disable(MainFeq::BOOKSAVE);
    WINDOW.disable(MainFeq::BOOKUNDO);
    WINDOW.select(tab);
    CURRENTTAB = static_cast<std::int16_t>(tab);
    PENDINGFIND = static_cast<std::int16_t>(tab);
    redoFollows();
    CURRENTTEXT = tabText;
    bindTabView(true);
    WINDOW.select(MainFeq::BOOKLIST, 1);
    DISPLAYSELECTION();
    WINDOW.display(MainFeq::BOOKLIST);
}

bool MainWindow::findViewShown() const {
    return PENDINGFIND != 0;
}

void MainWindow::addFindRow() {
    TAB.POINTER = LEDGERQUILL.position();
    TAB.KEYTYPE = LDQ.NAMEKEY.blank() ? 2 : 1;
    TAB.SORTKEY = LDQ.NAMEKEY.blank() ? LDQ.TITLEKEY : LDQ.NAMEKEY;
    TAB.NAMEKEY.clear();
    TAB.TITLEKEY.clear();
    TABQUEUE.add(&TabRow::SORTKEY);
}

// The rows stay those of the find; a saved entry stays listed whether or not it still holds the
// text, so that saving never moves the teacher away from it.
void MainWindow::refreshFindRows(std::int32_t previous, bool listSaved) {
    removeTabRowsOf(previous);
    if (listSaved) addFindRow();
    if (TABQUEUE.records() != 0) {
        TABQUEUE.get(TABQUEUE.records());
        return;
    }
    // Nothing left to list: back to the ALL view, as an empty chapter view does.
    WINDOW.select(MainFeq::ALL);
    WINDOW.post(rt::Event::NewSelection, MainFeq::SHEET);
}

// Marks the first occurrence of the find text in last name, first name, title and report; the
// last of them that holds it keeps the focus. Places and lengths are in characters.
void MainWindow::markFindText() {
    const std::string needle = FINDSTRING.str();
    J = static_cast<std::int32_t>(rt::characterCount(needle));
    // As Find searched them: in upper case when case is ignored (the find text is then too).
    const auto searched = [](const auto& field) {
        return IGNORECASE == 1 ? rt::upper(field.clipped()) : field.str();
    };
    const struct {
        MainFeq feq;
        std::string field;
    } fields[] = {
        {MainFeq::LDQ_LASTNAME, searched(LDQ.LASTNAME)},
        {MainFeq::LDQ_FIRSTNAME, searched(LDQ.FIRSTNAME)},
        {MainFeq::LDQ_TITLE, searched(LDQ.TITLE)},
        {MainFeq::LDQ_REPORT, searched(LDQ.REPORT)},
    };
    for (const auto& f : fields) {
        const auto at = static_cast<int>(rt::instring(needle, f.field));
        if (at != 0) WINDOW.select(f.feq, at, at + J - 1);
    }
}

// The user picked another tab: the find tab goes, and Undo and Redo come back if there is
// something to undo or to do again.
void MainWindow::removeFindTab() {
    if (PENDINGFIND == 0) return;
    WINDOW.destroy(MainFeq(PENDINGFIND));
    PENDINGFIND = 0;
    if (UNDOQUEUE.records() != 0) enableCommand(MainFeq::BOOKUNDO);
    redoFollows();
}
