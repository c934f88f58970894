// Find: every entry whose record holds a text, listed on a find tab after the chapter tabs, with
// the text marked in the displayed entry.

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "browse/find_text.h"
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

// Whether a live record of the first version holds the text, looked for in its stored bytes
// where they lie, as one run of characters: as they are, or with their letters taken in upper
// case (the text is then in upper case already).
bool holdsRun(std::string_view bytes, std::string_view needle) {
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
    // A file of the first version holds its texts in Windows-1252: so is the text looked for
    // there, in upper case when case is ignored. One the file cannot store (the find field
    // refuses such a character) is in no record. A file of the second version is searched in
    // its UTF-8, by the text's case folding when case is ignored.
    const bool firstVersion = LEDGERQUILL.version() == 1;
    if (firstVersion && IGNORECASE == 1) FINDSTRING = rt::upper(FINDSTRING.clipped());
    std::string needle;
    const bool storable = !firstVersion || rt::fromUtf8(FINDSTRING.str(), needle);
    const FindText fieldNeedle(firstVersion ? std::string() : FINDSTRING.str(), IGNORECASE == 1);

    // The walk reads over the record buffer; what it held is put back when nothing is found.
    LDQRecord shown;
    std::memcpy(static_cast<void*>(&shown), &LDQ, sizeof LDQ);
    TABQUEUE.clearBuffer();
    TABQUEUE.free();
    LEDGERQUILL.set();
    LEDGERQUILL.next();  // the header record
    // Only the records that hold the text are read into the buffer.
    const auto match = [&](std::string_view record) {
        return firstVersion ? holdsRun(record, needle) : fieldNeedle.heldBy(record);
    };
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
// last of them that holds it keeps the focus. Places and lengths are in characters: the marks
// cover what was found ("Straße" for "STRASSE" when case is ignored in a file of the second
// version).
void MainWindow::markFindText() {
    const std::string text = FINDSTRING.str();
    const bool firstVersion = LEDGERQUILL.version() == 1;
    const FindText needle(firstVersion ? std::string() : text, IGNORECASE == 1);
    const struct {
        MainFeq feq;
        std::string field;
    } fields[] = {
        {MainFeq::LDQ_LASTNAME, LDQ.LASTNAME.str()},
        {MainFeq::LDQ_FIRSTNAME, LDQ.FIRSTNAME.str()},
        {MainFeq::LDQ_TITLE, LDQ.TITLE.str()},
        {MainFeq::LDQ_REPORT, LDQ.REPORT.str()},
    };
    for (const auto& f : fields) {
        if (firstVersion) {
            // As Find searched it: in upper case when case is ignored (the find text is too).
            const std::string searched = IGNORECASE == 1 ? rt::upper(f.field) : f.field;
            J = static_cast<std::int32_t>(rt::characterCount(text));
            const auto at = static_cast<int>(rt::instring(text, searched));
            if (at != 0) WINDOW.select(f.feq, at, at + J - 1);
            continue;
        }
        const FindText::Marks m = needle.in(f.field);
        if (!m.found()) continue;
        J = m.count;
        WINDOW.select(f.feq, m.first, m.first + J - 1);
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

FindText::FindText(std::string utf8, bool ignoreCase) : text_(std::move(utf8)) {
    if (!ignoreCase) return;
    folder_ = &rt::CaseFolder::forDesktop();
    folded_ = folder_->needle(text_);
}

rt::CaseFolder::Match FindText::match(std::string_view field) const {
    if (folder_) return folder_->find(field, folded_);
    const std::size_t at = field.find(text_);
    if (at == std::string_view::npos) return {};
    return {at, text_.size(), true};
}

FindText::Marks FindText::in(std::string_view field) const {
    const rt::CaseFolder::Match m = match(field);
    if (!m.found || m.length == 0) return {};
    return {static_cast<int>(rt::characterCount(field.substr(0, m.start))) + 1,
            static_cast<int>(rt::characterCount(field.substr(m.start, m.length)))};
}

bool FindText::heldBy(std::string_view stored) const {
    // The text fields of an entry, each searched by itself.
    static constexpr int kTextFields[] = {
        EntryField::NAMEKEY, EntryField::TITLEKEY, EntryField::CHAPTER,  EntryField::REPORT,
        EntryField::DATE,    EntryField::GRADE,    EntryField::LASTNAME, EntryField::FIRSTNAME,
        EntryField::TITLE,   EntryField::AUTHOR,   EntryField::COMMENTS,
    };
    // The packed head starts with the Byte and number fields in the declaration's order, and
    // DELETED is the first field.
    static_assert(EntryField::DELETED == 0);
    if (stored[0] == 1) return false;
    for (const int field : kTextFields)
        if (match(LEDGERQUILL.storedText(stored, field)).found) return true;
    return false;
}
