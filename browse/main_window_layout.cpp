// The main window's declaration: its menu, its controls in tab order, and their bindings; and how
// its controls share the room of a window made larger than declared.

#include <algorithm>
#include <string>

#include "browse/globals.h"
#include "browse/main_window.h"
#include "browse/main_window_impl.h"
#include "common/equates.h"
#include "data/ledgerquill.h"

namespace {

using rt::control;
using rt::ControlKind;

rt::ControlDeclaration menu(int feq, const char* text) {
    return control(ControlKind::Menu, feq, text);
}

rt::ControlDeclaration item(int feq, const char* text, int menuFeq) {
    return control(ControlKind::Item, feq, text).in(menuFeq);
}

rt::ControlDeclaration separator(int feq, int menuFeq) {
    return control(ControlKind::Separator, feq).in(menuFeq);
}

// A toolbar button: icon, caption in the 6-point font, tip.
rt::ControlDeclaration tool(int feq, const char* text, const char* icon, const char* tip, int x,
                            int y, int width) {
    return control(ControlKind::Button, feq, text)
        .at(x, y, width, 37)
        .withIcon(icon)
        .withTip(tip)
        .withFont({"MS Sans Serif", 6});
}

rt::ControlDeclaration prompt(int feq, const char* text, int x, int y) {
    return control(ControlKind::Prompt, feq, text).at(x, y);
}

}  // namespace

