// Windows through the user seam: event delivery, bindings and what fields refuse.

#include "platform/runtime/window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QListView>
#include <QPalette>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/calendar.h"
#include "platform/runtime/charset.h"
#include "platform/runtime/dialogs.h"
#include "platform/runtime/queue.h"
#include "platform/testing/scripted_user.h"
#include "tests/support/scripted_test.h"
#include "tests/windows/window_events.h"

namespace {

using rt::control;
using rt::ControlKind;
using rt::Event;

enum : int { NAME = 1, DATE, GRADE, NOTES, GO, LIST, SHEET, FIRSTTAB, OTHER, TICK };

using testing_support::Seen;

class WindowTest : public testing_support::ScriptedTest {
protected:
    rt::Text<20> name;
    rt::Text<20> date;
    rt::Text<2> grade;
    rt::Text<30> notes;
    std::uint8_t tick = 0;

    rt::WindowDeclaration declaration() {
        rt::WindowDeclaration w;
        w.caption = "Test";
        w.width = 200;
        w.height = 150;
        w.controls = {
            control(ControlKind::Entry, NAME).at(5, 5, 80, 12).pic("s20").use(rt::bind(name)),
            control(ControlKind::Entry, DATE).at(5, 20, 50, 12).pic("d1").use(rt::bind(date)),
            control(ControlKind::Entry, GRADE).at(5, 35, 20, 12).pic("s2").use(rt::bind(grade)),
            control(ControlKind::TextBox, NOTES).at(5, 50, 80, 40).use(rt::bind(notes)),
            control(ControlKind::Button, GO, "Go").at(100, 5, 40, 14),
            control(ControlKind::Check, TICK, "Tick").at(100, 25).use(rt::bind(tick)),
            control(ControlKind::List, LIST)
                .at(100, 40, 90, 60)
                .alert(rt::Key::Enter)
                .alert(rt::Key::MouseLeft2),
            control(ControlKind::Sheet, SHEET).at(5, 100, 190, 45),
            control(ControlKind::Tab, FIRSTTAB, "First").in(SHEET),
        };
        return w;
    }

    // A small window with one button, opened over the test's window.
    static rt::WindowDeclaration innerDeclaration() {
        rt::WindowDeclaration d;
        d.caption = "Inner";
        d.width = 100;
        d.height = 50;
        d.controls = {control(ControlKind::Button, OTHER, "Other").at(5, 5, 40, 14)};
        return d;
    }

    std::vector<Seen> run(rt::WindowDeclaration d,
                          const std::function<void(rt::Window&)>& onEvent = {},
                          const std::function<void(rt::Window&)>& afterOpen = {}) {
        return testing_support::runWindow(std::move(d), onEvent, afterOpen);
    }
};

// Counts the paint events of widgets.
class PaintCounter : public QObject {
public:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++paints;
        return false;
    }
    int paints = 0;
};

QWindow* windowTitled(const char* caption) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->windowTitle() == QLatin1String(caption) && w->windowHandle())
            return w->windowHandle();
    return nullptr;
}

// A window presented before a long step is on the screen and painted before its loop first
// runs, and the program still gets every event, in its order, at the next accept().
TEST_F(WindowTest, APresentedWindowIsShownAtOnceAndKeepsItsEvents) {
    PaintCounter counter;
    qApp->installEventFilter(&counter);
    bool exposedAtOpen = true;
    int paintsAtOpen = -1;
    bool exposedPresented = false;
    int paintsPresented = 0;
    const auto script = [&] {
        user.then([&] { user.type(NAME, "Adams"); });
        user.then([&] { user.click(GO); });
        user.then([&] { user.closeBox(); });
    };
    std::vector<Seen> all;
    const auto everyEvent = [&all](rt::Window& w) {
        all.push_back({w.event(), w.field(), w.keyCode()});
    };
    script();
    run(declaration(), everyEvent, [&](rt::Window&) {
        const QWindow* w = windowTitled("Test");
        exposedAtOpen = w && w->isExposed();
        paintsAtOpen = counter.paints;
    });
    const std::vector<Seen> plain = std::exchange(all, {});
    counter.paints = 0;
    script();
    run(declaration(), everyEvent, [&](rt::Window& w) {
        w.present();
        const QWindow* q = windowTitled("Test");
        exposedPresented = q && q->isExposed();
        paintsPresented = counter.paints;
    });
    qApp->removeEventFilter(&counter);
    EXPECT_FALSE(exposedAtOpen);
    EXPECT_EQ(paintsAtOpen, 0);
    EXPECT_TRUE(exposedPresented);
    EXPECT_GT(paintsPresented, 0);
    ASSERT_FALSE(plain.empty());
    EXPECT_EQ(all, plain);
}

