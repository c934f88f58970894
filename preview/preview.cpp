// The preview window: thumbnails or one zoomed page, page navigation, and the teacher's choice
// between Print and leaving without printing.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/request.h"
#include "platform/runtime/charset.h"
#include "platform/runtime/dialogs.h"
#include "platform/runtime/error.h"
#include "platform/runtime/page_file.h"
#include "platform/runtime/report.h"
#include "platform/runtime/window.h"
#include "preview/equates.h"
#include "preview/preview.h"

namespace {

using rt::control;
using rt::ControlKind;

constexpr int kMaxGrid = 10;  // pages across and down
constexpr int kToolbarHeight = 18;

rt::ControlDeclaration item(PreviewFeq feq, const char* text, PreviewFeq menu,
                            const char* hint = "") {
    return control(ControlKind::Item, feq, text).in(menu).withTip(hint);
}

rt::ControlDeclaration separator(PreviewFeq feq, PreviewFeq menu) {
    return control(ControlKind::Separator, feq).in(menu);
}

struct Preview {
    Preview(PrintPreviewQueue& queue, const std::function<bool()>& print)
        : PRINTPREVIEWQUEUE(queue), printPages(print), WINDOW(declaration()) {}

    PrintPreviewQueue& PRINTPREVIEWQUEUE;
    const std::function<bool()>& printPages;
    std::int32_t IMAGECOUNT = 0;
    std::int32_t CURRENTPAGE = 1;
    std::int32_t PAGESACROSS = 1, PAGESDOWN = 1;
    std::int32_t DISPLAYEDPAGESACROSS = 0, DISPLAYEDPAGESDOWN = 0;
    std::int32_t THUMBNAILSPRESENT = 0;
    std::uint8_t ZOOMPRESENT = 0;
    std::uint8_t ZOOMNOZOOM = 0, ZOOMPAGEWIDTH = 0, ZOOM50 = 0, ZOOM75 = 0, ZOOM100 = 0,
                 ZOOM200 = 0, ZOOM300 = 0;
    std::int32_t IMAGEWIDTH = 0, IMAGEHEIGHT = 0;
    double IMAGEASPECTRATIO = 0;
    std::uint8_t RETURNVALUE = 0;
    // Zoom and thumbnails.
    double ZOOMMODIFIER = 1;
    std::int32_t THUMBNAILWIDTH = 0, THUMBNAILHEIGHT = 0;
    bool GRIDHIDDEN = false;  // the window has no room for the grid now
    rt::WindowOf<PreviewFeq> WINDOW;

