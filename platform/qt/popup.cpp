// Pop-up menus: the "-item|+item|-" lines and the menu that shows them.

#include "platform/qt/internal/popup.h"

#include "platform/qt/internal/convert.h"

namespace rt {

// Cuts the text at each bar and keeps empty parts, so "Cut||Paste" gives three items and an empty
// string gives one item with no text.
PopupRequest parsePopup(std::string_view items) {
    PopupRequest request;
    std::size_t start = 0;
    for (;;) {
        const std::size_t bar = items.find('|', start);
        // For the last part `bar` is npos, and substr cuts the oversized count back to the end of
        // the text.
        const std::string_view part = items.substr(start, bar - start);
        PopupItem item;
        // Tested before the check marks: a lone "-" is a separator, while "-Bold" is an unchecked
        // item and "+Bold" a checked one.
        if (part == "-") {
            item.separator = true;
        } else if (!part.empty() && (part[0] == '-' || part[0] == '+')) {
            item.checkable = true;
            item.checked = part[0] == '+';
            item.text = std::string(part.substr(1));
        } else {
            item.text = std::string(part);
        }
        request.items.push_back(std::move(item));
        if (bar == std::string_view::npos) break;
        start = bar + 1;
    }
    return request;
}

namespace qt {

// The menu owns its actions, so they last only as long as the returned pointer keeps it.
std::unique_ptr<QMenu> popupMenu(const PopupRequest& request) {
    auto menu = std::make_unique<QMenu>();
    for (const PopupItem& item : request.items) {
        if (item.separator) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(toQString(item.text));
        action->setCheckable(item.checkable);
        action->setChecked(item.checked);
    }
    return menu;
}

// Counts from 1 and passes over separators: in "Cut|-|Paste", Paste is 2. Nothing chosen, or an
// action not in this menu, gives 0.
int popupChoice(const QMenu& menu, const QAction* chosen) {
    if (!chosen) return 0;
    int number = 0;
    for (const QAction* action : menu.actions()) {
        if (action->isSeparator()) continue;
        ++number;
        if (action == chosen) return number;
    }
    return 0;
}

}  // namespace qt
}  // namespace rt