// Counts the paint events of one widget.
class PaintsOf : public QObject {
public:
    explicit PaintsOf(QWidget* widget) : widget_(widget) {
        if (widget_) widget_->installEventFilter(this);
    }
    bool eventFilter(QObject* o, QEvent* e) override {
        if (o == widget_ && e->type() == QEvent::Paint) ++paints;
        return false;
    }
    int paints = 0;

private:
    QWidget* widget_;
};

QWidget* widgetWithFeq(const char* caption, int feq) {
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->windowTitle() == QLatin1String(caption))
            for (QWidget* w : top->findChildren<QWidget*>())
                if (w->property("feq").toInt() == feq) return w;
    return nullptr;
}

// Tabs made and named once the window is on the screen, as a class's chapters are when it is
// read, paint their row of tabs again, and not the controls that stand on the sheet.
TEST_F(WindowTest, TabsMadeOnAShownSheetRepaintTheirRowAlone) {
    rt::WindowDeclaration d = declaration();
    d.controls.push_back(control(ControlKind::Button, OTHER, "Other").at(10, 122, 50, 14));
    int buttonPaints = -1, rowPaints = -1, tabs = 0;
    user.then([&] { user.closeBox(); });
    run(d, {}, [&](rt::Window& w) {
        w.present();
        QWidget* sheet = widgetWithFeq("Test", SHEET);
        QWidget* button = widgetWithFeq("Test", OTHER);
        ASSERT_TRUE(sheet && button);
        PaintsOf onButton(button);
        PaintsOf onRow(sheet->findChild<QTabBar*>());
        for (const char* chapter : {"Adventure", "Biography", "Classics", "Fantasy", "Poetry"})
            w.setText(w.create(0, ControlKind::Tab, SHEET), chapter);
        w.present();
        buttonPaints = onButton.paints;
        rowPaints = onRow.paints;
        tabs = w.tabCount(SHEET);
    });
    EXPECT_EQ(tabs, 6);
    EXPECT_GT(rowPaints, 0);
    EXPECT_EQ(buttonPaints, 0);
}

TEST_F(WindowTest, FocusedFieldWritesItsVariableBeforeAButtonEvent) {
    std::string atClick;
    user.then([&] { user.type(NAME, "Adams"); });
    user.then([&] { user.click(GO); });
    user.then([&] { user.closeBox(); });
    run(declaration(), [&](rt::Window& w) {
        if (w.event() == Event::Accepted && w.field() == GO) atClick = name.str();
    });
    EXPECT_EQ(atClick, "Adams");
}

TEST_F(WindowTest, EnteringAFieldIsSelectedEvenWithoutTyping) {
    std::vector<int> selected;
    user.then([&] { user.focus(GRADE); });
    user.then([&] { user.focus(NAME); });
    user.then([&] { user.closeBox(); });
    run(declaration(), [&](rt::Window& w) {
        if (w.event() == Event::Selected) selected.push_back(w.field());
    });
    ASSERT_FALSE(selected.empty());
    EXPECT_EQ(selected.back(), NAME);
    EXPECT_NE(std::find(selected.begin(), selected.end(), GRADE), selected.end());
}

TEST_F(WindowTest, ADateThatIsNotADateStopsTheClickAndIsKept) {
    date = "77000";
    std::vector<std::string> atClicks;
    user.then([&] { user.replace(DATE, "13/45/26"); });
    user.then([&] { user.click(GO); });
    user.answer(rt::Button::Ok);  // the message that it is not a date
    user.then([&] {
        EXPECT_EQ(user.fieldText(DATE), "13/45/26");
        EXPECT_EQ(user.focused(), DATE);
        user.replace(DATE, "9/14/26");
    });
    user.then([&] { user.click(GO); });
    user.then([&] { user.closeBox(); });
    const auto seen = run(declaration(), [&](rt::Window& w) {
        if (w.event() == Event::Accepted && w.field() == GO) atClicks.push_back(date.str());
    });
    ASSERT_EQ(user.messages().size(), 1u);
    EXPECT_NE(user.messages()[0].text.find("\"13/45/26\" is not a date"), std::string::npos);
    // The first click never reached the program; the second saw the new date's day number.
    ASSERT_EQ(atClicks.size(), 1u);
    EXPECT_EQ(atClicks[0], std::to_string(rt::dayNumber(2026, 9, 14)));
}

