// Windows as keyboard, screen-reader and drag-and-drop users meet them: access keys, tab
// switching, accessible names, dropped files and readable colours.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPalette>
#include <cctype>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/qt/internal/convert.h"
#include "platform/qt/internal/window_impl.h"
#include "platform/runtime/window.h"
#include "platform/testing/scripted_user.h"
#include "tests/support/scripted_test.h"

namespace {

using rt::control;
using rt::ControlKind;
using rt::Event;

enum : int {
    FILEMENU = 1,
    OPENITEM,
    EDITMENU,
    FIRSTPROMPT,
    FIRST,
    LASTPROMPT,
    LAST,
    LISTBYNAME,
    LETTERS,
    LETTERA,
    NOTESLABEL,
    NOTES,
    ROWS,
    GO,
    SHEET,
    TAB1,
    TAB2,
    TAB3,
    WARNING,
};

class DesktopConventions : public testing_support::ScriptedTest {
protected:
    rt::Text<20> first, last;
    rt::Text<40> notes;
    std::uint8_t byName = 0;
    std::int32_t letter = 0;

    rt::WindowDeclaration declaration() {
        rt::WindowDeclaration w;
        w.caption = "Test";
        w.width = 220;
        w.height = 160;
        w.modal = false;
        w.controls = {
            control(ControlKind::Menu, FILEMENU, "&File"),
            control(ControlKind::Item, OPENITEM, "&Open").in(FILEMENU),
            control(ControlKind::Menu, EDITMENU, "&Edit"),
            control(ControlKind::Prompt, FIRSTPROMPT, "&First:").at(5, 5),
            control(ControlKind::Entry, FIRST).at(40, 5, 60, 12).use(rt::bind(first)),
            control(ControlKind::Prompt, LASTPROMPT, "&Last Name:").at(5, 20),
            control(ControlKind::Entry, LAST).at(40, 20, 60, 12).use(rt::bind(last)),
            control(ControlKind::Check, LISTBYNAME, "&List && Sort")
                .at(110, 5)
                .use(rt::bind(byName)),
            control(ControlKind::Option, LETTERS).use(rt::bind(letter)),
            control(ControlKind::Radio, LETTERA)
                .in(LETTERS)
                .val(1)
                .at(110, 20, 13, 13)
                .withIcon("LA.ICO")
                .withTip("A"),
            control(ControlKind::String, NOTESLABEL, "Notes").at(5, 35),
            control(ControlKind::TextBox, NOTES).at(5, 45, 90, 30).use(rt::bind(notes)),
            control(ControlKind::List, ROWS).at(110, 40, 90, 40).named("Entries"),
            control(ControlKind::Button, GO, "&Go").at(110, 85, 40, 14).withTip("Go on now"),
            control(ControlKind::Sheet, SHEET).at(5, 100, 200, 50),
            control(ControlKind::Tab, TAB1, "One").in(SHEET),
            control(ControlKind::Tab, TAB2, "Two").in(SHEET),
            control(ControlKind::Tab, TAB3, "Three").in(SHEET),
            control(ControlKind::String, WARNING, "Warning")
                .at(110, 150)
                .withFont({"", 12, true, true, 0xFF0000}),
        };
        return w;
    }

    // Runs the window until the script closes it; returns the events other than the focus and
    // opening ones.
    std::vector<std::pair<Event, int>> run(rt::WindowDeclaration d,
                                           const std::function<void(rt::Window&)>& onEvent = {}) {
        rt::Window w(std::move(d));
        w.open();
        std::vector<std::pair<Event, int>> seen;
        while (w.accept()) {
            if (onEvent) onEvent(w);
            const Event e = w.event();
            if (e != Event::OpenWindow && e != Event::Selected && e != Event::GainFocus &&
                e != Event::LoseFocus)
                seen.emplace_back(e, w.field());
        }
        return seen;
    }

