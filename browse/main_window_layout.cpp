// The main window's declaration: its menu, its controls in tab order, and their bindings; and how
// its controls share the room of a window made larger than declared.

#include <algorithm>
#include <cstddef>
#include <span>
#include <string>

#include "browse/globals.h"
#include "browse/main_window.h"
#include "browse/main_window_impl.h"
#include "common/equates.h"
#include "data/ledgerquill.h"
#include "reports/reports.h"

namespace {

using rt::control;
using rt::ControlKind;

rt::ControlDeclaration menu(MainFeq feq, const char* text) {
    return control(ControlKind::Menu, feq, text);
}

rt::ControlDeclaration item(MainFeq feq, const char* text, MainFeq menuFeq) {
    return control(ControlKind::Item, feq, text).in(menuFeq);
}

rt::ControlDeclaration separator(MainFeq feq, MainFeq menuFeq) {
    return control(ControlKind::Separator, feq).in(menuFeq);
}

// A toolbar button: icon, caption in the 6-point font, tip.
rt::ControlDeclaration tool(MainFeq feq, const char* text, const char* icon, const char* tip, int x,
                            int y, int width) {
    return control(ControlKind::Button, feq, text)
        .at(x, y, width, 37)
        .withIcon(icon)
        .withTip(tip)
        .withFont({"MS Sans Serif", 6});
}

rt::ControlDeclaration prompt(MainFeq feq, const char* text, int x, int y) {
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
        menu(MainFeq::FILE, "&File"),
        item(MainFeq::FILENEW, "&New File...", MainFeq::FILE),
        item(MainFeq::FILEOPEN, "&Open File ...", MainFeq::FILE).key("Ctrl+O"),
        item(MainFeq::FILESAVEAS, "&Save File As ...", MainFeq::FILE),
        item(MainFeq::FILEEXPORT, "&Export to Spreadsheet...", MainFeq::FILE),
        item(MainFeq::FILEIMPORT, "&Import from Spreadsheet...", MainFeq::FILE),
        item(MainFeq::FILERESTORE, "Restore from &Backup...", MainFeq::FILE),
        separator(MainFeq::FILESEPARATOR, MainFeq::FILE),
        item(MainFeq::FILEEXIT, "E&xit", MainFeq::FILE).key("Ctrl+Q"),
        menu(MainFeq::BOOK, "&Student"),
        item(MainFeq::BOOKNEW, "&New", MainFeq::BOOK).key("Ctrl+N"),
        item(MainFeq::BOOKDUPLICATE, "&Copy", MainFeq::BOOK),
        item(MainFeq::BOOKDELETE, "&Delete", MainFeq::BOOK).key("Ctrl+D"),
        item(MainFeq::BOOKSAVE, "&Save", MainFeq::BOOK).key("Ctrl+S"),
        item(MainFeq::BOOKUNDO, "&Undo", MainFeq::BOOK).key("Ctrl+Z"),
        item(MainFeq::BOOKREDO, "&Redo", MainFeq::BOOK).key("Ctrl+Shift+Z; Ctrl+Y").disable(),
        item(MainFeq::BOOKFIND, "&Find", MainFeq::BOOK).key("Ctrl+F"),
        item(MainFeq::BOOKTEACHER, "&Teacher Only...", MainFeq::BOOK).key("Ctrl+T"),
        menu(MainFeq::REPORTS, "&Reports"),
    };
    // The Reports menu: one item a row of the reports' table, then Print Last Report Again.
    const std::span<const ReportRow> reports = reportRows();
    for (std::size_t i = 0; i < reports.size(); ++i) {
        const ReportRow& row = reports[i];
        rt::ControlDeclaration c =
            item(MainFeq::FIRSTREPORT + static_cast<int>(i), row.menuText, MainFeq::REPORTS);
        if (*row.hint != '\0') c.withTip(row.hint);
        if (*row.key != '\0') c.key(row.key);
        w.controls.push_back(c);
    }
    const std::vector<rt::ControlDeclaration> afterReports = {
        separator(MainFeq::REPORTSEPARATOR, MainFeq::REPORTS),
        item(MainFeq::PRINTAGAIN, "&Print Last Report Again", MainFeq::REPORTS).key("Ctrl+P"),
        menu(MainFeq::HELP, "&Help"),
        item(MainFeq::HELPCONTENTS, "&How to Use...", MainFeq::HELP)
            .act(Std::HelpContents)
            .key("F1"),
        item(MainFeq::HELPSEARCH, "&Search Help...", MainFeq::HELP).act(Std::HelpSearch),
        separator(MainFeq::HELPSEPARATOR, MainFeq::HELP),
        item(MainFeq::HELPABOUT, "&About Scrivelander ...", MainFeq::HELP),

        control(ControlKind::Sheet, MainFeq::SHEET).at(3, 3, 417, 245).use(rt::bind(SHEET)),
        control(ControlKind::Tab, MainFeq::ALL, "ALL").in(MainFeq::SHEET),
        control(ControlKind::Option, MainFeq::LETTER).use(rt::bind(LETTER)),
    };
    w.controls.insert(w.controls.end(), afterReports.begin(), afterReports.end());
    for (int n = 1; n <= 26; ++n) {
        const std::string icon =
            n == 1 ? "LA.ICO" : std::string(1, static_cast<char>('A' + n - 1)) + ".ICO";
        w.controls.push_back(control(ControlKind::Radio, MainFeq::A + (n - 1))
                                 .in(MainFeq::LETTER)
                                 .val(n)
                                 .at(19 + 13 * (n - 1), 230, 13, 13)
                                 .withIcon(icon)
                                 .withTip(std::string(1, static_cast<char>('A' + n - 1))));
    }
    const std::vector<rt::ControlDeclaration> rest = {
        // The buttons' letters are none of the menu bar's (F S R H) nor the fields' (L I A D T
        // B), so Alt with a field's letter never presses a button.
        tool(MainFeq::BOOKNEW, "Ne&w", "book2.ICO", "Add New Book", 205, 20, 33),
        tool(MainFeq::BOOKDUPLICATE, "&Copy", "bookcopy.ICO", "Create Duplicate Book", 238, 20, 33),
        tool(MainFeq::BOOKDELETE, "D&elete", "cancel.ICO", "Delete Book", 271, 20, 33),
        tool(MainFeq::BOOKSAVE, "Sa&ve", "save.ICO", "Save Book Contents", 304, 20, 33),
        tool(MainFeq::BOOKUNDO, "&Undo", "undo.ICO", "Undo Last Operation", 337, 20, 33),
        tool(MainFeq::BOOKFIND, "Fi&nd", "bookfind.ICO", "Find Matching Books", 370, 20, 33),
        tool(MainFeq::BOOKTEACHER, "Teacher &Only", "note.ICO", "Grades and Comments", 348, 185,
             63),
        control(ControlKind::List, MainFeq::BOOKLIST)
            .at(9, 21, 185, 114)
            .named("Entries")
            .withFont(bold)
            .indentBy(2)
            .alert(rt::Key::Insert)
            .alert(rt::Key::Delete)
            .alert(rt::Key::Enter)
            .alert(rt::Key::MouseLeft2),
        control(ControlKind::Panel, MainFeq::PANEL).at(199, 62, 213, 73),
        prompt(MainFeq::BEGIN, "&Last Name:", 203, 69),
        control(ControlKind::Entry, MainFeq::LDQ_LASTNAME)
            .at(244, 67, 75, 12)
            .pic("s20")
            .use(rt::bind(LDQ.LASTNAME)),
        prompt(MainFeq::FIRSTPROMPT, "&First:", 326, 69),
        control(ControlKind::Entry, MainFeq::LDQ_FIRSTNAME)
            .at(351, 67, 55, 12)
            .pic("s20")
            .use(rt::bind(LDQ.FIRSTNAME)),
        prompt(MainFeq::AUTHORPROMPT, "&Author:", 203, 86),
        control(ControlKind::Entry, MainFeq::LDQ_AUTHOR)
            .at(244, 84, 75, 12)
            .pic("s20")
            .use(rt::bind(LDQ.AUTHOR)),
        prompt(MainFeq::DATEPROMPT, "&Date:", 326, 86),
        control(ControlKind::Entry, MainFeq::LDQ_DATE)
            .at(351, 84, 55, 12)
            .pic("d1")
            .use(rt::bind(LDQ.DATE)),
        prompt(MainFeq::CHAPTERPROMPT, "Chapter:", 203, 102),
        control(ControlKind::Combo, MainFeq::LDQ_CHAPTER)
            .at(244, 100, 75, 12)
            .pic("s20")
            .use(rt::bind(LDQ.CHAPTER)),
        prompt(MainFeq::TITLEPROMPT, "&Title:", 203, 119),
        control(ControlKind::Entry, MainFeq::LDQ_TITLE)
            .at(244, 116, 140, 12)
            .pic("s45")
            .use(rt::bind(LDQ.TITLE)),
        control(ControlKind::Check, MainFeq::LISTBYTITLE, "&List by Title")
            .at(349, 150)
            .use(rt::bind(LISTBYTITLE)),
        control(ControlKind::String, MainFeq::REPORTLABEL, "Report")
            .at(9, 136)
            .withFont({"MS Sans Serif", 12, true, true, 0xFF0000}),
        control(ControlKind::TextBox, MainFeq::LDQ_REPORT)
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
Growth growthOf(MainFeq feq) {
    using S = Share;
    if (feq >= MainFeq::A && feq <= MainFeq::A + 25) return {S::None, S::All, S::None, S::None};
    switch (feq) {
        case MainFeq::SHEET:
            return {S::None, S::None, S::All, S::All};
        case MainFeq::BOOKLIST:
            return {S::None, S::None, S::All, S::Upper};
        case MainFeq::REPORTLABEL:
            return {S::None, S::Upper, S::None, S::None};
        case MainFeq::LDQ_REPORT:
            return {S::None, S::Upper, S::All, S::Lower};
        case MainFeq::LISTBYTITLE:
        case MainFeq::BOOKTEACHER:
            return {S::All, S::Upper, S::None, S::None};
        case MainFeq::BOOKNEW:
        case MainFeq::BOOKDUPLICATE:
        case MainFeq::BOOKDELETE:
        case MainFeq::BOOKSAVE:
        case MainFeq::BOOKUNDO:
        case MainFeq::BOOKFIND:
        case MainFeq::PANEL:
        case MainFeq::BEGIN:
        case MainFeq::LDQ_LASTNAME:
        case MainFeq::FIRSTPROMPT:
        case MainFeq::LDQ_FIRSTNAME:
        case MainFeq::AUTHORPROMPT:
        case MainFeq::LDQ_AUTHOR:
        case MainFeq::DATEPROMPT:
        case MainFeq::LDQ_DATE:
        case MainFeq::CHAPTERPROMPT:
        case MainFeq::LDQ_CHAPTER:
        case MainFeq::TITLEPROMPT:
        case MainFeq::LDQ_TITLE:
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
        const auto feq = MainFeq(c.feq);
        const Growth g = growthOf(feq);
        if (c.kind == rt::ControlKind::Item || !WINDOW.exists(feq)) continue;
        if (g.right == Share::None && g.down == Share::None && g.wider == Share::None &&
            g.taller == Share::None)
            continue;
        rt::Placement p = WINDOW.placement(feq);
        p.x = c.x + amount(g.right, extraWidth);
        p.y = c.y + amount(g.down, extraHeight);
        if (g.wider != Share::None) p.width = c.width + amount(g.wider, extraWidth);
        if (g.taller != Share::None) p.height = c.height + amount(g.taller, extraHeight);
        WINDOW.setPlacement(feq, p);
    }
}
