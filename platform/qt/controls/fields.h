#pragma once
// What the one-line fields (entries and combos) and bound texts share: how a variable is shown
// through its picture, how typed text goes back through it, and what a field refuses.

#include <QLineEdit>
#include <QString>
#include <QValidator>

#include "platform/qt/internal/window_impl.h"

namespace rt::qt {

// What a control shows for its variable through its picture.
QString shown(const ControlDeclaration& c);
// The characters a one-line field accepts: its picture's width, never more than its variable.
int maxLength(const ControlDeclaration& c);
// Refuses what a one-line field of a class file of the control's width cannot hold: a typed key
// is refused, a paste keeps what can be stored and fits, and the user is told what was left out
// and what was cut off.
QValidator* storableValidator(Window::Impl& window, QObject* parent, const ControlDeclaration& c);
// Writes the text of `edit` into the control's variable through its picture; false when it is
// not a value of the picture (the user is told).
bool commitLine(Window::Impl& window, ControlState& control, const QLineEdit& edit);

}  // namespace rt::qt