    QLabel* label(int feq) const {
        rt::Window* w = rt::currentWindow();
        const rt::qt::ControlState* c = w ? w->impl().find(feq) : nullptr;
        return c ? qobject_cast<QLabel*>(c->widget.data()) : nullptr;
    }
};

// The menu bar keeps its letters; a prompt whose letter it takes is given a free one of its text,
// and of two controls with one letter the first in tab order keeps it, the other given a free one.
TEST_F(DesktopConventions, MenuLettersWinAndEachLetterReachesOneControl) {
    std::string menuOnAltF, shownFirst, shownLast, shownList;
    int focusOnAltL = 0;
    user.then([&] {
        shownFirst = label(FIRSTPROMPT)->text().toStdString();
        shownLast = label(LASTPROMPT)->text().toStdString();
        rt::Window* w = rt::currentWindow();
        shownList = qobject_cast<QAbstractButton*>(w->impl().find(LISTBYNAME)->widget.data())
                        ->text()
                        .toStdString();
        user.focus(NOTES);
        user.keys("Alt+F");
    });
    user.then([&] {
        menuOnAltF = user.openMenu();
        user.keys("Escape");
    });
    user.then([&] {
        EXPECT_EQ(user.openMenu(), "");
        user.keys("Alt+L");
    });
    user.then([&] {
        focusOnAltL = user.focused();
        user.closeBox();
    });
    run(declaration());
    EXPECT_EQ(menuOnAltF, "&File");
    EXPECT_EQ(shownFirst, "F&irst:");
    EXPECT_EQ(shownLast, "&Last Name:");
    EXPECT_EQ(shownList, "List && &Sort");
    EXPECT_EQ(focusOnAltL, LAST);
    EXPECT_EQ(byName, 0) << "Alt+L must not tick the check box that lost the letter";
}

// A plain '&' before a mark is not the mark, and a letter is one letter whatever its case: a
// control whose letter is a menu's in the other case gives it up, and each letter the window
// shows reaches the one control that shows it.
TEST_F(DesktopConventions, APlainAmpersandOrALetterOfTheOtherCaseIsNoNewLetter) {
    enum : int { PROMPTA = 50, ENTRYA, PROMPTB, ENTRYB, PROMPTC, ENTRYC, BUTTONX, BUTTONY, CHECKZ };
    rt::Text<20> a, b, c;
    std::uint8_t z = 0;
    rt::WindowDeclaration w;
    w.caption = "Letters";
    w.width = 220;
    w.height = 120;
    w.modal = false;
    w.controls = {
        control(ControlKind::Menu, FILEMENU, "&File"),
        control(ControlKind::Item, OPENITEM, "&Open").in(FILEMENU),
        control(ControlKind::Menu, EDITMENU, "&edit"),
        control(ControlKind::Prompt, PROMPTA, "Tom && &Jerry:").at(5, 5),
        control(ControlKind::Entry, ENTRYA).at(60, 5, 60, 12).use(rt::bind(a)),
        control(ControlKind::Prompt, PROMPTB, "Salt && &Pepper:").at(5, 20),
        control(ControlKind::Entry, ENTRYB).at(60, 20, 60, 12).use(rt::bind(b)),
        control(ControlKind::Prompt, PROMPTC, "&find:").at(5, 35),
        control(ControlKind::Entry, ENTRYC).at(60, 35, 60, 12).use(rt::bind(c)),
        control(ControlKind::Button, BUTTONX, "&Exit").at(5, 60, 40, 14),
        control(ControlKind::Button, BUTTONY, "&&&Quit").at(50, 60, 40, 14),
        control(ControlKind::Check, CHECKZ, "R && &D").at(100, 60).use(rt::bind(z)),
    };
    struct Case {
        int feq;
        const char* shown;  // the text as the window shows it
        const char* letter;
        int reaches;  // the control Alt and the letter give the keyboard to; 0 for a button
    };
    const Case cases[] = {
        {PROMPTA, "Tom && &Jerry:", "j", ENTRYA},
        {PROMPTB, "Salt && &Pepper:", "p", ENTRYB},
        {PROMPTC, "f&ind:", "i", ENTRYC},  // "f" is the File menu's
        {BUTTONX, "E&xit", "x", 0},        // "e" is the edit menu's
        {BUTTONY, "&&&Quit", "q", 0},
        {CHECKZ, "R && &D", "d", CHECKZ},
    };
    std::vector<std::string> clashes;
    std::vector<std::string> shown, letters;
    std::vector<int> reached;
    std::size_t next = 0;
    std::function<void()> step = [&] {
        if (next > 0) reached.push_back(user.focused());
        while (next < std::size(cases) && cases[next].reaches == 0) {
            reached.push_back(0);
            ++next;
        }
        if (next == std::size(cases)) {
            user.closeBox();
            return;
        }
        const Case& at = cases[next++];
        user.focus(at.reaches == ENTRYC ? ENTRYA : ENTRYC);
        user.keys(std::string("Alt+") + static_cast<char>(std::toupper(*at.letter)));
        user.then(step);
    };
    user.then([&] {
        clashes = user.accessKeyClashes();
        rt::Window* win = rt::currentWindow();
        for (const Case& at : cases) {
            const rt::qt::ControlState* state = win->impl().find(at.feq);
            if (auto* l = qobject_cast<QLabel*>(state->widget.data()))
                shown.push_back(l->text().toStdString());
            else
                shown.push_back(
                    qobject_cast<QAbstractButton*>(state->widget.data())->text().toStdString());
            letters.push_back(user.accessKey(at.feq));
        }
        step();
    });
    run(std::move(w));
    EXPECT_EQ(clashes, std::vector<std::string>{});
    ASSERT_EQ(shown.size(), std::size(cases));
    ASSERT_EQ(reached.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].shown);
        EXPECT_EQ(shown[i], cases[i].shown);
        EXPECT_EQ(letters[i], cases[i].letter);
        EXPECT_EQ(reached[i], cases[i].reaches);
    }
}