// A side the declaration leaves open is the control's natural one, and only that side: a check
// box given its width alone is as high as its text needs.
TEST_F(WindowTest, ASideLeftOpenTakesTheControlsNaturalSize) {
    rt::WindowDeclaration d = declaration();
    d.controls.push_back(control(ControlKind::Check, OTHER, "Widened").at(100, 110, 80, 0));
    QSize natural, shown, open;
    user.then([&] { user.closeBox(); });
    run(d, {}, [&](rt::Window&) {
        for (QWidget* top : QApplication::topLevelWidgets())
            for (QWidget* w : top->findChildren<QWidget*>()) {
                if (w->property("feq").toInt() == OTHER) {
                    natural = w->sizeHint();
                    shown = w->size();
                } else if (w->property("feq").toInt() == TICK) {
                    open = w->size();
                    EXPECT_EQ(open, w->sizeHint());
                }
            }
    });
    ASSERT_TRUE(natural.isValid());
    EXPECT_EQ(shown.height(), natural.height());
    EXPECT_NE(shown.width(), natural.width());
    EXPECT_GT(open.height(), 0);
}

TEST_F(WindowTest, FieldsTakeNoMoreThanTheirWidth) {
    user.then([&] { user.type(GRADE, "ABC"); });
    user.then([&] { user.type(NOTES, std::string(40, 'x')); });
    user.then([&] { user.click(GO); });
    user.then([&] { user.closeBox(); });
    run(declaration());
    EXPECT_EQ(grade.view(), "AB");
    EXPECT_EQ(notes.view(), std::string(30, 'x'));
}

// What the teacher is told of a character the file cannot store, as the screen shows it.
std::string typedNotice(const std::string& named) {
    return "The character " + named +
           " cannot be typed here: this class file holds only the letters and signs of Western "
           "European languages.";
}
std::string pastedNotice(const std::string& named, bool several = false) {
    return std::string(several ? "These characters" : "This character") +
           " cannot be kept in this class file, which holds only the letters and signs of "
           "Western European languages, and " +
           (several ? "were" : "was") + " left out: " + named + ".";
}

TEST_F(WindowTest, CharactersTheFileCannotHoldAreRefusedNeverReplaced) {
    user.then([&] { user.type(NAME, "Joséłł"); });  // José, then ł twice
    user.answer(rt::Button::Ok);  // told once which character cannot be typed, and why
    user.then([&] {
        user.paste(NOTES,
                   "Zoë łó"
                   "dź “ok”");
    });
    user.answer(rt::Button::Ok);  // told what the paste left out
    user.then([&] { user.click(GO); });
    user.then([&] { user.closeBox(); });
    run(declaration());
    EXPECT_EQ(name.str(), "José");
    EXPECT_EQ(notes.str(),
              "Zoë ó"
              "d “ok”");
    ASSERT_EQ(user.messages().size(), 2u);
    EXPECT_EQ(std::string(user.messages()[0].text), typedNotice("\"ł\""));
    EXPECT_EQ(std::string(user.messages()[1].text), pastedNotice("\"ł\" and \"ź\"", true));
}

