#pragma once
// The control numbers of the preview window and its two dialogs.

#include "platform/runtime/declaration.h"

// The preview window.
enum class PreviewFeq : int {
    NONE = 0,
    FILEMENU = 1,
    PRINT,
    EXIT,
    VIEWMENU,
    NEXT,
    PREVIOUS,
    JUMP,
    CHANGEDISPLAY,
    ZOOMMENU,
    ZOOMNOZOOM,
    ZOOMPAGEWIDTH,
    ZOOM50,
    ZOOM75,
    ZOOM100,
    ZOOM200,
    ZOOM300,
    ZOOMBUTTON,
    CURRENTPAGE,
    PAGESACROSS,
    PAGESDOWN,
    PREVIEWTOOLBAR = 30,
    PREVIEWSEPARATOR1,
    PREVIEWSEPARATOR2,
    PREVIEWSEPARATOR3,
    PREVIEWSEPARATOR4,
    PREVIEWSEPARATOR5,
    PAGEPROMPT,
    ACROSSPROMPT,
    DOWNPROMPT,
    SAVEPDF,
    // Controls made while the window is open.
    PAGESIZEPROBE = 100,
    ZOOMIMAGE = 102,
    FIRSTFRAME = 104,  // 104 + cell
    FIRSTIMAGE = 204,  // 204 + cell
    LASTTHUMBNAIL = 404,
};

// Its frames and images count along their ranges.
constexpr bool countedFeq(PreviewFeq) {
    return true;
}

// The jump dialog.
enum class JumpFeq : int {
    NONE = 0,
    JUMPPROMPT = 1,
    JUMPPAGE,
    OKBUTTON,
    CANCELBUTTON,
};

// The display dialog.
enum class DisplayFeq : int {
    NONE = 0,
    GROUP1 = 1,
    INPUT_PAGESACROSS,
    INPUT_PAGESDOWN,
    ACROSSGROUP = 5,
    DOWNGROUP,
    OK,
};
