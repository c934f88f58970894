#pragma once
// The menu a pop-up request shows, for the person at the desktop and for the scripted user alike.

#include <QAction>
#include <QMenu>
#include <memory>

#include "platform/runtime/user.h"

namespace rt::qt {

// A menu with one action per line of the request (separators included), in order.
std::unique_ptr<QMenu> popupMenu(const PopupRequest& request);
// The number popup() returns for the chosen action: items counted without separators from 1;
// 0 for none.
int popupChoice(const QMenu& menu, const QAction* chosen);

}  // namespace rt::qt