TEST_F(DesktopConventions, ATextSetAtRunTimeFollowsTheSameRule) {
    std::string shown;
    user.then([&] {
        rt::currentWindow()->setText(GO, "&Edit now");
        shown = qobject_cast<QAbstractButton*>(rt::currentWindow()->impl().find(GO)->widget.data())
                    ->text()
                    .toStdString();
        user.closeBox();
    });
    run(declaration());
    EXPECT_EQ(shown, "Edit &now");
}

TEST_F(DesktopConventions, ControlTabAndControlShiftTabPickTheNextAndPreviousTab) {
    std::vector<int> picked;
    user.then([&] {
        user.focus(FIRST);
        user.keys("Ctrl+Tab");
    });
    user.then([&] { user.keys("Ctrl+Tab"); });
    user.then([&] { user.keys("Ctrl+Tab"); });  // from the last tab round to the first
    user.then([&] { user.keys("Ctrl+Shift+Tab"); });
    user.then([&] { user.closeBox(); });
    const auto seen = run(declaration(), [&](rt::Window& w) {
        if (w.event() == Event::NewSelection && w.field() == SHEET)
            picked.push_back(w.choice(SHEET));
    });
    EXPECT_EQ(picked, (std::vector<int>{2, 3, 1, 3}));
}

TEST_F(DesktopConventions, EveryControlHasTheNameAScreenReaderSays) {
    const struct {
        int feq;
        const char* name;
    } cases[] = {
        {FIRST, "First"},     // its prompt, without the mark and the colon
        {LAST, "Last Name"},  // its prompt, which kept its letter
        {LISTBYNAME, "List & Sort"},
        {LETTERA, "A"},     // a picture: its tip
        {NOTES, "Notes"},   // the label before it
        {ROWS, "Entries"},  // its declared name
        {GO, "Go"},
        {TAB2, "Two"},
    };
    std::vector<std::string> names;
    user.then([&] {
        for (const auto& c : cases) names.push_back(user.accessibleName(c.feq));
        user.closeBox();
    });
    run(declaration());
    ASSERT_EQ(names.size(), std::size(cases));
    for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(names[i], cases[i].name);
}

