#pragma once
// One kind of control in one place: how its widgets are built, how what the user entered goes
// into its variable, and how its variable is shown again. Each kind is a file of this folder and
// a line of the table in control_types.cpp.

#include <QWidget>

#include "platform/qt/internal/widgets.h"
#include "platform/qt/internal/window_impl.h"

namespace rt::qt {

class ControlType {
public:
    virtual ~ControlType() = default;
    // Builds the control's widgets on `window`. Returns the widget the window then places, sizes,
    // gives its font, tip, enabled and visible state from the declaration; null for controls that
    // live inside another's widget (menus, items, tabs, option groups).
    virtual QWidget* build(Window::Impl& window, ControlState& control) const = 0;
    // A field takes the focus, writes itself into its variable when it loses it, and gives
    // Selected when the user enters it.
    virtual bool isField() const { return false; }
    // Writes what the widget holds into the bound variable; false when that is not a value of the
    // control's picture (the user has been told and the focus goes back).
    virtual bool commit(Window::Impl& /*window*/, ControlState& /*control*/) const { return true; }
    // Shows the bound variable in the widget again.
    virtual void show(Window::Impl& /*window*/, ControlState& /*control*/) const {}
};

const ControlType& controlType(ControlKind kind);

inline bool isField(ControlKind kind) {
    return controlType(kind).isField();
}

}  // namespace rt::qt
