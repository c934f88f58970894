#include <array>

#include "platform/qt/controls/control_type.h"
#include "platform/qt/controls/kinds.h"

namespace rt::qt {
namespace {

template <typename T>
const ControlType* one() {
    static const T type;
    return &type;
}

}  // namespace

const ControlType& controlType(ControlKind kind) {
    // The table of kinds: a new kind of control is a file of this folder and a line here.
    static const std::array<const ControlType*, 64> table = [] {
        const struct {
            ControlKind kind;
            const ControlType* type;
        } rows[] = {
            {ControlKind::Menu, one<MenuType>()},
            {ControlKind::Item, one<ItemType>()},
            {ControlKind::Separator, one<SeparatorType>()},
            {ControlKind::Sheet, one<SheetType>()},
            {ControlKind::Tab, one<TabType>()},
            {ControlKind::Option, one<OptionType>()},
            {ControlKind::Radio, one<RadioType>()},
            {ControlKind::Button, one<ButtonType>()},
            {ControlKind::Check, one<CheckType>()},
            {ControlKind::List, one<ListType>()},
            {ControlKind::Panel, one<PanelType>()},
            {ControlKind::Prompt, one<LabelType>()},
            {ControlKind::String, one<LabelType>()},
            {ControlKind::Entry, one<EntryType>()},
            {ControlKind::Combo, one<ComboType>()},
            {ControlKind::TextBox, one<TextBoxType>()},
            {ControlKind::Image, one<ImageType>()},
            {ControlKind::Progress, one<ProgressType>()},
            {ControlKind::Spin, one<SpinType>()},
            {ControlKind::Group, one<GroupType>()},
            {ControlKind::Toolbar, one<ToolbarType>()},
            {ControlKind::PageImage, one<PageImageType>()},
            {ControlKind::Box, one<BoxType>()},
        };
        std::array<const ControlType*, 64> t{};
        for (const auto& r : rows) t.at(static_cast<std::size_t>(r.kind)) = r.type;
        return t;
    }();
    const auto index = static_cast<std::size_t>(kind);
    const ControlType* type = index < table.size() ? table[index] : nullptr;
    // A kind without its type is a fault of the program, not of anything a user gave it: a
    // window with a control that silently became a label would only puzzle the teacher.
    if (!type) qFatal("A control of kind %zu has no type of control to build it", index);
    return *type;
}

}  // namespace rt::qt