    rt::WindowDeclaration declaration();
    bool run();
    void handle();
    void GETNEXTPAGE();
    void GETPREVPAGE();
    void CHANGEDISPLAY();
    void keepInRange();
    void CLEARZOOMVALUES();
    void CONFIGUREZOOMRATIO();
    void CREATEZOOMCONTROL();
    void FILLZOOMCONTROL();
    int pageWidthRoom() const;
    void DESTROYZOOMCONTROL();
    void CREATETHUMBNAILS();
    void POSITIONTHUMBNAILS();
    void FILLTHUMBNAILS();
    void DESTROYTHUMBNAILS();
    void zoomPopup();
    void print();
    void savePdf();
    void rejected(PreviewFeq feq, int why);
    std::string pageFile(std::int32_t page);
    std::uint8_t* zoomFlag(PreviewFeq feq);
};

rt::WindowDeclaration Preview::declaration() {
    rt::WindowDeclaration w;
    w.caption = "Report Preview";
    w.icon = "printer.ico";
    w.color = 0x808080;
    w.font = {"MS Sans Serif", 10};
    w.frame = rt::WindowDeclaration::Frame::Resizable;
    w.maximized = true;
    w.width = 400;
    w.height = 300;
    w.statusZones = {-1, 90, 70};
    w.alerts = {rt::Key::PgUp, rt::Key::PgDn};
    const char* nextHint = "View the next page or pages of the report";
    w.controls = {
        control(ControlKind::Menu, PreviewFeq::FILEMENU, "&File"),
        item(PreviewFeq::PRINT, "&Print", PreviewFeq::FILEMENU, "Print the report").key("Ctrl+P"),
        item(PreviewFeq::SAVEPDF, "&Save as PDF…", PreviewFeq::FILEMENU,
             "Save the report as a PDF file"),
        separator(PreviewFeq::PREVIEWSEPARATOR1, PreviewFeq::FILEMENU),
        item(PreviewFeq::EXIT, "E&xit", PreviewFeq::FILEMENU, "Exit without printing the report"),
        control(ControlKind::Menu, PreviewFeq::VIEWMENU, "&View"),
        item(PreviewFeq::NEXT, "&Next Page(s)", PreviewFeq::VIEWMENU, nextHint),
        item(PreviewFeq::PREVIOUS, "&Previous Page(s)", PreviewFeq::VIEWMENU, nextHint).disable(),
        separator(PreviewFeq::PREVIEWSEPARATOR2, PreviewFeq::VIEWMENU),
        item(PreviewFeq::JUMP, "&Jump to a page", PreviewFeq::VIEWMENU,
             "Jump to a specific page of the report"),
        separator(PreviewFeq::PREVIEWSEPARATOR3, PreviewFeq::VIEWMENU),
        item(PreviewFeq::CHANGEDISPLAY, "&Change Display", PreviewFeq::VIEWMENU,
             "Change the number of pages displayed"),
        control(ControlKind::Menu, PreviewFeq::ZOOMMENU, "&Zoom"),
        item(PreviewFeq::ZOOMNOZOOM, "No &Zoom", PreviewFeq::ZOOMMENU).use(rt::bind(ZOOMNOZOOM)),
        separator(PreviewFeq::PREVIEWSEPARATOR4, PreviewFeq::ZOOMMENU),
        item(PreviewFeq::ZOOMPAGEWIDTH, "Page &Width", PreviewFeq::ZOOMMENU)
            .use(rt::bind(ZOOMPAGEWIDTH)),
        separator(PreviewFeq::PREVIEWSEPARATOR5, PreviewFeq::ZOOMMENU),
        item(PreviewFeq::ZOOM50, "&50 Percent", PreviewFeq::ZOOMMENU).use(rt::bind(ZOOM50)),
        item(PreviewFeq::ZOOM75, "&75 Percent", PreviewFeq::ZOOMMENU).use(rt::bind(ZOOM75)),
        item(PreviewFeq::ZOOM100, "&100 Percent", PreviewFeq::ZOOMMENU).use(rt::bind(ZOOM100)),
        item(PreviewFeq::ZOOM200, "&200 Percent", PreviewFeq::ZOOMMENU).use(rt::bind(ZOOM200)),
        item(PreviewFeq::ZOOM300, "&300 Percent", PreviewFeq::ZOOMMENU).use(rt::bind(ZOOM300)),
        control(ControlKind::Toolbar, PreviewFeq::PREVIEWTOOLBAR).at(0, 0, 0, kToolbarHeight),
        control(ControlKind::Button, PreviewFeq::PRINT)
            .in(PreviewFeq::PREVIEWTOOLBAR)
            .at(3, 2, 14, 14)
            .withIcon("printer.ico")
            .withTip("Print this report"),
        control(ControlKind::Button, PreviewFeq::EXIT)
            .in(PreviewFeq::PREVIEWTOOLBAR)
            .at(19, 2, 14, 14)
            .withIcon("exit.ico")
            .withTip("Exit without printing the report"),
        control(ControlKind::Button, PreviewFeq::ZOOMBUTTON)
            .in(PreviewFeq::PREVIEWTOOLBAR)
            .at(37, 2, 14, 14)
            .withIcon("zoom.ico")
            .withTip("Zoom in on a page of the report"),
        control(ControlKind::Prompt, PreviewFeq::PAGEPROMPT, "&Page:")
            .in(PreviewFeq::PREVIEWTOOLBAR)
            .at(60, 4),
        control(ControlKind::Spin, PreviewFeq::CURRENTPAGE)
            .in(PreviewFeq::PREVIEWTOOLBAR)
            .at(85, 3, 33, 12)
            .pic("n4")
            .range(1, 10)
            .stepBy(1)
            .use(rt::bind(CURRENTPAGE)),
        control(ControlKind::Prompt, PreviewFeq::ACROSSPROMPT, "&Across:")
            .in(PreviewFeq::PREVIEWTOOLBAR)
            .at(123, 4),
        control(ControlKind::Spin, PreviewFeq::PAGESACROSS)
            .in(PreviewFeq::PREVIEWTOOLBAR)
            .at(152, 3, 20, 12)
            .pic("N2")
            .range(1, kMaxGrid)
            .stepBy(1)
            .use(rt::bind(PAGESACROSS))
            .withTip("Select the number of thumbnails in a row"),
        control(ControlKind::Prompt, PreviewFeq::DOWNPROMPT, "&Down:")
            .in(PreviewFeq::PREVIEWTOOLBAR)
            .at(177, 4),
        control(ControlKind::Spin, PreviewFeq::PAGESDOWN)
            .in(PreviewFeq::PREVIEWTOOLBAR)
            .at(202, 3, 20, 12)
            .pic("n2")
            .range(1, kMaxGrid)
            .stepBy(1)
            .use(rt::bind(PAGESDOWN))
            .withTip("Select the number of thumbnails in a column"),
    };
    return w;
}

std::string Preview::pageFile(std::int32_t page) {
    PRINTPREVIEWQUEUE.get(static_cast<std::size_t>(page));
    return PRINTPREVIEWQUEUE.buffer().PRINTPREVIEWIMAGE.str();
}

// False when there is no page to show: the window is then not opened.
bool Preview::run() {
    IMAGECOUNT =
        static_cast<std::int32_t>(std::min<std::size_t>(PRINTPREVIEWQUEUE.records(), INT32_MAX));
    if (IMAGECOUNT < 1) return false;
    // The first page gives every page its size; one that cannot be read has no size to give.
    rt::PageFile first;
    if (!rt::readPageFile(pageFile(1), first) || first.width <= 0 || first.height <= 0)
        return false;

    WINDOW.open();
    WINDOW.setMinimumSize(315, 0);
    WINDOW.create(PreviewFeq::PAGESIZEPROBE, ControlKind::PageImage, PreviewFeq::NONE);
    WINDOW.hide(PreviewFeq::PAGESIZEPROBE);
    WINDOW.setText(PreviewFeq::PAGESIZEPROBE, pageFile(1));
    IMAGEWIDTH = WINDOW.imageWidth(PreviewFeq::PAGESIZEPROBE);
    IMAGEHEIGHT = WINDOW.imageHeight(PreviewFeq::PAGESIZEPROBE);
    WINDOW.destroy(PreviewFeq::PAGESIZEPROBE);
    if (IMAGEWIDTH <= 0 || IMAGEHEIGHT <= 0) {
        WINDOW.close();
        return false;
    }
    IMAGEASPECTRATIO = static_cast<double>(IMAGEHEIGHT) / IMAGEWIDTH;

    CURRENTPAGE = 1;
    PAGESACROSS = 1;
    PAGESDOWN = 1;
    if (IMAGECOUNT == 1) {
        WINDOW.disable(PreviewFeq::CURRENTPAGE);
        WINDOW.disable(PreviewFeq::PAGESACROSS);
        WINDOW.disable(PreviewFeq::PAGESDOWN);
        WINDOW.disable(PreviewFeq::VIEWMENU);
    } else {
        WINDOW.setRange(PreviewFeq::CURRENTPAGE, 1, IMAGECOUNT);
        WINDOW.setTip(PreviewFeq::CURRENTPAGE,
                      "Enter a page number from 1 to " + std::to_string(IMAGECOUNT));
    }
    ZOOMNOZOOM = 1;
    CHANGEDISPLAY();

    while (WINDOW.accept()) handle();
    WINDOW.close();
    return true;
}

void Preview::handle() {
    const PreviewFeq feq = WINDOW.field();
    switch (WINDOW.event()) {
        case rt::Event::Sized:
            return CHANGEDISPLAY();
        case rt::Event::NewSelection:
            if (feq == PreviewFeq::PAGESACROSS || feq == PreviewFeq::PAGESDOWN) {
                CLEARZOOMVALUES();
                ZOOMNOZOOM = 1;
                return CHANGEDISPLAY();
            }
            if (feq == PreviewFeq::CURRENTPAGE) return CHANGEDISPLAY();
            return;
        case rt::Event::Rejected:
            return rejected(feq, WINDOW.keyCode());
        case rt::Event::AlertKey:
            if (feq == PreviewFeq::NONE && WINDOW.keyCode() == rt::Key::PgUp)
                return WINDOW.post(rt::Event::Accepted, PreviewFeq::PREVIOUS);
            if (feq == PreviewFeq::NONE && WINDOW.keyCode() == rt::Key::PgDn)
                return WINDOW.post(rt::Event::Accepted, PreviewFeq::NEXT);
            if (WINDOW.keyCode() != rt::Key::MouseLeft) return;
            if (feq == PreviewFeq::ZOOMIMAGE) {
                CLEARZOOMVALUES();
                ZOOMNOZOOM = 1;
                return CHANGEDISPLAY();
            }
            if (feq >= PreviewFeq::FIRSTIMAGE && feq < PreviewFeq::FIRSTIMAGE + THUMBNAILSPRESENT &&
                CURRENTPAGE + (feq - PreviewFeq::FIRSTIMAGE) <= IMAGECOUNT) {
                CURRENTPAGE += feq - PreviewFeq::FIRSTIMAGE;
                ZOOMNOZOOM = 0;
                ZOOMPAGEWIDTH = 1;
                return CHANGEDISPLAY();
            }
            return;
        case rt::Event::Accepted:
            break;
        default:
            return;
    }
    switch (feq) {
        case PreviewFeq::PRINT:
            return print();
        case PreviewFeq::EXIT:
            return WINDOW.close();
        case PreviewFeq::SAVEPDF:
            return savePdf();
        case PreviewFeq::ZOOMBUTTON:
            return zoomPopup();
        case PreviewFeq::CURRENTPAGE:
        case PreviewFeq::PAGESACROSS:
        case PreviewFeq::PAGESDOWN:
            return CHANGEDISPLAY();
        case PreviewFeq::NEXT:
            GETNEXTPAGE();
            return CHANGEDISPLAY();
        case PreviewFeq::PREVIOUS:
            GETPREVPAGE();
            return CHANGEDISPLAY();
        case PreviewFeq::JUMP:
            CURRENTPAGE = PREVIEW::JUMPTOPAGE(CURRENTPAGE, IMAGECOUNT);
            return CHANGEDISPLAY();
        case PreviewFeq::CHANGEDISPLAY:
            PREVIEW::SELECTDISPLAY(PAGESACROSS, PAGESDOWN);
            return CHANGEDISPLAY();
        default:
            if (std::uint8_t* flag = zoomFlag(feq)) {
                CLEARZOOMVALUES();
                *flag = 1;
                CHANGEDISPLAY();
            }
            return;
    }
}

std::uint8_t* Preview::zoomFlag(PreviewFeq feq) {
    switch (feq) {
        case PreviewFeq::ZOOMNOZOOM:
            return &ZOOMNOZOOM;
        case PreviewFeq::ZOOMPAGEWIDTH:
            return &ZOOMPAGEWIDTH;
        case PreviewFeq::ZOOM50:
            return &ZOOM50;
        case PreviewFeq::ZOOM75:
            return &ZOOM75;
        case PreviewFeq::ZOOM100:
            return &ZOOM100;
        case PreviewFeq::ZOOM200:
            return &ZOOM200;
        case PreviewFeq::ZOOM300:
            return &ZOOM300;
        default:
            return nullptr;
    }
}

// A spin refused a value: it is set to the bound it passed, and the window shows it.
void Preview::rejected(PreviewFeq feq, int why) {
    std::int32_t* variable = feq == PreviewFeq::CURRENTPAGE   ? &CURRENTPAGE
                             : feq == PreviewFeq::PAGESACROSS ? &PAGESACROSS
                             : feq == PreviewFeq::PAGESDOWN   ? &PAGESDOWN
                                                              : nullptr;
    if (variable && why == rt::Reject::High) *variable = WINDOW.rangeHigh(feq);
    if (variable && why == rt::Reject::Low) *variable = WINDOW.rangeLow(feq);
    CHANGEDISPLAY();
}

// On to the next page, or with the grid to the next grid of pages; never past the last page.
void Preview::GETNEXTPAGE() {
    if (ZOOMNOZOOM) {
        if (CURRENTPAGE + THUMBNAILSPRESENT <= IMAGECOUNT) CURRENTPAGE += THUMBNAILSPRESENT;
    } else if (CURRENTPAGE < IMAGECOUNT) {
        ++CURRENTPAGE;
    }
}

// Back to the page before, or with the grid a grid of pages back; never before the first page.
void Preview::GETPREVPAGE() {
    if (ZOOMNOZOOM)
        CURRENTPAGE = std::max(1, CURRENTPAGE - THUMBNAILSPRESENT);
    else if (CURRENTPAGE > 1)
        --CURRENTPAGE;
}

// No value from any source leaves the page or the grid out of range, so a grid never has more
// than 100 cells and a cell never shows a page that is not there.
void Preview::keepInRange() {
    CURRENTPAGE = std::clamp(CURRENTPAGE, 1, IMAGECOUNT);
    PAGESACROSS = std::clamp(PAGESACROSS, 1, kMaxGrid);
    PAGESDOWN = std::clamp(PAGESDOWN, 1, kMaxGrid);
}

// Shows the pages as the zoom and the grid now ask: the grid of thumbnails (made again when its
// size changed) or one page zoomed, and the toolbar's fields with them.
void Preview::CHANGEDISPLAY() {
    keepInRange();
    if (ZOOMNOZOOM) {
        if (ZOOMPRESENT) DESTROYZOOMCONTROL();
        if (PAGESDOWN != DISPLAYEDPAGESDOWN || PAGESACROSS != DISPLAYEDPAGESACROSS) {
            DESTROYTHUMBNAILS();
            CREATETHUMBNAILS();
            DISPLAYEDPAGESDOWN = PAGESDOWN;
            DISPLAYEDPAGESACROSS = PAGESACROSS;
        }
        POSITIONTHUMBNAILS();
        FILLTHUMBNAILS();
        WINDOW.setStatus(3, "No Zoom");
    } else {
        if (THUMBNAILSPRESENT > 0) DESTROYTHUMBNAILS();
        if (!ZOOMPRESENT) CREATEZOOMCONTROL();
        FILLZOOMCONTROL();
        DISPLAYEDPAGESACROSS = DISPLAYEDPAGESDOWN = 0;
    }
    for (int n = 0; n <= PreviewFeq::ZOOM300 - PreviewFeq::ZOOMNOZOOM; ++n)
        if (zoomFlag(PreviewFeq::ZOOMNOZOOM + n)) WINDOW.display(PreviewFeq::ZOOMNOZOOM + n);
    WINDOW.display(PreviewFeq::CURRENTPAGE);
    WINDOW.display(PreviewFeq::PAGESACROSS);
    WINDOW.display(PreviewFeq::PAGESDOWN);
}

// No zoom is chosen, so that the one chosen next is the only one.
void Preview::CLEARZOOMVALUES() {
    ZOOMNOZOOM = ZOOMPAGEWIDTH = ZOOM50 = ZOOM75 = ZOOM100 = ZOOM200 = ZOOM300 = 0;
}

// The factor of the chosen zoom, the scroll bars it needs, and its name in the status bar.
void Preview::CONFIGUREZOOMRATIO() {
    bool horizontal = true;
    const char* text = "Zoom (100%)";
    if (ZOOMPAGEWIDTH) {
        ZOOMMODIFIER = static_cast<double>(pageWidthRoom()) / IMAGEWIDTH;
        horizontal = false;
        text = "Zoom (Page Width)";
    } else if (ZOOM50) {
        ZOOMMODIFIER = 0.5, text = "Zoom (50%)";
    } else if (ZOOM75) {
        ZOOMMODIFIER = 0.75, text = "Zoom (75%)";
    } else if (ZOOM100) {
        ZOOMMODIFIER = 1.0, text = "Zoom (100%)";
    } else if (ZOOM200) {
        ZOOMMODIFIER = 2.0, text = "Zoom (200%)";
    } else if (ZOOM300) {
        ZOOMMODIFIER = 3.0, text = "Zoom (300%)";
    }
    WINDOW.setScrollBars(PreviewFeq::ZOOMIMAGE, horizontal, true);
    WINDOW.setStatus(3, text);
}

// Makes the image that shows one page zoomed; a click on it goes back to the grid.
void Preview::CREATEZOOMCONTROL() {
    WINDOW.create(PreviewFeq::ZOOMIMAGE, ControlKind::PageImage, PreviewFeq::NONE);
    WINDOW.setAlerts(PreviewFeq::ZOOMIMAGE, {rt::Key::MouseLeft});
    WINDOW.unhide(PreviewFeq::ZOOMIMAGE);
    ZOOMPRESENT = 1;
}

// The width a page zoomed to the page width takes: the window's, less the vertical scroll bar that
// a page taller than the window brings, so the bar never covers the page's right margin.
int Preview::pageWidthRoom() const {
    const int width = WINDOW.clientWidth();
    if (IMAGEWIDTH <= 0) return width;
    const std::int64_t height = static_cast<std::int64_t>(IMAGEHEIGHT) * width / IMAGEWIDTH;
    return height > WINDOW.clientHeight() ? std::max(1, width - WINDOW.scrollBarExtent()) : width;
}

// Shows the current page zoomed over the client area, and its number in the status bar.
void Preview::FILLZOOMCONTROL() {
    // The zoomed page fills the client area below the toolbar, as large as the window is now.
    WINDOW.setPlacement(PreviewFeq::ZOOMIMAGE, {0, 0, WINDOW.clientWidth(), WINDOW.clientHeight()});
    CONFIGUREZOOMRATIO();
    WINDOW.setText(PreviewFeq::ZOOMIMAGE, pageFile(CURRENTPAGE));
    WINDOW.setStatus(2,
                     "Page " + std::to_string(CURRENTPAGE) + " of " + std::to_string(IMAGECOUNT));
    if (ZOOMPAGEWIDTH) {
        // Exactly the room's width, whatever the rounding of the factor.
        const int width = pageWidthRoom();
        WINDOW.setImageSize(
            PreviewFeq::ZOOMIMAGE, width,
            static_cast<int>(static_cast<std::int64_t>(IMAGEHEIGHT) * width / IMAGEWIDTH));
    } else {
        WINDOW.setImageSize(PreviewFeq::ZOOMIMAGE, static_cast<int>(IMAGEWIDTH * ZOOMMODIFIER),
                            static_cast<int>(IMAGEHEIGHT * ZOOMMODIFIER));
    }
}

// Removes the zoomed page.
void Preview::DESTROYZOOMCONTROL() {
    WINDOW.hide(PreviewFeq::ZOOMIMAGE);
    WINDOW.destroy(PreviewFeq::ZOOMIMAGE);
    ZOOMPRESENT = 0;
}

// Makes a frame and an image for each cell of the grid, hidden until they are placed and filled.
void Preview::CREATETHUMBNAILS() {
    const std::int32_t THUMBNAILSREQUIRED = PAGESACROSS * PAGESDOWN;
    for (int i = 0; i < THUMBNAILSREQUIRED; ++i) {
        WINDOW.create(PreviewFeq::FIRSTFRAME + i, ControlKind::Box, PreviewFeq::NONE);
        WINDOW.hide(PreviewFeq::FIRSTFRAME + i);
        WINDOW.create(PreviewFeq::FIRSTIMAGE + i, ControlKind::PageImage, PreviewFeq::NONE);
        WINDOW.hide(PreviewFeq::FIRSTIMAGE + i);
    }
    THUMBNAILSPRESENT = THUMBNAILSREQUIRED;
}

// Lays the cells of the grid over the client area, each as large as the window lets a page of
// this shape be.
void Preview::POSITIONTHUMBNAILS() {
    const std::int32_t TOTALXSEPARATION = (PAGESACROSS - 1) * 3 + 2;
    const std::int32_t TOTALYSEPARATION = (PAGESDOWN - 1) * 3 + 2;
    THUMBNAILWIDTH = (WINDOW.clientWidth() - TOTALXSEPARATION) / PAGESACROSS;
    THUMBNAILHEIGHT = (WINDOW.clientHeight() - TOTALYSEPARATION) / PAGESDOWN;
    // A window too small for the grid shows none of it until it has room again.
    GRIDHIDDEN = THUMBNAILWIDTH <= 0 || THUMBNAILHEIGHT <= 0;
    if (!GRIDHIDDEN) {
        const double THUMBNAILASPECTRATIO = static_cast<double>(THUMBNAILHEIGHT) / THUMBNAILWIDTH;
        if (IMAGEASPECTRATIO > THUMBNAILASPECTRATIO)
            THUMBNAILWIDTH = static_cast<std::int32_t>(THUMBNAILHEIGHT / IMAGEASPECTRATIO);
        else
            THUMBNAILHEIGHT = static_cast<std::int32_t>(THUMBNAILWIDTH * IMAGEASPECTRATIO);
        GRIDHIDDEN = THUMBNAILWIDTH <= 0 || THUMBNAILHEIGHT <= 0;
    }
    if (GRIDHIDDEN) {
        for (int i = 0; i < THUMBNAILSPRESENT; ++i) {
            WINDOW.hide(PreviewFeq::FIRSTFRAME + i);
            WINDOW.hide(PreviewFeq::FIRSTIMAGE + i);
        }
        return;
    }
    std::int32_t y = 1;
    for (int row = 0; row < PAGESDOWN; ++row) {
        std::int32_t x = 1;
        for (int column = 0; column < PAGESACROSS; ++column) {
            const int cell = row * PAGESACROSS + column;
            const rt::Placement at{x, y, THUMBNAILWIDTH, THUMBNAILHEIGHT};
            WINDOW.setPlacement(PreviewFeq::FIRSTFRAME + cell, at);
            WINDOW.setPlacement(PreviewFeq::FIRSTIMAGE + cell, at);
            WINDOW.setImageSize(PreviewFeq::FIRSTIMAGE + cell, THUMBNAILWIDTH, THUMBNAILHEIGHT);
            WINDOW.setAlerts(PreviewFeq::FIRSTIMAGE + cell, {rt::Key::MouseLeft});
            x += THUMBNAILWIDTH + 3;
        }
        y += THUMBNAILHEIGHT + 3;
    }
}

// Shows the current page and the pages after it in the cells of the grid, Previous and Next as
// there are pages before and after, and the pages shown in the status bar.
void Preview::FILLTHUMBNAILS() {
    for (int i = 0; i < THUMBNAILSPRESENT; ++i) {
        const std::int32_t page = CURRENTPAGE + i;
        if (page > IMAGECOUNT || GRIDHIDDEN) {
            WINDOW.hide(PreviewFeq::FIRSTFRAME + i);
            WINDOW.hide(PreviewFeq::FIRSTIMAGE + i);
        } else {
            WINDOW.setText(PreviewFeq::FIRSTIMAGE + i, pageFile(page));
            WINDOW.unhide(PreviewFeq::FIRSTFRAME + i);
            WINDOW.unhide(PreviewFeq::FIRSTIMAGE + i);
        }
    }
    if (IMAGECOUNT > 1) {
        if (CURRENTPAGE == 1)
            WINDOW.disable(PreviewFeq::PREVIOUS);
        else
            WINDOW.enable(PreviewFeq::PREVIOUS);
        if (CURRENTPAGE + THUMBNAILSPRESENT > IMAGECOUNT)
            WINDOW.disable(PreviewFeq::NEXT);
        else
            WINDOW.enable(PreviewFeq::NEXT);
    }
    const std::string of = " of " + std::to_string(IMAGECOUNT);
    if (THUMBNAILSPRESENT <= 1 || CURRENTPAGE == IMAGECOUNT) {
        WINDOW.setStatus(2, "Page " + std::to_string(CURRENTPAGE) + of);
    } else {
        const std::int32_t last = std::min(CURRENTPAGE + THUMBNAILSPRESENT - 1, IMAGECOUNT);
        WINDOW.setStatus(2,
                         "Pages " + std::to_string(CURRENTPAGE) + "-" + std::to_string(last) + of);
    }
}

// Removes every cell of the grid.
void Preview::DESTROYTHUMBNAILS() {
    for (int n = 0; n <= PreviewFeq::LASTTHUMBNAIL - PreviewFeq::FIRSTFRAME; ++n) {
        const PreviewFeq feq = PreviewFeq::FIRSTFRAME + n;
        if (!WINDOW.exists(feq)) continue;
        WINDOW.hide(feq);
        WINDOW.destroy(feq);
    }
    THUMBNAILSPRESENT = 0;
}

void Preview::zoomPopup() {
    std::string POPUPTEXT = "-No Zoom|-|-Page Width|-50%|-75%|-100%|-200%|-300%";
    const int marks[] = {1, 12, 24, 29, 34, 40, 46};
    std::uint8_t* const flags[] = {&ZOOMNOZOOM, &ZOOMPAGEWIDTH, &ZOOM50, &ZOOM75,
                                   &ZOOM100,    &ZOOM200,       &ZOOM300};
    for (int i = 0; i < 7; ++i)
        if (*flags[i]) POPUPTEXT[static_cast<std::size_t>(marks[i] - 1)] = '+';
    const int POPUPSELECTION = rt::popup(POPUPTEXT);
    if (POPUPSELECTION < 1 || POPUPSELECTION > 7) return;
    CLEARZOOMVALUES();
    *flags[POPUPSELECTION - 1] = 1;
    CHANGEDISPLAY();
}

// The report goes to the printer and the preview closes; a print that failed, or that the teacher
// declined, leaves the preview open, so the pages need not be made again.
void Preview::print() {
    if (printPages()) {
        RETURNVALUE = 1;
        return WINDOW.close();
    }
    if (rt::errorCode() != 0)
        rt::message("The report was not printed.|" + rt::literal(rt::reason()) + ".", "Print",
                    rt::Icon::Exclamation, rt::Button::Ok, rt::Button::Ok);
}

// Every page of the report, as the printer would get it, into a PDF file the teacher names; the
// preview stays open.
void Preview::savePdf() {
    std::vector<std::string> pages;
    for (std::int32_t page = 1; page <= IMAGECOUNT; ++page) pages.push_back(pageFile(page));
    std::string saved;
    if (rt::choosePdfAndSave(pages, "Save the Report as a PDF File", saved)) {
        rt::message("The report was saved as a PDF file:|" + rt::literal(saved), "Save as PDF",
                    rt::Icon::Information);
    } else if (rt::errorCode() != 0) {
        rt::message("The report was not saved.|" + rt::literal(rt::reason()) + ".", "Save as PDF",
                    rt::Icon::Exclamation, rt::Button::Ok, rt::Button::Ok);
    }
}

}  // namespace

void REPORTPREVIEW(PrintPreviewQueue& PRINTPREVIEWQUEUE, const std::function<bool()>& print) {
    Preview preview(PRINTPREVIEWQUEUE, print);
    const bool shown = preview.run();
    GLOBALRESPONSE = shown && preview.RETURNVALUE ? RequestCompleted : RequestCancelled;
}
