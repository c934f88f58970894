// The splash window on the virtual clock: what it shows, when it closes, where it opens and what
// it leaves in DUDU.INI.

#include "common/splash.h"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QWidget>
#include <cstdlib>
#include <optional>
#include <string>

#include "common/equates.h"
#include "common/request.h"
#include "data/ledgerquill.h"
#include "platform/qt/internal/window_impl.h"
#include "platform/runtime/ini.h"
#include "platform/runtime/window.h"
#include "tests/support/scripted_test.h"

namespace {

// The values stay as the text the INI file holds, so a placement read from the window and one read
// from the section compare exactly. A key that is absent reads as an empty string, which makes
// Saved{} mean that nothing was written.
struct Saved {
    std::string maximize, x, y, width, height;
    bool operator==(const Saved&) const = default;
};
// GoogleTest uses this operator to show both placements when a comparison fails.
std::ostream& operator<<(std::ostream& os, const Saved& s) {
    return os << "{" << s.maximize << ", " << s.x << ", " << s.y << ", " << s.width << ", "
              << s.height << "}";
}

Saved saved() {
    auto get = [](const char* key) { return rt::getIni("BookSplash", key, "", "DUDU.INI"); };
    return {get("Maximize"), get("XPosit"), get("YPosit"), get("Width"), get("Height")};
}

class SplashTest : public testing_support::ScriptedTest {
protected:
    // The globals are set up first, then the main window is opened, because a splash with no saved
    // position centres itself on that window.
    SplashTest() {
        initLedgerquillGlobals();
        initRequestGlobals();
        // The main window the splash shows over.
        rt::WindowDeclaration d;
        d.caption = "'Scrivelander'";
        d.width = 400;
        d.height = 260;
        d.frame = rt::WindowDeclaration::Frame::Resizable;
        d.modal = false;
        main.emplace(std::move(d));
        main->open();
        // Fixed numbers make the centre predictable: 40 + 400 / 2 = 240 across and 30 + 260 / 2 =
        // 160 down.
        main->setPlacement(40, 30, 400, 260);
    }
    ~SplashTest() override { main->close(); }

    // Inside a step: the splash and its placement.
    static rt::Window& splash() { return *rt::currentWindow(); }
    // "No" is a constant, not read from the window, since no test here maximizes the splash.
    static Saved placementNow() {
        rt::Window& w = splash();
        return {"No", std::to_string(w.xPos()), std::to_string(w.yPos()), std::to_string(w.width()),
                std::to_string(w.height())};
    }

