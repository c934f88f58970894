#pragma once
// What a report has stored, as a test reads it: the paths of its page files and the lines of text
// on a page. Only tests and benchmarks link it.

#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/page_file.h"
#include "platform/runtime/report.h"

namespace rt {

// The paths of the pages `report` has stored, in order; none when it is not open.
std::vector<std::string> pageFiles(const Report& report);
// The first text item of `page` whose text is `text` (exactly), or null.
const PageItem* findText(const PageFile& page, std::string_view text);

}  // namespace rt
