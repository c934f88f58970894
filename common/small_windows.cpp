/*
 * Shows two small windows and reports a failed operation in a message box. Each window's
 * declaration is built afresh at every call, and one shared event loop opens the window, runs it
 * and closes it. The teacher's window edits the record buffer LDQ in place, so the entry must be
 * in the buffer before the window opens, and nothing here writes it to the file. The error check
 * reads the runtime's current error state, so it must run before another operation replaces that
 * state.
 */
#include "common/small_windows.h"

#include <string>

#include "common/equates.h"
#include "common/standard_warning.h"
#include "data/ledgerquill.h"
#include "platform/runtime/dialogs.h"
#include "platform/runtime/error.h"
#include "platform/runtime/window.h"

namespace {

using rt::control;
using rt::ControlKind;

// Red stands in the highest of the three bytes and blue in the lowest.
constexpr std::uint32_t kRed = 0xFF0000;

rt::WindowDeclaration aboutDeclaration() {
    rt::WindowDeclaration w;
    w.caption = "About Scrivelander";
    w.width = 219;
    w.height = 150;
    w.icon = "rozev.bmp";
    const rt::Font bold{"", 0, true};
    // The logo and the address lines lie within the panel, which reaches from (5, 71) to (214,
    // 146) in a window of 219 by 150. A longer address has to end before 214.
    w.controls = {
        control(ControlKind::String, DialogFeq::STRING12, "Scrivelander V1.0")
            .at(14, 9)
            .withFont({"", 12, true}),
        control(ControlKind::String, DialogFeq::MAKERLINE, "Rozev Software, 2026")
            .at(14, 23)
            .withFont(bold),
        control(ControlKind::String, DialogFeq::STRING14, "Written by:").at(14, 36),
        control(ControlKind::String, DialogFeq::STRING13, "The Rozev Software team")
            .at(14, 47)
            .withFont(bold),
        control(ControlKind::Panel, DialogFeq::LOGOPANEL).at(5, 71, 209, 75),
        control(ControlKind::Image, DialogFeq::LOGO, "crest3.bmp").at(17, 78),
        control(ControlKind::String, DialogFeq::ADDRESS1, "Rozev Software")
            .at(97, 84)
            .withFont({"MS Sans Serif", 8, true}),
        control(ControlKind::String, DialogFeq::ADDRESS2, "12 Inkwell Lane")
            .at(97, 98)
            .withFont({"MS Sans Serif", 8, true}),
        control(ControlKind::String, DialogFeq::ADDRESS3, "Quillby, Oregon 97000")
            .at(97, 112)
            .withFont({"MS Sans Serif", 8, true}),
        control(ControlKind::Button, DialogFeq::OK, "OK").at(140, 43).isDefault(),
    };
    return w;
}

rt::WindowDeclaration teacherDeclaration() {
    rt::WindowDeclaration w;
    w.caption = "Teacher's Comments";
    w.width = 220;
    w.height = 150;
    w.icon = "rozev.bmp";
    // Each prompt stands directly before the control its letter leads to, so keep the pairs
    // together when adding controls.
    w.controls = {
        control(ControlKind::Prompt, DialogFeq::GRADEPROMPT, "&Grade:")
            .at(10, 10, 0, 12)
            .withFont({"MS Sans Serif", 12, true}),
        control(ControlKind::Entry, DialogFeq::LDQ_GRADE)
            .at(55, 10, 20, 12)
            .pic("s2")
            .use(rt::bind(LDQ.GRADE)),
        // A prompt, so that its letter reaches the comments from the keyboard.
        control(ControlKind::Prompt, DialogFeq::COMMENTSLABEL, "&Comments")
            .at(82, 26)
            .withFont({"MS Sans Serif", 14, true, false, kRed}),
        control(ControlKind::TextBox, DialogFeq::LDQ_COMMENTS)
            .at(10, 40, 200, 100)
            .withFont({"MS Sans Serif", 8, true})
            .use(rt::bind(LDQ.COMMENTS)),
        control(ControlKind::Button, DialogFeq::OK, "&OK").at(177, 10).isDefault(),
    };
    return w;
}

// The about box and the teacher's window run the same loop: OK or a close request ends it.
void runUntilOk(rt::WindowDeclaration declaration) {
    rt::WindowOf<DialogFeq> window(std::move(declaration));
    window.open();
    while (window.accept()) {
        if (window.event() == rt::Event::OpenWindow) window.setIcon("rozev.bmp");
        // OK leaves the loop with the window still open, which is why the close below is needed.
        if (window.event() == rt::Event::Accepted && window.field() == DialogFeq::OK) break;
    }
    window.close();
}

}  // namespace

void ABOUTLEDGERQUILL() {
    runUntilOk(aboutDeclaration());
}

void TEACHERWIN() {
    runUntilOk(teacherDeclaration());
}

void CHECKERROR(std::string_view caption) {
    CHECKERROR(caption, {});
}

void CHECKERROR(std::string_view caption, std::string_view fileName) {
    // Callers may check after every operation: without an error no box appears.
    if (rt::errorCode() == 0) return;
    // The table's text says only that the system refused; its reason is what the teacher can act
    // on (a full disk, a file made read-only).
    const std::string text =
        "          " + rt::literal(rt::error()) + fileFailureLine(fileName, false, false);
    // With both flags false the added line holds all that is known. For the file "A.svl", error 90
    // and the reason "Disk full" it is "A.svl: Disk full."; another error adds just "A.svl", and
    // without a name nothing.
    rt::message(text, caption, rt::Icon::Exclamation, rt::Button::Ok, 0);
}
