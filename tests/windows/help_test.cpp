// The help window: where it opens, how it opens and how it closes.

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QWidget>

#include "platform/runtime/dialogs.h"
#include "platform/runtime/window.h"
#include "tests/support/scripted_test.h"

namespace {

using rt::control;
using rt::ControlKind;

enum : int { NAME = 1 };

QWidget* topLevel(const QString& title) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->windowTitle() == title) return w;
    return nullptr;
}
// A help window that exists but is hidden counts as none, so a null result means closed as well as
// never opened.
QWidget* help() {
    QWidget* w = topLevel(QStringLiteral("Scrivelander Help"));
    return w && w->isVisible() ? w : nullptr;
}

// Each test queues its step with user.then() and then calls run(), which opens the main window and
// lets the script play. The destructor closes a help window that is still open, so the next test
// can begin by finding none.
class HelpWindowTest : public testing_support::ScriptedTest {
protected:
    HelpWindowTest() { rt::setHelpFile("ROZEV.HLP"); }
    ~HelpWindowTest() override {
        if (QWidget* w = help()) w->close();
    }

    // Runs a main window placed at x, y (dialog units; 0, 0: centred on the screen) and the
    // script.
    void run(int x, int y) {
        rt::WindowDeclaration d;
        d.caption = "Class";
        d.modal = false;
        d.x = x;
        d.y = y;
        d.width = 250;
        d.height = 180;
        d.controls = {control(ControlKind::Entry, NAME).at(5, 5, 80, 12).pic("s20")};
        // Queued after the test's own step, so the main window is still open while that step looks
        // at it.
        user.then([&] { user.closeBox(); });
        rt::Window w(std::move(d));
        w.open();
        while (w.accept()) {
        }
    }
    static QWidget* window() { return topLevel(QStringLiteral("Class")); }
};

TEST_F(HelpWindowTest, F1OpensTheHelpCentredOverTheWindow) {
    // Filled inside the step, because the main window is a local of run() and is gone once run()
    // returns.
    QRect over, shown;
    user.then([&] {
        // A failed ASSERT in the lambda leaves only the lambda; run() and the checks after it
        // still go on.
        ASSERT_EQ(help(), nullptr);
        user.press(NAME, rt::Key::F1);
        ASSERT_NE(help(), nullptr);
        over = window()->frameGeometry();
        shown = help()->frameGeometry();
    });
    run(0, 0);
    const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
    ASSERT_TRUE(room.contains(over.center()));
    // QRect::center() rounds to whole pixels: at x 100, a width of 400 gives centre 299, and so
    // does 399. The sum over both axes may therefore be off by one.
    EXPECT_LE((shown.center() - over.center()).manhattanLength(), 1)
        << "help at " << shown.x() << "," << shown.y() << " " << shown.width() << "x"
        << shown.height() << " over " << over.x() << "," << over.y() << " " << over.width() << "x"
        << over.height();
    EXPECT_TRUE(room.contains(shown));
}

TEST_F(HelpWindowTest, OverAWindowAtTheScreensEdgeTheHelpStaysOnTheScreen) {
    QRect over, shown;
    user.then([&] {
        rt::helpContents();
        ASSERT_NE(help(), nullptr);
        over = window()->frameGeometry();
        shown = help()->frameGeometry();
    });
    // Not 0, 0, which would centre the window instead of putting it near the corner.
    run(1, 1);
    const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(room.contains(shown));
    EXPECT_TRUE(shown.intersects(over));
}

TEST_F(HelpWindowTest, EscapeAndTheCloseButtonCloseIt) {
    user.then([&] {
        rt::helpContents();
        ASSERT_NE(help(), nullptr);
        // sendEvent() delivers straight to the given object, so the key goes to the widget that
        // would have it, or to the window when none has focus.
        QWidget* focus = help()->focusWidget() ? help()->focusWidget() : help();
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(focus, &escape);
        EXPECT_EQ(help(), nullptr) << "Escape left the help open";

        // Escape has closed the help, so it is opened again for the button.
        rt::helpSearch();
        ASSERT_NE(help(), nullptr);
        QPushButton* close = nullptr;
        // text() keeps the mnemonic's ampersand, so the label is compared with it.
        for (QPushButton* b : help()->findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("Cl&ose")) close = b;
        ASSERT_NE(close, nullptr);
        close->click();
        EXPECT_EQ(help(), nullptr) << "Close left the help open";
    });
    run(0, 0);
}

}  // namespace
