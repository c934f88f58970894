#include "common/splash.h"

#include <cstdint>

#include "common/equates.h"
#include "common/request.h"
#include "common/settings.h"
#include "common/window_placement.h"
#include "platform/runtime/window.h"

namespace {

using rt::control;
using rt::ControlKind;

constexpr std::uint32_t kNavy = 0x000080;
constexpr const char* kProcedureName = "BookSplash";

rt::WindowDeclaration splashDeclaration() {
    rt::WindowDeclaration w;
    w.width = 204;
    w.height = 94;
    w.frame = rt::WindowDeclaration::Frame::None;
    w.systemMenu = false;
    w.controls = {
        control(ControlKind::Panel, DialogFeq::PANEL1).at(7, 6, 191, 83),
        control(ControlKind::String, DialogFeq::STRING2, "Scrivelander")
            .at(63, 26, 126, 22)
            .center()
            .withFont({"Arial", 20, true, false, kNavy}),
        control(ControlKind::String, DialogFeq::STRING3, "Version 1.0")
            .at(69, 49, 85, 11)
            .withFont({"Arial", 8}),
        control(ControlKind::Image, DialogFeq::IMAGE1, "BOOK3.BMP").at(29, 25),
        control(ControlKind::Panel, DialogFeq::PANEL2).at(12, 57, 182, 12),
        control(ControlKind::String, DialogFeq::STRING1, "Rozev Software, 2026")
            .at(11, 74, 182, 12)
            .center(),
    };
    return w;
}

// The procedure's locals and its routines.
struct Splash {
    rt::WindowOf<DialogFeq> window{splashDeclaration()};
    std::int32_t WINDOWOPENED = 0;
    std::int32_t WINDOWINITIALIZED = 0;
    std::int32_t LOCALRESPONSE = 0;

    void run();
    // Opens the window where it was left, starts its five seconds and listens for clicks.
    void PREPAREPROCEDURE();
    // The first-time display.
    void INITIALIZEWINDOW() { REFRESHWINDOW(); }
    // Shows the controls from their values again (the runtime has no pass that accepts every
    // control in turn, during which this would have to wait).
    void REFRESHWINDOW() { window.display(); }
    // Saves the placement, closes the window and hands the response back.
    void PROCEDURERETURN();
};

void Splash::PREPAREPROCEDURE() {
    window.open();
    WINDOWOPENED = 1;
    INIRESTOREWINDOW(kProcedureName, SETTING::PLACEMENTFILE);
    window.setTimer(500);
    window.setAlerts(DialogFeq::NONE,
                     {rt::Key::MouseLeft, rt::Key::MouseLeft2, rt::Key::MouseRight});
}

void Splash::run() {
    GLOBALRESPONSE = RequestNone;
    LOCALRESPONSE = RequestCancelled;
    PREPAREPROCEDURE();
    while (window.accept()) {
        switch (window.event()) {
            case rt::Event::AlertKey:
                switch (window.keyCode()) {
                    case rt::Key::MouseLeft:
                    case rt::Key::MouseLeft2:
                    case rt::Key::MouseRight:
                        window.post(rt::Event::CloseWindow);
                        break;
                    default:
                        break;
                }
                break;
            case rt::Event::OpenWindow:
                if (WINDOWINITIALIZED == 0) {
                    INITIALIZEWINDOW();
                    WINDOWINITIALIZED = 1;
                }
                break;
            case rt::Event::GainFocus:
                if (WINDOWINITIALIZED == 0) {
                    INITIALIZEWINDOW();
                    WINDOWINITIALIZED = 1;
                } else {
                    REFRESHWINDOW();
                }
                break;
            case rt::Event::Timer:
                window.post(rt::Event::CloseWindow);
                break;
            case rt::Event::CloseWindow:
                // Leave the loop with the window still open, so its placement can be saved.
                return PROCEDURERETURN();
            default:
                break;
        }
    }
    PROCEDURERETURN();
}

void Splash::PROCEDURERETURN() {
    // A window the runtime has already closed (the program is ending) has nothing to save, and
    // the current window is then another one.
    if (WINDOWOPENED == 1 && window.isOpen()) {
        INISAVEWINDOW(kProcedureName, SETTING::PLACEMENTFILE);
        window.close();
    }
    GLOBALRESPONSE = LOCALRESPONSE != 0 ? LOCALRESPONSE : RequestCancelled;
}

}  // namespace

void BOOKSPLASH() {
    Splash{}.run();
}
