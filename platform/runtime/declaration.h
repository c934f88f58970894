#pragma once
// Windows declared as data: a window is a table of controls, each with its equate number, kind,
// text, position and size in dialog units, font, picture, the variable it is bound to and its
// options. Window (window.h) opens such a declaration.
//
// Dialog units follow the window's font: a horizontal unit is a quarter of the font's average
// character width, a vertical unit an eighth of its height. A size of 0 means the control's
// natural size.

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/runtime/text.h"

// Control numbers that run in ranges (a row of radios, the controls a window makes as it runs)
// count along them: a number plus a step, and the steps from one number to another. A window's
// enumeration takes part by declaring `constexpr bool countedFeq(ItsFeq) { return true; }`.
template <typename Feq>
requires std::is_enum_v<Feq> && requires(Feq f) {
    countedFeq(f);
}
constexpr Feq operator+(Feq first, int n) {
    return Feq(static_cast<int>(first) + n);
}
template <typename Feq>
requires std::is_enum_v<Feq> && requires(Feq f) {
    countedFeq(f);
}
constexpr int operator-(Feq a, Feq b) {
    return static_cast<int>(a) - static_cast<int>(b);
}

namespace rt {

enum class ControlKind {
    Menu,       // a menu of the menu bar (parent 0) or a submenu
    Item,       // a menu item; parent is its menu. Bound to a byte it carries a check mark;
                // its tip is the hint shown in status zone 1 while it is highlighted
    Separator,  // a line between menu items
    Sheet,      // a row of tabs
    Tab,        // a tab of a sheet; parent is the sheet
    Option,     // a group of radio buttons bound to one number
    Radio,      // a radio of an option; `value` is what it stores
    Button,
    Check,     // a check box bound to a byte (1 ticked, 0 not)
    List,      // a one-column list showing a ListSource
    Panel,     // a frame
    Prompt,    // a label naming the next control; its '&' letter focuses that control
    Entry,     // a one-line field
    Combo,     // a one-line field with a drop list showing a ListSource
    TextBox,   // a multi-line field
    String,    // a text on the window
    Image,     // a picture
    Progress,  // a progress bar 0..100 bound to a byte
    Spin,      // a number field with up and down arrows, a picture, a range and a step
    Group,     // a frame with a title around other controls (which keep window positions)
    Toolbar,   // a strip along the top of the window; its controls are placed inside it
    // A report page: its text is the path of a page file, drawn on white scaled to the size
    // set with Window::setImageSize; scroll bars when the page is larger than the control.
    PageImage,
    Box,  // a white rectangle with a black outline
};

struct Font {
    std::string face;  // "" = the window's font
    int points = 0;    // 0 = the window's size
    bool bold = false;
    bool italic = false;
    std::uint32_t color = kDefaultColor;  // 0xRRGGBB

    static constexpr std::uint32_t kDefaultColor = 0xFFFFFFFF;
};

// The variable a control shows and writes. Texts are the program's fixed-width texts.
struct Binding {
    enum class Type { None, Text, Byte, Int16, Int32 };
    Type type = Type::None;
    void* variable = nullptr;
    std::size_t width = 0;     // texts: characters; numbers: bytes
    std::size_t capacity = 0;  // texts: bytes of room (see Text)
};

template <std::size_t N>
Binding bind(Text<N>& text) {
    return {Binding::Type::Text, text.data(), N, Text<N>::capacity};
}
inline Binding bind(std::uint8_t& v) {
    return {Binding::Type::Byte, &v, 1, 1};
}
inline Binding bind(std::int16_t& v) {
    return {Binding::Type::Int16, &v, 2, 2};
}
inline Binding bind(std::int32_t& v) {
    return {Binding::Type::Int32, &v, 4, 4};
}

// Key codes of alert events and keyCode().
namespace Key {
constexpr int MouseLeft = 1;
constexpr int MouseRight = 2;
constexpr int MouseLeft2 = 5;  // double click
constexpr int Enter = 13;
constexpr int Escape = 27;
constexpr int Tab = 9;
constexpr int PgUp = 33;
constexpr int PgDn = 34;
constexpr int Up = 38;
constexpr int Down = 40;
constexpr int Insert = 45;
constexpr int Delete = 46;
constexpr int F1 = 112;
}  // namespace Key

struct ControlDeclaration {
    int feq = 0;
    ControlKind kind = ControlKind::String;
    std::string text;  // '&' marks the mnemonic letter
    int parent = 0;
    int x = 0, y = 0, width = 0, height = 0;
    Font font;
    std::string picture;  // "s20", "d1", ...
    Binding binding;
    std::string icon;  // image name, "book2.ICO"
    std::string tip;   // a tooltip; for a menu item, its hint
    // What a screen reader calls a control that shows no text of its own and has no prompt
    // before it ("" = its text, its prompt or its tip).
    std::string name;
    std::string shortcut;     // "Ctrl+N"; several keys as "Ctrl+Shift+Z; Ctrl+Y"
    int value = 0;            // radio value
    int indent = 0;           // list text indent in pixels of the font
    std::vector<int> alerts;  // key codes that arrive as AlertKey events
    bool defaultButton = false;
    bool centered = false;
    bool rightAligned = false;
    bool disabled = false;
    bool hidden = false;
    // Spins: the range the value must keep (when `ranged`) and the step of the arrows.
    bool ranged = false;
    int low = 0, high = 0;
    int step = 1;
    bool hScroll = false;  // page images: scroll bars
    bool vScroll = false;
    // Menu items that open the help file instead of reaching the program.
    enum class Standard { None, HelpContents, HelpSearch };
    Standard standard = Standard::None;