// Text is taken composed, however it comes (typed key by key, pasted, or committed by an input
// method): an accent sent after its letter as a mark of its own is the accented letter, which the
// file stores, and the field's count is of the composed text. A character the file cannot store
// is named by itself, a mark alone on a dotted circle, and one without ink of its own by its
// Unicode name.
TEST_F(WindowTest, ARefusedCharacterIsNamedByItselfAndAnAccentAfterItsLetterJoinsIt) {
    enum class Put { Type, Paste, Compose };
    struct Case {
        const char* name;
        int field;
        std::string typedFirst;  // typed key by key before the text is put in
        Put put;
        const char* text;    // UTF-8
        const char* stored;  // as the program holds it
        std::string told;    // as the screen shows it; empty: nothing told
    };
    const std::string x29(29, 'x');
    const std::string x19(19, 'x');
    const Case cases[] = {
        {"AVietnameseLetterTypedInALine", NAME, "", Put::Type, "Nguyễn", "Nguyn",
         typedNotice("\"ễ\"")},
        {"AVietnameseLetterTypedInTheBox", NOTES, "", Put::Type, "Nguyễn", "Nguyn",
         typedNotice("\"ễ\"")},
        {"ALetterPastedInALine", NAME, "", Put::Paste, "Łukasz", "ukasz", pastedNotice("\"Ł\"")},
        {"TwoLettersPastedInTheBox", NOTES, "", Put::Paste,
         "Łó"
         "dź",
         "ó"
         "d",
         pastedNotice("\"Ł\" and \"ź\"", true)},
        {"AZeroWidthSpacePastedInALine", NAME, "", Put::Paste,
         "Jo\xE2\x80\x8B"
         "Ann",
         "JoAnn", pastedNotice("ZERO WIDTH SPACE")},
        {"AZeroWidthSpaceTypedInTheBox", NOTES, "", Put::Type,
         "Jo\xE2\x80\x8B"
         "Ann",
         "JoAnn", typedNotice("ZERO WIDTH SPACE")},
        {"ADirectionOverridePastedInTheBox", NOTES, "", Put::Paste,
         "a\xE2\x80\xAE"
         "b",
         "ab", pastedNotice("RIGHT-TO-LEFT OVERRIDE")},
        {"AMarkAloneTypedInALine", NAME, "", Put::Type, "x\xCC\x81", "x",
         typedNotice("\"\xE2\x97\x8C\xCC\x81\"")},
        {"AMarkAlonePastedInTheBox", NOTES, "", Put::Paste, "\xCC\x81", "",
         pastedNotice("\"\xE2\x97\x8C\xCC\x81\"")},
        {"AnEmojiTypedInALine", NAME, "", Put::Type, "ok😀", "ok", typedNotice("\"😀\"")},
        {"AnEmojiTypedInTheBox", NOTES, "", Put::Type, "ok😀", "ok", typedNotice("\"😀\"")},
        // A letter whose accents compose to what the file cannot store keeps its letter.
        {"ADecomposedLetterPastedKeepsItsLetter", NAME, "", Put::Paste, "Nguye\xCC\x82\xCC\x83n",
         "Nguyen", pastedNotice("\"\xE2\x97\x8C\xCC\x82\" and \"\xE2\x97\x8C\xCC\x83\"", true)},
        {"AMarkTypedAfterALetterItCannotJoinInALine", NAME, "xy", Put::Type, "\xCC\x83", "xy",
         typedNotice("\"\xE2\x97\x8C\xCC\x83\"")},
        {"AMarkTypedAfterALetterItCannotJoinInTheBox", NOTES, "xy", Put::Type, "\xCC\x83", "xy",
         typedNotice("\"\xE2\x97\x8C\xCC\x83\"")},
        {"AMarkPastedAfterALetterItCannotJoinInTheBox", NOTES, "xy", Put::Paste, "\xCC\x83", "xy",
         pastedNotice("\"\xE2\x97\x8C\xCC\x83\"")},
        {"AnAccentTypedAfterItsLetterInALine", NAME, "", Put::Type, "Jose\xCC\x81", "José", ""},
        {"AnAccentTypedAfterItsLetterInTheBox", NOTES, "", Put::Type, "Jose\xCC\x81", "José", ""},
        {"AnAccentPastedAfterItsLetterInALine", NAME, "", Put::Paste, "Jose\xCC\x81", "José", ""},
        {"AnAccentPastedAfterItsLetterInTheBox", NOTES, "", Put::Paste, "Jose\xCC\x81", "José", ""},
        {"AnAccentComposedWithItsLetterInALine", NAME, "", Put::Compose, "e\xCC\x81", "é", ""},
        {"AnAccentComposedWithItsLetterInTheBox", NOTES, "", Put::Compose, "e\xCC\x81", "é", ""},
        {"AnAccentComposedAfterATypedLetterInTheBox", NOTES, "Jose", Put::Compose, "\xCC\x81",
         "José", ""},
        {"AnAccentPastedAfterATypedLetterInTheBox", NOTES, "Jose", Put::Paste, "\xCC\x81", "José",
         ""},
        {"TwoComposedLettersFillTheGrade", GRADE, "", Put::Paste,
         "e\xCC\x81"
         "e\xCC\x81",
         "éé", ""},
        {"AnAccentTypedIntoAFullLine", NAME, x19 + "e", Put::Type, "\xCC\x81",
         "xxxxxxxxxxxxxxxxxxxé", ""},
        {"AComposedLetterPastedFillsTheBox", NOTES, x29, Put::Paste, "e\xCC\x81",
         "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxé", ""},
        {"AnAccentTypedIntoAFullBox", NOTES, x29 + "e", Put::Type, "\xCC\x81",
         "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxé", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        notes.clear();
        name.clear();
        grade.clear();
        const std::size_t before = user.messages().size();
        if (!c.typedFirst.empty()) user.then([&] { user.type(c.field, c.typedFirst); });
        user.then([&] {
            switch (c.put) {
                case Put::Type:
                    return user.type(c.field, c.text);
                case Put::Paste:
                    return user.paste(c.field, c.text);
                case Put::Compose:
                    return user.compose(c.field, c.text);
            }
        });
        if (!c.told.empty()) user.answer(rt::Button::Ok);
        user.then([&] { user.click(GO); });
        user.then([&] { user.closeBox(); });
        run(declaration());
        EXPECT_EQ(c.field == NOTES  ? notes.str()
                  : c.field == NAME ? name.str()
                                    : grade.str(),
                  c.stored);
        if (c.told.empty()) {
            EXPECT_EQ(user.messages().size(), before);
        } else {
            ASSERT_EQ(user.messages().size(), before + 1);
            EXPECT_EQ(std::string(user.messages().back().text), c.told);
        }
    }
}

// What an input method commits (a dead key's or compose key's one character, or the word a
// method for Vietnamese or Chinese puts together) is kept as typed or pasted text is: never a
// character the file cannot store, never more than the field holds, and what is left out is told.
TEST_F(WindowTest, AnInputMethodsTextIsTakenAsTypedOrPastedTextIs) {
    struct Case {
        const char* name;
        int field;
        const char* composed;  // UTF-8
        const char* stored;    // as the program holds it
        const char* told;      // nullptr: nothing told
    };
    const Case cases[] = {
        {"AccentKeptInTheBox", NOTES, "é", "é", nullptr},
        {"OneCharacterRefusedInTheBox", NOTES, "ễ", "", "The character \"ễ\" cannot be typed"},
        {"AWordWithOneRefusedInTheBox", NOTES, "Nguyễn", "Nguyn", "was left out: \"ễ\"."},
        {"MoreThanTheBoxHolds", NOTES, "yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy",
         "yyyyyyyyyyyyyyyyyyyyyyyyyyyyyy", "from \"yyyyyy\" on"},
        {"AWordWithOneRefusedInALine", NAME, "Łukasz", "ukasz", "was left out: \"Ł\"."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        notes.clear();
        name.clear();
        const std::size_t before = user.messages().size();
        user.then([&] { user.compose(c.field, c.composed); });
        if (c.told) user.answer(rt::Button::Ok);
        user.then([&] { user.click(GO); });
        user.then([&] { user.closeBox(); });
        run(declaration());
        EXPECT_EQ((c.field == NOTES ? notes.str() : name.str()), c.stored);
        if (c.told) {
            ASSERT_EQ(user.messages().size(), before + 1);
            const std::string told = std::string(user.messages().back().text);
            EXPECT_NE(told.find(c.told), std::string::npos) << told;
        } else {
            EXPECT_EQ(user.messages().size(), before);
        }
    }
}

// Pasted line breaks count as they are stored, CR LF, whatever the pasted text used; what does
// not fit is named.
TEST_F(WindowTest, APasteIsCountedAsStoredAndWhatIsCutIsNamed) {
    struct Case {
        const char* pasted;
        const char* stored;
        const char* told;  // nullptr: nothing cut
    };
    const Case cases[] = {
        {"one\rtwo\rthree", "one\r\ntwo\r\nthree", nullptr},
        {"aaaaaaaaa\rbbbbbbbbb\rcccccccccccc", "aaaaaaaaa\r\nbbbbbbbbb\r\ncccccccc",
         "from \"cccc\" on"},
        {"aaaaaaaaa\nbbbbbbbbb\r\ncc\ndd\ree", "aaaaaaaaa\r\nbbbbbbbbb\r\ncc\r\ndd\r\n",
         "from \"ee\" on"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pasted);
        notes.clear();
        const std::size_t before = user.messages().size();
        user.then([&] { user.paste(NOTES, c.pasted); });
        if (c.told) user.answer(rt::Button::Ok);
        user.then([&] { user.click(GO); });
        user.then([&] { user.closeBox(); });
        run(declaration());
        EXPECT_EQ(notes.str(), c.stored);
        if (c.told) {
            ASSERT_EQ(user.messages().size(), before + 1);
            EXPECT_NE(user.messages().back().text.find(c.told), std::string::npos)
                << user.messages().back().text;
        } else {
            EXPECT_EQ(user.messages().size(), before);
        }
    }
}

TEST_F(WindowTest, ListShowsItsQueueColumnAndReportsAlertedKeys) {
    struct Row {
        rt::Text<10> key;
    };
    rt::Queue<Row> queue;
    for (const char* k : {"Adams", "Baker", "Clark"}) {
        queue.buffer().key = k;
        queue.add(&Row::key);
    }
    user.then([&] {
        EXPECT_EQ(user.rows(LIST), (std::vector<std::string>{"Adams", "Baker", "Clark"}));
        user.pickRow(LIST, 2);
    });
    user.then([&] { user.press(LIST, rt::Key::Enter); });
    user.then([&] { user.doubleClickRow(LIST, 3); });
    user.then([&] { user.press(LIST, rt::Key::Insert); });  // not alerted: nothing
    user.then([&] {
        queue.buffer().key = "Allen";
        queue.add(&Row::key);
        rt::currentWindow()->display(LIST);
        EXPECT_EQ(user.rows(LIST), (std::vector<std::string>{"Adams", "Allen", "Baker", "Clark"}));
        user.closeBox();
    });
    const auto seen = run(declaration(), [&](rt::Window& w) {
        if (w.event() == Event::OpenWindow) w.setListSource(LIST, rt::column(queue, &Row::key));
    });
    const std::vector<Seen> expected = {
        {Event::NewSelection, LIST}, {Event::AlertKey, LIST, rt::Key::Enter},
        {Event::NewSelection, LIST}, {Event::AlertKey, LIST, rt::Key::MouseLeft2},
        {Event::CloseWindow, 0},
    };
    EXPECT_EQ(seen, expected);
}

// Another window coming up and going paints a list's rows again only where an inactive window
// draws them in other colours.
TEST_F(WindowTest, AListPaintsItsRowsAgainForAnotherActiveWindowOnlyWhereTheirColoursChange) {
    struct Row {
        rt::Text<10> key;
    };
    rt::Queue<Row> queue;
    for (const char* k : {"Adams", "Baker"}) {
        queue.buffer().key = k;
        queue.add(&Row::key);
    }
    QListView* list = nullptr;
    PaintCounter counter;
    std::vector<int> paintsWhileAnotherWasUp;
    auto another = [&] {
        rt::Window w(innerDeclaration());
        w.open();
        while (w.accept()) {
            if (w.event() == Event::Accepted) break;
        }
        QApplication::processEvents();  // what the other window's coming set off is painted
        paintsWhileAnotherWasUp.push_back(counter.paints);
    };
    user.then([&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->windowTitle() == QLatin1String("Test")) list = top->findChild<QListView*>();
        ASSERT_NE(list, nullptr);
        QApplication::processEvents();
        list->viewport()->installEventFilter(&counter);
        user.click(GO);
    });
    user.then([&] { user.click(OTHER); });
    user.then([&] {
        QPalette own = list->palette();
        own.setColor(QPalette::Inactive, QPalette::Highlight, Qt::darkGray);
        list->setPalette(own);
        QApplication::processEvents();
        counter.paints = 0;
        user.click(GO);
    });
    user.then([&] { user.click(OTHER); });
    user.then([&] { user.closeBox(); });
    run(declaration(), [&](rt::Window& w) {
        if (w.event() == Event::OpenWindow) w.setListSource(LIST, rt::column(queue, &Row::key));
        if (w.event() == Event::Accepted && w.field() == GO) another();
    });
    ASSERT_EQ(paintsWhileAnotherWasUp.size(), 2u);
    EXPECT_EQ(paintsWhileAnotherWasUp[0], 0);
    EXPECT_GT(paintsWhileAnotherWasUp[1], 0);
}

TEST_F(WindowTest, WhatTheProgramDoesToControlsMakesNoEvents) {
    int made = 0;
    user.then([&] {
        rt::Window& w = *rt::currentWindow();
        made = w.create(0, ControlKind::Tab, SHEET);
        w.setText(made, "Unit 2 & 3");
        const int before = w.create(0, ControlKind::Tab, SHEET, 2);
        w.setText(before, "Unit 1");
        w.select(made);
        tick = 1;
        w.display(TICK);
        EXPECT_EQ(user.tabs(SHEET), (std::vector<std::string>{"First", "Unit 1", "Unit 2 & 3"}));
        EXPECT_EQ(w.choice(SHEET), 3);
        EXPECT_TRUE(user.isChecked(TICK));
        w.destroy(before);
        EXPECT_EQ(user.tabs(SHEET), (std::vector<std::string>{"First", "Unit 2 & 3"}));
    });
    user.then([&] { user.click(FIRSTTAB); });  // a person picking a tab does make one
    user.then([&] { user.click(TICK); });
    user.then([&] { user.closeBox(); });
    const auto seen = run(declaration());
    const std::vector<Seen> expected = {
        {Event::NewSelection, SHEET}, {Event::Accepted, TICK}, {Event::CloseWindow, 0}};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(tick, 0);
}

TEST_F(WindowTest, DisabledControlsCannotBeUsed) {
    user.then([&] {
        rt::currentWindow()->disable(GO);
        user.click(GO);
        EXPECT_EQ(user.takeFailures().size(), 1u);
        user.type(NAME, "x");
        EXPECT_EQ(user.takeFailures().size(), 0u);  // NAME is enabled
        rt::currentWindow()->disable(NAME);
        user.type(NAME, "y");
    });
    user.then([&] { user.closeBox(); });
    const auto seen = run(declaration());
    EXPECT_EQ(seen, (std::vector<Seen>{{Event::CloseWindow, 0}}));
    EXPECT_EQ(user.takeFailures().size(), 1u);
    EXPECT_EQ(name.str(), "x");
}

TEST_F(WindowTest, NestedWindowsPostedEventsAndTimersOnTheVirtualClock) {
    std::vector<std::string> log;
    auto inner = [&] {
        rt::Window w(innerDeclaration());
        w.open();
        w.setTimer(50);
        int ticks = 0;
        while (w.accept()) {
            if (w.event() == Event::Timer) {
                log.push_back("inner timer");
                if (++ticks == 2) w.post(Event::CloseWindow);
            }
            if (w.event() == Event::Accepted) log.push_back("inner accepted");
        }
        log.push_back("inner closed");
    };
    user.then([&] { user.click(GO); });
    user.then([&] {
        EXPECT_EQ(user.caption(), "Inner");
        user.advance(499);  // not yet
    });
    user.then([&] { user.advance(1); });
    user.then([&] { user.advance(2000); });  // a late timer ticks once, not four times
    user.then([&] {
        EXPECT_EQ(user.caption(), "Test");
        user.closeBox();
    });
    run(declaration(), [&](rt::Window& w) {
        if (w.event() == Event::Accepted && w.field() == GO) {
            w.post(Event::Accepted, OTHER);  // arrives after the inner window has closed
            inner();
            log.push_back("outer back");
        } else if (w.event() == Event::Accepted && w.field() == OTHER) {
            log.push_back("outer posted");
        }
    });
    EXPECT_EQ(log, (std::vector<std::string>{"inner timer", "inner timer", "inner closed",
                                             "outer back", "outer posted"}));
}

// A tick whose work takes time leaves the ticks after it where their period puts them; one that
// takes longer than the period is followed at once by a single late tick, never by a burst.
TEST_F(WindowTest, TicksKeepTheirPeriodWhateverTheirWorkTakes) {
    struct Case {
        std::int64_t work;  // ms the clock moves while a tick is handled
        std::vector<std::int64_t> ticks;
    };
    const Case cases[] = {
        {0, {10, 20, 30, 40}},
        {4, {10, 20, 30, 40}},
        {9, {10, 20, 30, 40}},
        {15, {10, 25, 40, 55}},
    };
    for (const Case& c : cases) {
        const std::int64_t start = user.clock().elapsedMs();
        const auto now = [&] { return user.clock().elapsedMs() - start; };
        auto open = std::make_shared<bool>(true);
        // While the window waits, the clock moves on to the next multiple of the period.
        std::function<void()> wait = [&, open] {
            if (!*open) return;
            user.advance(10 - now() % 10);
            user.then(wait);
        };
        user.then(wait);
        std::vector<std::int64_t> ticks;
        rt::WindowDeclaration d = declaration();
        run(
            std::move(d),
            [&](rt::Window& w) {
                if (w.event() != Event::Timer || !*open) return;
                ticks.push_back(now());
                user.advance(c.work);
                if (ticks.size() == c.ticks.size()) {
                    *open = false;
                    w.post(Event::CloseWindow);
                }
            },
            [](rt::Window& w) { w.setTimer(1); });
        EXPECT_EQ(ticks, c.ticks) << "a tick of " << c.work << " ms";
    }
}

TEST_F(WindowTest, AScriptThatEndsClosesTheWindowInsteadOfHanging) {
    const auto seen = run(declaration());
    EXPECT_TRUE(seen.empty());
    const auto failures = user.takeFailures();
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find("script ended"), std::string::npos);
}

}  // namespace