TEST_F(DesktopConventions, AFileDroppedOnAWindowThatTakesFilesArrivesAsADrop) {
    const std::string file = files_.file("dropped class.svl");
    std::string arrived;
    user.then([&] { user.dropFile(file); });
    user.then([&] { user.closeBox(); });
    rt::WindowDeclaration d = declaration();
    d.acceptsFiles = true;
    const auto seen = run(std::move(d), [&](rt::Window& w) {
        if (w.event() == Event::Drop) arrived = w.droppedFile();
    });
    EXPECT_EQ(arrived, file);
}

TEST_F(DesktopConventions, AWindowThatTakesNoFilesRefusesTheDrop) {
    user.then([&] { user.dropFile(files_.file("class.svl")); });
    user.then([&] { user.closeBox(); });
    const auto seen = run(declaration());
    for (const auto& [event, feq] : seen) EXPECT_NE(event, Event::Drop);
    const auto failures = user.takeFailures();
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find("does not take files"), std::string::npos);
}

// The measure of readability, against pairs whose ratio is known: black on white 21 to 1, a colour
// on itself 1, and the greys on either side of 4.5 to 1 on white.
TEST(ContrastRatio, KnownPairs) {
    const struct {
        QColor a, b;
        double ratio;
    } pairs[] = {
        {Qt::black, Qt::white, 21.0},
        {Qt::white, Qt::black, 21.0},
        {QColor(0x77, 0x77, 0x77), QColor(0x77, 0x77, 0x77), 1.0},
        {QColor(0x76, 0x76, 0x76), Qt::white, 4.54},
        {QColor(0x77, 0x77, 0x77), Qt::white, 4.48},
        {QColor(0xFF, 0x00, 0x00), Qt::white, 4.00},
        {QColor(0x00, 0x00, 0xFF), Qt::white, 8.59},
    };
    for (const auto& p : pairs)
        EXPECT_NEAR(rt::qt::contrastRatio(p.a, p.b), p.ratio, 0.01)
            << p.a.name().toStdString() << " on " << p.b.name().toStdString();
}

// A coloured text stays its colour where it can be read, and is lightened or darkened only as
// far as it must be to read at 4.5 to 1, in a light palette and in a dark one.
TEST_F(DesktopConventions, ColouredTextIsReadableOnLightAndDarkPalettes) {
    const struct {
        const char* palette;
        QColor window, text;
        std::uint32_t declared;
        bool keptAsDeclared;
    } cases[] = {
        {"dark, red", QColor(0x2d, 0x2d, 0x2d), QColor(0xee, 0xee, 0xee), 0xFF0000, false},
        {"dark, navy", QColor(0x20, 0x20, 0x20), QColor(0xee, 0xee, 0xee), 0x000080, false},
        {"light, red", QColor(0xef, 0xef, 0xef), QColor(0x10, 0x10, 0x10), 0xFF0000, false},
        {"light, navy", QColor(0xef, 0xef, 0xef), QColor(0x10, 0x10, 0x10), 0x000080, true},
    };
    const QPalette saved = QApplication::palette();
    for (const auto& c : cases) {
        QPalette p = saved;
        p.setColor(QPalette::Window, c.window);
        p.setColor(QPalette::WindowText, c.text);
        QApplication::setPalette(p);
        QColor shown;
        user.then([&] {
            shown = label(WARNING)->palette().color(QPalette::WindowText);
            user.closeBox();
        });
        rt::WindowDeclaration d = declaration();
        d.controls.back().font.color = c.declared;
        run(std::move(d));
        const QColor declared = QColor::fromRgb(c.declared);
        EXPECT_GE(rt::qt::contrastRatio(shown, c.window), 4.5) << c.palette;
        if (c.keptAsDeclared) {
            EXPECT_EQ(shown.name().toStdString(), declared.name().toStdString()) << c.palette;
        } else {
            EXPECT_NE(shown.name().toStdString(), declared.name().toStdString()) << c.palette;
            // Still the same hue: the declared colour's strongest channel stays the strongest.
            EXPECT_EQ(shown.hue(), declared.hue())
                << c.palette << " " << shown.name().toStdString();
        }
    }
    QApplication::setPalette(saved);
}

}  // namespace
