// The preview's two questions: which page to go to, and how many pages to show.

#include <algorithm>

#include "platform/runtime/window.h"
#include "preview/equates.h"
#include "preview/preview.h"

namespace {

using rt::control;
using rt::ControlKind;

}  // namespace

// The spin edits JUMPPAGE, while RETURNPAGE keeps the page passed in until OK copies the choice
// over. Cancel, or a loop that ends because accept() returns false, therefore gives the caller its
// own page back, and handle() can assign the result without asking how the dialog ended.
std::int32_t PREVIEW::JUMPTOPAGE(std::int32_t INPUT_CURRENTPAGE, std::int32_t INPUT_TOTALPAGES) {
    std::int32_t JUMPPAGE = INPUT_CURRENTPAGE;
    std::int32_t RETURNPAGE = INPUT_CURRENTPAGE;
    rt::WindowDeclaration d;
    d.caption = "Jump to a Report Page";
    d.width = 181;
    d.height = 26;
    d.font = {"MS Sans Serif", 10};
    d.centered = true;
    d.statusZones = {-1};
    d.controls = {
        control(ControlKind::Prompt, JumpFeq::JUMPPROMPT, "&Page:").at(5, 8),
        control(ControlKind::Spin, JumpFeq::JUMPPAGE)
            .at(30, 7, 50, 12)
            .pic("n5")
            .stepBy(1)
            .use(rt::bind(JUMPPAGE))
            .withTip("Select a page of the report"),
        control(ControlKind::Button, JumpFeq::OKBUTTON, "OK")
            .at(89, 7, 40, 12)
            .isDefault()
            .withTip("Jump to the selected page"),
        control(ControlKind::Button, JumpFeq::CANCELBUTTON, "Cancel")
            .at(134, 7, 40, 12)
            .withTip("Cancel this selection"),
    };
    rt::WindowOf<JumpFeq> JUMPWINDOW(std::move(d));
    JUMPWINDOW.open();
    // The upper bound depends on the report, so it is set here and not in the declaration. A total
    // below 1 still gives the range 1 to 1, never one whose high end is under its low end.
    JUMPWINDOW.setRange(JumpFeq::JUMPPAGE, 1, std::max(1, INPUT_TOTALPAGES));
    while (JUMPWINDOW.accept()) {
        // A page past either end typed into the field goes to that end, as in the preview's own
        // field, and the field shows where OK will go.
        if (JUMPWINDOW.event() == rt::Event::Rejected && JUMPWINDOW.field() == JumpFeq::JUMPPAGE) {
            // With 12 pages, a typed 40 is refused as High and JUMPPAGE becomes 12; a typed 0 is
            // refused as Low and becomes 1.
            if (JUMPWINDOW.keyCode() == rt::Reject::High)
                JUMPPAGE = JUMPWINDOW.rangeHigh(JumpFeq::JUMPPAGE);
            if (JUMPWINDOW.keyCode() == rt::Reject::Low)
                JUMPPAGE = JUMPWINDOW.rangeLow(JumpFeq::JUMPPAGE);
            JUMPWINDOW.display(JumpFeq::JUMPPAGE);
            // A corrected page is not yet a choice: the dialog stays open until a button is
            // pressed.
            continue;
        }
        if (JUMPWINDOW.event() != rt::Event::Accepted) continue;
        if (JUMPWINDOW.field() == JumpFeq::OKBUTTON) {
            RETURNPAGE = JUMPPAGE;
            break;
        }
        if (JUMPWINDOW.field() == JumpFeq::CANCELBUTTON) break;
    }
    JUMPWINDOW.close();
    return RETURNPAGE;
}

// The spins are bound to the caller's own variables, so there is no result to return and nothing
// here puts the earlier values back. handle() calls CHANGEDISPLAY() afterwards, which clamps both
// numbers and makes the grid again if its size changed.
void PREVIEW::SELECTDISPLAY(std::int32_t& INPUT_PAGESACROSS, std::int32_t& INPUT_PAGESDOWN) {
    rt::WindowDeclaration d;
    d.caption = "Change the Report Display";
    d.width = 141;
    d.height = 64;
    d.font = {"MS Sans Serif", 10};
    d.centered = true;
    // The limit of 10 matches kMaxGrid in the preview window. A 10 by 10 grid has 100 cells, whose
    // frames take control numbers 104 to 203, just below the first image at 204, so a larger limit
    // needs new number ranges too.
    d.controls = {
        control(ControlKind::Group, DisplayFeq::GROUP1, "Pages Displayed").at(3, 2, 135, 43),
        control(ControlKind::Group, DisplayFeq::ACROSSGROUP, "Across").at(7, 10, 62, 32),
        control(ControlKind::Spin, DisplayFeq::INPUT_PAGESACROSS)
            .at(13, 22, 50, 12)
            .pic("N2")
            .range(1, 10)
            .stepBy(1)
            .use(rt::bind(INPUT_PAGESACROSS)),
        control(ControlKind::Group, DisplayFeq::DOWNGROUP, "Down").at(72, 10, 62, 32),
        control(ControlKind::Spin, DisplayFeq::INPUT_PAGESDOWN)
            .at(79, 22, 50, 12)
            .pic("N2")
            .range(1, 10)
            .stepBy(1)
            .use(rt::bind(INPUT_PAGESDOWN)),
        control(ControlKind::Button, DisplayFeq::OK, "OK").at(98, 47, 40, 14).isDefault(),
    };
    rt::WindowOf<DisplayFeq> SELECTWINDOW(std::move(d));
    SELECTWINDOW.open();
    while (SELECTWINDOW.accept())
        if (SELECTWINDOW.event() == rt::Event::Accepted && SELECTWINDOW.field() == DisplayFeq::OK)
            break;
    SELECTWINDOW.close();
}