namespace {

TEST_F(WindowTest, EnterInAFieldPressesTheDefaultButtonAndEscapeClosesADialog) {
    rt::WindowDeclaration d = declaration();
    d.controls.push_back(control(ControlKind::Button, OTHER, "OK").at(150, 5, 40, 14).isDefault());
    user.then([&] {
        user.type(NAME, "Adams");
        user.press(NAME, rt::Key::Enter);
    });
    user.then([&] { user.press(NAME, rt::Key::Escape); });
    const auto seen = run(d);
    const std::vector<Seen> expected = {
        {Event::Accepted, NAME}, {Event::Accepted, OTHER}, {Event::CloseWindow, 0}};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(name.str(), "Adams");
}

}  // namespace

namespace {

TEST_F(WindowTest, ADateThatIsNotADateNeverKeepsTheWindowFromClosing) {
    date = "77000";
    user.then([&] { user.replace(DATE, "2/30/26"); });
    user.then([&] { user.closeBox(); });
    const auto seen = run(declaration());
    EXPECT_EQ(seen, (std::vector<Seen>{{Event::CloseWindow, 0}}));
    EXPECT_EQ(date.str(), "77000");
    EXPECT_TRUE(user.messages().empty());
}

}  // namespace

namespace {

// Which side of `area` of the widget the dark ink of its text stands in: -1 wholly in the left
// half, 1 wholly in the right half, 0 across the middle or with no ink at all.
int inkSide(QWidget* widget, const QRect& area) {
    const QImage image = widget->grab().toImage();
    int left = image.width(), right = -1;
    for (int y = area.top(); y <= area.bottom() && y < image.height(); ++y)
        for (int x = area.left(); x <= area.right() && x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 80) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    if (right < 0) return 0;
    const int middle = area.center().x();
    return right < middle ? -1 : left > middle ? 1 : 0;
}

QWidget* widgetOf(int feq) {
    for (QWidget* top : QApplication::topLevelWidgets())
        for (QWidget* w : top->findChildren<QWidget*>())
            if (w->property("feq").toInt() == feq) return w;
    return nullptr;
}

}  // namespace