rt::WindowDeclaration mainWindowDeclaration() {
    rt::WindowDeclaration w;
    w.width = 424;
    w.height = 252;
    w.frame = rt::WindowDeclaration::Frame::Resizable;
    w.icon = "book.ico";
    w.modal = false;
    w.font = {"MS Sans Serif", 8};
    w.acceptsFiles = true;

    const rt::Font bold{"MS Sans Serif", 8, true};
    using Std = rt::ControlDeclaration::Standard;
    w.controls = {
        menu(FEQ::FILE, "&File"),
        item(FEQ::FILENEW, "&New File...", FEQ::FILE),
        item(FEQ::FILEOPEN, "&Open File ...", FEQ::FILE).key("Ctrl+O"),
        item(FEQ::FILESAVEAS, "&Save File As ...", FEQ::FILE),
        item(FEQ::FILEEXPORT, "&Export to Spreadsheet...", FEQ::FILE),
        item(FEQ::FILEIMPORT, "&Import from Spreadsheet...", FEQ::FILE),
        separator(FEQ::FILESEPARATOR, FEQ::FILE),
        item(FEQ::FILEEXIT, "E&xit", FEQ::FILE).key("Ctrl+Q"),
        menu(FEQ::BOOK, "&Student"),
        item(FEQ::BOOKNEW, "&New", FEQ::BOOK).key("Ctrl+N"),
        item(FEQ::BOOKDUPLICATE, "&Copy", FEQ::BOOK),
        item(FEQ::BOOKDELETE, "&Delete", FEQ::BOOK).key("Ctrl+D"),
        item(FEQ::BOOKSAVE, "&Save", FEQ::BOOK).key("Ctrl+S"),
        item(FEQ::BOOKUNDO, "&Undo", FEQ::BOOK).key("Ctrl+Z"),
        item(FEQ::BOOKREDO, "&Redo", FEQ::BOOK).key("Ctrl+Shift+Z; Ctrl+Y").disable(),
        item(FEQ::BOOKFIND, "&Find", FEQ::BOOK).key("Ctrl+F"),
        item(FEQ::BOOKTEACHER, "&Teacher Only...", FEQ::BOOK).key("Ctrl+T"),
        menu(FEQ::REPORTS, "&Reports"),
        item(FEQ::STUDENTREPORT, "Print by &Student", FEQ::REPORTS),
        item(FEQ::AUTHORREPORT, "Print by &Author", FEQ::REPORTS),
        item(FEQ::TITLEREPORT, "Print by &Title", FEQ::REPORTS),
        item(FEQ::DATEREPORT, "Print by &Date", FEQ::REPORTS),
        item(FEQ::CHAPTERREPORT, "Print by &Chapter", FEQ::REPORTS),
        item(FEQ::GRADEREPORT, "Print by &Grade", FEQ::REPORTS),
        separator(FEQ::REPORTSEPARATOR, FEQ::REPORTS),
        item(FEQ::PRINTAGAIN, "&Print Last Report Again", FEQ::REPORTS).key("Ctrl+P"),
        menu(FEQ::HELP, "&Help"),
        item(FEQ::HELPCONTENTS, "&How to Use...", FEQ::HELP).act(Std::HelpContents).key("F1"),
        item(FEQ::HELPSEARCH, "&Search Help...", FEQ::HELP).act(Std::HelpSearch),
        separator(FEQ::HELPSEPARATOR, FEQ::HELP),
        item(FEQ::HELPABOUT, "&About Scrivelander ...", FEQ::HELP),

        control(ControlKind::Sheet, FEQ::SHEET).at(3, 3, 417, 245).use(rt::bind(SHEET)),
        control(ControlKind::Tab, FEQ::ALL, "ALL").in(FEQ::SHEET),
        control(ControlKind::Option, FEQ::LETTER).use(rt::bind(LETTER)),
    };
    for (int n = 1; n <= 26; ++n) {
        const std::string icon =
            n == 1 ? "LA.ICO" : std::string(1, static_cast<char>('A' + n - 1)) + ".ICO";
        w.controls.push_back(control(ControlKind::Radio, FEQ::A + n - 1)
                                 .in(FEQ::LETTER)
                                 .val(n)
                                 .at(19 + 13 * (n - 1), 230, 13, 13)
                                 .withIcon(icon)
                                 .withTip(std::string(1, static_cast<char>('A' + n - 1))));
    }
    const std::vector<rt::ControlDeclaration> rest = {
        // The buttons' letters are none of the menu bar's (F S R H) nor the fields' (L I A D T
        // B), so Alt with a field's letter never presses a button.
        tool(FEQ::NEW, "Ne&w", "book2.ICO", "Add New Book", 205, 20, 33),
        tool(FEQ::DUPLICATE, "&Copy", "bookcopy.ICO", "Create Duplicate Book", 238, 20, 33),
        tool(FEQ::DELETE, "D&elete", "cancel.ICO", "Delete Book", 271, 20, 33),
        tool(FEQ::SAVE, "Sa&ve", "save.ICO", "Save Book Contents", 304, 20, 33),
        tool(FEQ::UNDO, "&Undo", "undo.ICO", "Undo Last Operation", 337, 20, 33),
        tool(FEQ::FIND, "Fi&nd", "bookfind.ICO", "Find Matching Books", 370, 20, 33),
        tool(FEQ::TEACHER, "Teacher &Only", "note.ICO", "Grades and Comments", 348, 185, 63),
        control(ControlKind::List, FEQ::BOOKLIST)
            .at(9, 21, 185, 114)
            .named("Entries")
            .withFont(bold)
            .indentBy(2)
            .alert(rt::Key::Insert)
            .alert(rt::Key::Delete)
            .alert(rt::Key::Enter)
            .alert(rt::Key::MouseLeft2),
        control(ControlKind::Panel, FEQ::PANEL).at(199, 62, 213, 73),
        prompt(FEQ::BEGIN, "&Last Name:", 203, 69),
        control(ControlKind::Entry, FEQ::LDQ_LASTNAME)
            .at(244, 67, 75, 12)
            .pic("s20")
            .use(rt::bind(LDQ.LASTNAME)),
        prompt(FEQ::FIRSTPROMPT, "&First:", 326, 69),
        control(ControlKind::Entry, FEQ::LDQ_FIRSTNAME)
            .at(351, 67, 55, 12)
            .pic("s20")
            .use(rt::bind(LDQ.FIRSTNAME)),
        prompt(FEQ::AUTHORPROMPT, "&Author:", 203, 86),
        control(ControlKind::Entry, FEQ::LDQ_AUTHOR)
            .at(244, 84, 75, 12)
            .pic("s20")
            .use(rt::bind(LDQ.AUTHOR)),
        prompt(FEQ::DATEPROMPT, "&Date:", 326, 86),
        control(ControlKind::Entry, FEQ::LDQ_DATE)
            .at(351, 84, 55, 12)
            .pic("d1")
            .use(rt::bind(LDQ.DATE)),
        prompt(FEQ::CHAPTERPROMPT, "Chapter:", 203, 102),
        control(ControlKind::Combo, FEQ::LDQ_CHAPTER)
            .at(244, 100, 75, 12)
            .pic("s20")
            .use(rt::bind(LDQ.CHAPTER)),
        prompt(FEQ::TITLEPROMPT, "&Title:", 203, 119),
        control(ControlKind::Entry, FEQ::LDQ_TITLE)
            .at(244, 116, 140, 12)
            .pic("s45")
            .use(rt::bind(LDQ.TITLE)),
        control(ControlKind::Check, FEQ::LISTBYTITLE, "&List by Title")
            .at(349, 150)
            .use(rt::bind(LISTBYTITLE)),
        control(ControlKind::String, FEQ::REPORTLABEL, "Report")
            .at(9, 136)
            .withFont({"MS Sans Serif", 12, true, true, 0xFF0000}),
        control(ControlKind::TextBox, FEQ::LDQ_REPORT)
            .at(9, 150, 330, 72)
            .withFont(bold)
            .use(rt::bind(LDQ.REPORT)),
    };
    w.controls.insert(w.controls.end(), rest.begin(), rest.end());
    return w;
}

