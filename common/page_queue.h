#pragma once
// The page queue between a report procedure and the preview: one row per stored page, in page
// order, naming the page file.

#include "platform/runtime/queue.h"
#include "platform/runtime/text.h"

struct PrintPreviewRow {
    rt::Text<80> PRINTPREVIEWIMAGE;
};

using PrintPreviewQueue = rt::Queue<PrintPreviewRow>;
