#pragma once
// The print preview: the pages of a report as a grid of thumbnails or one page zoomed, paged
// through until the teacher prints the report or leaves without printing. Print runs `print`,
// which prints the pages and is true once they went; when it fails, the teacher is told why and
// the preview stays open (to print again, save a PDF file instead, or leave); when it is false
// without an error, the teacher declined, and the preview stays open too. On return
// GLOBALRESPONSE is 1 when the report was printed and 2 otherwise; a queue with no page that can
// be shown returns 2 without opening the window.

#include <cstdint>
#include <functional>

#include "common/page_queue.h"

void REPORTPREVIEW(PrintPreviewQueue& PRINTPREVIEWQUEUE, const std::function<bool()>& print);

namespace PREVIEW {
// Asks for a page from 1 to INPUT_TOTALPAGES; Cancel, Escape or the close box give the page shown.
std::int32_t JUMPTOPAGE(std::int32_t INPUT_CURRENTPAGE, std::int32_t INPUT_TOTALPAGES);
// Edits the grid in place, each from 1 to 10.
void SELECTDISPLAY(std::int32_t& INPUT_PAGESACROSS, std::int32_t& INPUT_PAGESDOWN);
}  // namespace PREVIEW
