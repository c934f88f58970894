/*
 * Derives page paths from a report's folder and page numbers from 1, and finds text items by
 * pointers that live no longer than the page.
 */
#include "platform/testing/pages.h"

namespace rt {

std::vector<std::string> pageFiles(const Report& report) {
    std::vector<std::string> out;
    for (int page = 1; page <= report.pages(); ++page)
        out.push_back(pagePath(report.folder(), page));
    return out;
}

const PageItem* findText(const PageFile& page, std::string_view text) {
    for (const PageItem& item : page.items)
        if (item.kind == PageItem::Kind::Text && item.text == text) return &item;
    return nullptr;
}

}  // namespace rt