    std::optional<rt::Window> main;
};

TEST_F(SplashTest, ShowsTheProductOverTheMainWindowAndClosesFiveSecondsAfterOpening) {
    // A value other than RequestNone is put in beforehand, so the check inside the step proves
    // that BOOKSPLASH resets it.
    GLOBALRESPONSE = RequestCompleted;
    Saved seen;
    bool stillOpenJustBefore = false;
    // Steps are queued before BOOKSPLASH because that call returns only once the splash has
    // closed; they run while it waits.
    user.then([&] {
        rt::Window& w = splash();
        EXPECT_NE(&w, &*main);
        EXPECT_EQ(GLOBALRESPONSE, RequestNone);
        EXPECT_EQ(user.caption(), "");
        EXPECT_EQ(user.fieldText(DialogFeq::STRING2), "Scrivelander");
        EXPECT_EQ(user.fieldText(DialogFeq::STRING3), "Version 1.0");
        EXPECT_EQ(user.fieldText(DialogFeq::STRING1), "Rozev Software, 2026");
        // The timer counts hundredths of a second: 500 is the 5000 milliseconds that the two
        // advances below add up to.
        EXPECT_EQ(w.timer(), 500);
        EXPECT_FALSE(w.resizable());
        EXPECT_EQ(w.width(), 204);
        EXPECT_EQ(w.height(), 94);
        // Centred over the main window, to the dialog unit its rounding allows.
        EXPECT_NEAR(w.xPos() + 204 / 2.0, main->xPos() + main->width() / 2.0, 1.0);
        // With the main window's centre at 160, a height of 94 puts the top edge at 113, give or
        // take one unit.
        EXPECT_NEAR(w.yPos() + 94 / 2.0, main->yPos() + main->height() / 2.0, 1.0);
        seen = placementNow();
        // One millisecond short of the limit, so the next step must still find the splash open.
        user.advance(4999);
    });
    user.then([&] {
        stillOpenJustBefore = rt::currentWindow() != &*main;
        user.advance(1);
    });
    BOOKSPLASH();
    EXPECT_TRUE(stillOpenJustBefore);
    EXPECT_EQ(rt::currentWindow(), &*main);
    EXPECT_EQ(GLOBALRESPONSE, RequestCancelled);
    // The first run writes the section.
    EXPECT_EQ(saved(), seen);
}

TEST_F(SplashTest, TheBannerIsDrawnInARealTextFaceNeverASymbolFont) {
    QString family;
    bool bold = false;
    user.then([&] {
        // The font has to be read while the splash is open, so the results go into locals that are
        // checked after the call returns.
        const rt::qt::ControlState* banner =
            splash().impl().find(static_cast<int>(DialogFeq::STRING2));
        ASSERT_NE(banner, nullptr);
        ASSERT_NE(banner->widget.data(), nullptr);
        // QFontInfo reports the face that Qt really chose, while the widget's QFont would only
        // repeat the one requested.
        const QFontInfo shown(banner->widget->font());
        family = shown.family();
        bold = shown.bold();
        user.mouse(rt::Key::MouseLeft);
    });
    BOOKSPLASH();
    // Its "Arial" is the metric twin that scripts/deps installs; a missing face must not fall
    // to a dingbat or symbol face, which would show the name as pictures.
    EXPECT_EQ(family, QStringLiteral("Liberation Sans")) << family.toStdString();
    for (const char* symbol : {"D050000L", "Dingbats", "Symbol", "Standard Symbols"})
        EXPECT_FALSE(family.contains(QLatin1String(symbol), Qt::CaseInsensitive))
            << family.toStdString();
    EXPECT_TRUE(bold);
}

class SplashClick : public SplashTest, public ::testing::WithParamInterface<int> {};

TEST_P(SplashClick, ClosesAtOnceHavingSavedItsPlacement) {
    Saved seen;
    user.then([&] {
        seen = placementNow();
        user.mouse(GetParam());
    });
    BOOKSPLASH();
    EXPECT_EQ(rt::currentWindow(), &*main);
    EXPECT_EQ(saved(), seen);
    EXPECT_EQ(GLOBALRESPONSE, RequestCancelled);
}

INSTANTIATE_TEST_SUITE_P(Buttons, SplashClick,
                         ::testing::Values(rt::Key::MouseLeft, rt::Key::MouseLeft2,
                                           rt::Key::MouseRight),
                         [](const auto& info) {
                             // The returned text becomes part of the test's name, so it must be
                             // unique and free of spaces.
                             switch (info.param) {
                                 case rt::Key::MouseLeft:
                                     return std::string("LeftClick");
                                 case rt::Key::MouseLeft2:
                                     return std::string("DoubleClick");
                                 default:
                                     return std::string("RightClick");
                             }
                         });

TEST_F(SplashTest, AnyOtherCloseRequestSavesTooAndTheTimerStopsWithTheWindow) {
    Saved seen;
    user.then([&] {
        seen = placementNow();
        user.closeBox();
    });
    BOOKSPLASH();
    EXPECT_EQ(saved(), seen);
    // A timer that outlived the window would still be registered on the virtual clock here.
    EXPECT_FALSE(user.clock().hasTimers());
}

TEST_F(SplashTest, TheNextRunOpensWhereTheLastOneClosedNotOverTheMainWindow) {
    Saved first;
    user.then([&] {
        first = placementNow();
        user.mouse(rt::Key::MouseLeft);
    });
    BOOKSPLASH();
    // The main window's centre is now 400, 280. A splash centred again would open near 298, 233
    // instead of near 138, 113, so the two cases cannot be confused.
    main->setPlacement(200, 150, 400, 260);

    user.then([&] {
        EXPECT_EQ(placementNow(), first);
        user.advance(5000);
    });
    BOOKSPLASH();
    EXPECT_EQ(saved(), first);
}

TEST_F(SplashTest, OpensAtTheSavedPositionWithItsOwnSize) {
    rt::putIni("BookSplash", "Maximize", "No", "DUDU.INI");
    rt::putIni("BookSplash", "XPosit", "12", "DUDU.INI");
    rt::putIni("BookSplash", "YPosit", "34", "DUDU.INI");
    // Width and height differ on purpose from 204 by 94: the stored size is ignored on opening and
    // overwritten on closing.
    rt::putIni("BookSplash", "Width", "300", "DUDU.INI");
    rt::putIni("BookSplash", "Height", "200", "DUDU.INI");
    user.then([&] {
        EXPECT_EQ(placementNow(), (Saved{"No", "12", "34", "204", "94"}));
        user.mouse(rt::Key::MouseRight);
    });
    BOOKSPLASH();
    EXPECT_EQ(saved(), (Saved{"No", "12", "34", "204", "94"}));
}

TEST_F(SplashTest, ASplashClosedByTheRuntimeLeavesTheMainWindowsPlacementOutOfItsSection) {
    // No script: the runtime closes the waiting splash (as when the program ends).
    BOOKSPLASH();
    // Waiting with no step queued is recorded as one failure of the script, which this test
    // expects.
    EXPECT_EQ(user.takeFailures().size(), 1u);
    EXPECT_EQ(saved(), Saved{});
    EXPECT_EQ(GLOBALRESPONSE, RequestCancelled);
}

}  // namespace