// Arabic and Hebrew read from the right of their one-line field, their text box and their list
// row; a text that begins in Latin letters ("Cohen, דוד") stands at the left, its Hebrew after
// its Latin letters, as it reads.
TEST_F(WindowTest, RightToLeftTextStandsAtTheRightOfItsFieldAndItsListRow) {
    struct Case {
        const char* text;
        int side;  // -1 left, 1 right
    };
    const Case cases[] = {
        {"דוד", 1},
        {"محمد", 1},
        {"Cohen, דוד", -1},
        {"Adams", -1},
    };
    struct Row {
        rt::Text<20> key;
    };
    // The fields of a class file of the second version, which takes any text.
    rt::setFieldCharacters(rt::FieldCharacters::Unicode);
    struct Restore {
        ~Restore() { rt::setFieldCharacters(rt::FieldCharacters::Windows1252); }
    } restore;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        rt::Queue<Row> queue;
        queue.buffer().key = c.text;
        queue.add(&Row::key);
        rt::WindowDeclaration d;
        d.caption = "Test";
        d.width = 400;
        d.height = 200;
        d.controls = {
            control(ControlKind::Entry, NAME).at(5, 5, 150, 12).pic("s20").use(rt::bind(name)),
            control(ControlKind::TextBox, NOTES).at(5, 25, 150, 40).use(rt::bind(notes)),
            control(ControlKind::List, LIST).at(5, 75, 150, 60),
            control(ControlKind::Button, GO, "Go").at(200, 5, 40, 14),
        };
        user.then([&] {
            user.replace(NAME, c.text);
            user.replace(NOTES, c.text);
            user.focus(GO);
        });
        user.then([&] {
            QWidget* entry = widgetOf(NAME);
            auto* box = qobject_cast<QPlainTextEdit*>(widgetOf(NOTES));
            auto* list = qobject_cast<QListView*>(widgetOf(LIST));
            ASSERT_NE(entry, nullptr);
            ASSERT_NE(box, nullptr);
            ASSERT_NE(list, nullptr);
            EXPECT_EQ(inkSide(entry, entry->rect().adjusted(4, 3, -4, -3)), c.side) << "field";
            QWidget* page = box->viewport();
            EXPECT_EQ(inkSide(page, page->rect().adjusted(4, 2, -4, -2)), c.side) << "box";
            const QRect row = list->visualRect(list->model()->index(0, 0));
            EXPECT_EQ(inkSide(list->viewport(), row.adjusted(2, 1, -2, -1)), c.side) << "row";
            user.closeBox();
        });
        run(d, [&](rt::Window& w) {
            if (w.event() == Event::OpenWindow) w.setListSource(LIST, rt::column(queue, &Row::key));
        });
    }
}

