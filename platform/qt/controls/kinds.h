#pragma once
// The kinds of control, one class each; each is defined in the file named beside it.

#include <functional>

#include "platform/qt/controls/control_type.h"

class QTabWidget;

namespace rt::qt {

// A menu of the menu bar or a submenu (menu.cpp).
class MenuType final : public ControlType {
public:
    QWidget* build(Window::Impl& window, ControlState& control) const override;
};

// A menu item; bound to a byte, a check item (menu.cpp).
class ItemType final : public ControlType {
public:
    QWidget* build(Window::Impl& window, ControlState& control) const override;
    void show(Window::Impl& window, ControlState& control) const override;
    // The text an item shows: an item with a shortcut shows the shortcut's own text beside it,
    // so a key written after a tab in its text is left out (a screen reader would read it out
    // as part of the item's name).
    static QString shown(const ControlDeclaration& item);
};

// A line between menu items (menu.cpp).
class SeparatorType final : public ControlType {
public:
    QWidget* build(Window::Impl& window, ControlState& control) const override;
};

// A row of tabs (sheet.cpp).
class SheetType final : public ControlType {
public:
    QWidget* build(Window::Impl& window, ControlState& control) const override;
};

// A tab of a sheet (sheet.cpp).
class TabType final : public ControlType {
public:
    QWidget* build(Window::Impl& window, ControlState& control) const override;
    // Runs `change` to the sheet's tabs (one added, removed or renamed) so that only the row of
    // tabs is painted again, not the sheet's page with every control on it, unless the page
    // itself moved.
    static void changeTabs(QTabWidget& sheet, const std::function<void()>& change);
};

// A group of radios bound to one number (option.cpp).
class OptionType final : public ControlType {
public:
    QWidget* build(Window::Impl& window, ControlState& control) const override;
    void show(Window::Impl& window, ControlState& control) const override;
};

// A radio of an option, a text or a picture (option.cpp).
class RadioType final : public ControlType {
public:
    QWidget* build(Window::Impl& window, ControlState& control) const override;
};

// A push button, or a toolbar button with a picture (button.cpp).
class ButtonType final : public ControlType {
public:
    QWidget* build(Window::Impl& window, ControlState& control) const override;
};

// A check box bound to a byte (check.cpp).
class CheckType final : public ControlType {
public:
    QWidget* build(Window::Impl& window, ControlState& control) const override;
    void show(Window::Impl& window, ControlState& control) const override;
};

// A one-column list over a ListSource (list.cpp).
class ListType final : public ControlType {
public:
    QWidget* build(Window::Impl& window, ControlState& control) const override;
    void show(Window::Impl& window, ControlState& control) const override;
};

// A sunken frame (panel.cpp).
class PanelType final : public ControlType {
public:
    QWidget* build(Window::Impl& window, ControlState& control) const override;
};

// A prompt or a text; a text bound to a variable shows it (label.cpp).
class LabelType final : public ControlType {
public:
    QWidget* build(Window::Impl& window, ControlState& control) const override;
    void show(Window::Impl& window, ControlState& control) const override;
};

// A one-line field (entry.cpp).
class EntryType final : public ControlType {
public:
    QWidget* build(Window::Impl& window, ControlState& control) const override;
    bool isField() const override { return true; }
    bool commit(Window::Impl& window, ControlState& control) const override;
    void show(Window::Impl& window, ControlState& control) const override;
};

// A one-line field with a drop list (combo.cpp).
class ComboType final : public ControlType {
public:
    QWidget* build(Window::Impl& window, ControlState& control) const override;
    bool isField() const override { return true; }
    bool commit(Window::Impl& window, ControlState& control) const override;
    void show(Window::Impl& window, ControlState& control) const override;
};

// A multi-line field (text_box.cpp).
class TextBoxType final : public ControlType {
public:
    QWidget* build(Window::Impl& window, ControlState& control) const override;
    bool isField() const override { return true; }
    bool commit(Window::Impl& window, ControlState& control) const override;
    void show(Window::Impl& window, ControlState& control) const override;
};

// A picture (image.cpp).
class ImageType final : public ControlType {
public:
    QWidget* build(Window::Impl& window, ControlState& control) const override;
};

// A progress bar 0..100 (progress.cpp).
class ProgressType final : public ControlType {
public:
    QWidget* build(Window::Impl& window, ControlState& control) const override;
    void show(Window::Impl& window, ControlState& control) const override;
};

// A number field with arrows, held to its range (spin.cpp).
class SpinType final : public ControlType {
public:
    QWidget* build(Window::Impl& window, ControlState& control) const override;
    bool isField() const override { return true; }
    bool commit(Window::Impl& window, ControlState& control) const override;
    void show(Window::Impl& window, ControlState& control) const override;
};

// A titled frame (group.cpp).
class GroupType final : public ControlType {
public:
    QWidget* build(Window::Impl& window, ControlState& control) const override;
};

// A strip along the top of the window holding its own controls (toolbar.cpp).
class ToolbarType final : public ControlType {
public:
    QWidget* build(Window::Impl& window, ControlState& control) const override;
};

// A report page from a page file, scaled and scrolled (page_image.cpp).
class PageImageType final : public ControlType {
public:
    QWidget* build(Window::Impl& window, ControlState& control) const override;
    void show(Window::Impl& window, ControlState& control) const override;
};

// A white rectangle with a black outline (box.cpp).
class BoxType final : public ControlType {
public:
    QWidget* build(Window::Impl& window, ControlState& control) const override;
};

}  // namespace rt::qt