namespace {

// A part of the extra room a window larger than declared gives, across or down: none, all of it,
// or the upper or lower half of it (the upper takes the odd unit).
enum class Share { None, All, Upper, Lower };

int amount(Share share, int extra) {
    switch (share) {
        case Share::All:
            return extra;
        case Share::Upper:
            return extra - extra / 2;
        case Share::Lower:
            return extra / 2;
        default:
            return 0;
    }
}

// How a control moves right and down, and grows wider and taller, with that room.
struct Growth {
    Share right = Share::None, down = Share::None, wider = Share::None, taller = Share::None;
};

// The list takes the upper half of the extra height and the report box the lower half, both the
// whole extra width; the toolbar, the fields and the buttons beside the report keep their places
// at the right, and the letter buttons stay at the bottom.
Growth growthOf(int feq) {
    using S = Share;
    if (feq >= FEQ::A && feq <= FEQ::A + 25) return {S::None, S::All, S::None, S::None};
    switch (feq) {
        case FEQ::SHEET:
            return {S::None, S::None, S::All, S::All};
        case FEQ::BOOKLIST:
            return {S::None, S::None, S::All, S::Upper};
        case FEQ::REPORTLABEL:
            return {S::None, S::Upper, S::None, S::None};
        case FEQ::LDQ_REPORT:
            return {S::None, S::Upper, S::All, S::Lower};
        case FEQ::LISTBYTITLE:
        case FEQ::TEACHER:
            return {S::All, S::Upper, S::None, S::None};
        case FEQ::NEW:
        case FEQ::DUPLICATE:
        case FEQ::DELETE:
        case FEQ::SAVE:
        case FEQ::UNDO:
        case FEQ::FIND:
        case FEQ::PANEL:
        case FEQ::BEGIN:
        case FEQ::LDQ_LASTNAME:
        case FEQ::FIRSTPROMPT:
        case FEQ::LDQ_FIRSTNAME:
        case FEQ::AUTHORPROMPT:
        case FEQ::LDQ_AUTHOR:
        case FEQ::DATEPROMPT:
        case FEQ::LDQ_DATE:
        case FEQ::CHAPTERPROMPT:
        case FEQ::LDQ_CHAPTER:
        case FEQ::TITLEPROMPT:
        case FEQ::LDQ_TITLE:
            return {S::All, S::None, S::None, S::None};
        default:
            return {};
    }
}

}  // namespace

// At its declared size the window is laid out as declared; every control is placed from its
// declared place, so growing and shrinking back leaves no drift.
void MainWindow::fitToWindow() {
    static const rt::WindowDeclaration declared = mainWindowDeclaration();
    const int extraWidth = std::max(0, WINDOW.clientWidth() - declared.width);
    const int extraHeight = std::max(0, WINDOW.clientHeight() - declared.height);
    for (const rt::ControlDeclaration& c : declared.controls) {
        const Growth g = growthOf(c.feq);
        if (c.kind == rt::ControlKind::Item || !WINDOW.exists(c.feq)) continue;
        if (g.right == Share::None && g.down == Share::None && g.wider == Share::None &&
            g.taller == Share::None)
            continue;
        rt::Placement p = WINDOW.placement(c.feq);
        p.x = c.x + amount(g.right, extraWidth);
        p.y = c.y + amount(g.down, extraHeight);
        if (g.wider != Share::None) p.width = c.width + amount(g.wider, extraWidth);
        if (g.taller != Share::None) p.height = c.height + amount(g.taller, extraHeight);
        WINDOW.setPlacement(c.feq, p);
    }
}