// What a field takes is the open class file's: a file of the first version leaves out what
// Windows-1252 lacks, one of the second takes any character and leaves out only the controls the
// first leaves out too; what was left out is told in the words of the file's kind.
TEST_F(WindowTest, AFieldTakesWhatTheOpenClassFileCanStore) {
    struct Case {
        rt::FieldCharacters file;
        int field;
        const char* pasted;
        const char* kept;
        const char* told;  // "" for nothing told
    };
    const Case cases[] = {
        {rt::FieldCharacters::Windows1252, NAME, "Zoë łu", "Zoë u",
         "This character cannot be kept in this class file, which holds only the letters and "
         "signs of Western European languages, and was left out: \"ł\"."},
        {rt::FieldCharacters::Unicode, NAME, "Zoë łu", "Zoë łu", ""},
        {rt::FieldCharacters::Unicode, NOTES, "王芳 \U0001F642 דוד", "王芳 \U0001F642 דוד", ""},
        {rt::FieldCharacters::Unicode, NAME, "Zoë\u0085 ł", "Zoë ł",
         "This character cannot be kept in this class file, which holds text of any language, "
         "but no control characters, and was left out: "},
        {rt::FieldCharacters::Unicode, NOTES, "a\u0094b", "ab",
         "which holds text of any language, but no control characters"},
    };
    struct Restore {
        ~Restore() { rt::setFieldCharacters(rt::FieldCharacters::Windows1252); }
    } restore;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pasted);
        rt::setFieldCharacters(c.file);
        const bool told = *c.told != '\0';
        user.then([&] { user.replace(c.field, ""); });
        user.then([&] { user.paste(c.field, c.pasted); });
        if (told) user.answer(rt::Button::Ok);
        user.then([&] { user.click(GO); });
        user.then([&] { user.closeBox(); });
        const std::size_t before = user.messages().size();
        run(declaration());
        ASSERT_EQ(user.messages().size(), before + (told ? 1 : 0));
        if (told) {
            const std::string message = user.messages().back().text;
            EXPECT_NE(message.find(c.told), std::string::npos) << message;
        }
        EXPECT_EQ(c.field == NAME ? name.str() : notes.str(), c.kept);
    }
}