    // Chained setters so a declaration reads as a table.
    ControlDeclaration& at(int x_, int y_, int w = 0, int h = 0) {
        x = x_, y = y_, width = w, height = h;
        return *this;
    }
    ControlDeclaration& in(int parent_) { return parent = parent_, *this; }
    template <typename Feq>
    requires std::is_enum_v<Feq> ControlDeclaration& in(Feq parent_) {
        return in(static_cast<int>(parent_));
    }
    ControlDeclaration& withFont(const Font& f) { return font = f, *this; }
    ControlDeclaration& pic(std::string p) { return picture = std::move(p), *this; }
    ControlDeclaration& use(Binding b) { return binding = b, *this; }
    ControlDeclaration& withIcon(std::string i) { return icon = std::move(i), *this; }
    ControlDeclaration& withTip(std::string t) { return tip = std::move(t), *this; }
    ControlDeclaration& named(std::string n) { return name = std::move(n), *this; }
    ControlDeclaration& key(std::string s) { return shortcut = std::move(s), *this; }
    ControlDeclaration& val(int v) { return value = v, *this; }
    ControlDeclaration& indentBy(int i) { return indent = i, *this; }
    ControlDeclaration& alert(int keyCode) { return alerts.push_back(keyCode), *this; }
    ControlDeclaration& isDefault() { return defaultButton = true, *this; }
    ControlDeclaration& center() { return centered = true, *this; }
    ControlDeclaration& right() { return rightAligned = true, *this; }
    ControlDeclaration& disable() { return disabled = true, *this; }
    ControlDeclaration& act(Standard s) { return standard = s, *this; }
    ControlDeclaration& range(int low_, int high_) {
        ranged = true, low = low_, high = high_;
        return *this;
    }
    ControlDeclaration& stepBy(int s) { return step = s, *this; }
    ControlDeclaration& scroll(bool horizontal, bool vertical) {
        hScroll = horizontal, vScroll = vertical;
        return *this;
    }
};

inline ControlDeclaration control(ControlKind kind, int feq, std::string text = {}) {
    ControlDeclaration c;
    c.kind = kind;
    c.feq = feq;
    c.text = std::move(text);
    return c;
}

// A control numbered by its window's enumeration.
template <typename Feq>
requires std::is_enum_v<Feq> ControlDeclaration control(ControlKind kind, Feq feq,
                                                        std::string text = {}) {
    return control(kind, static_cast<int>(feq), std::move(text));
}

struct WindowDeclaration {
    enum class Frame { Thin, Resizable, None };

    std::string caption;
    int x = 0, y = 0;           // 0, 0: centred over the window that opened it
    int width = 0, height = 0;  // client area in dialog units
    Font font{"MS Sans Serif", 8};
    std::string icon;
    Frame frame = Frame::Thin;
    bool modal = true;  // every window but the main window
    bool systemMenu = true;
    bool centered = true;
    bool maximized = false;                     // opens maximised (resizable windows)
    std::uint32_t color = Font::kDefaultColor;  // background of the client area, 0xRRGGBB
    // The status bar: one width per zone in dialog units, -1 for the zone that takes the width
    // the others leave; empty for no status bar. Zone 1 also shows the hints of menu items.
    std::vector<int> statusZones;
    std::vector<int> alerts;  // keys that arrive as AlertKey events wherever the focus is
    // A file dropped on the window arrives as a Drop event (Window::droppedFile()).
    bool acceptsFiles = false;
    std::vector<ControlDeclaration> controls;
};

}  // namespace rt
