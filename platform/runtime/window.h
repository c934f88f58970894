#pragma once
// Windows and their event loop.
//
// A procedure declares its window (declaration.h), opens it, runs
//
//     while (window.accept()) { switch (window.event()) ... }
//
// and closes it before returning. accept() returns the next event of this window, waiting for
// the user when there is none; it returns false once the window has closed. A procedure that
// opens a window returns only after that window's loop has ended, so windows nest like calls.
//
// Delivery rules the program relies on:
// - Before an event is returned, the control that has the focus writes its contents into its
//   variable, so a button or a menu item always sees what was typed.
// - Events posted with post() come after the events already waiting.
// - What the program does to controls (select a tab or a list row, set a check box) produces no
//   event; only the user does. Giving a field the focus, by the user or the program, produces
//   Selected for it.
// - A close request (close box, system menu) arrives as CloseWindow; the window closes at the
//   next accept() unless the program called cycle() for that event.
// - Spins keep their range on every path a value can take: the arrows stop at the ends; a typed
//   value outside the range (left with Tab, Enter, a click elsewhere, Escape or the close box)
//   never reaches the variable: Rejected comes first, naming the bound, and then the event that
//   made the spin give up its value. The arrows give NewSelection; a typed value that reaches the
//   variable gives Accepted, with Enter or when the spin is left.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/runtime/charset.h"
#include "platform/runtime/declaration.h"
#include "platform/runtime/queue.h"

namespace rt {

enum class Event {
    None,
    Accepted,      // a button, menu item, check box or option was used; a field was changed
    NewSelection,  // the user chose another list row or tab
    Selected,      // a field received the focus
    AlertKey,      // an alerted key or mouse button (keyCode())
    CloseWindow,
    OpenWindow,
    GainFocus,
    LoseFocus,
    Timer,
    Sized,     // the user resized the window
    Rejected,  // a spin refused a value; keyCode() tells why (Reject::Low, High, NotANumber)
    Drop,      // a file was dropped on the window (droppedFile())
};

// Why a spin refused what the user entered. The variable keeps its value and the spin shows it
// again; the program may then set the field to the violated bound.
namespace Reject {
constexpr int Low = 1;         // below the low end of the range
constexpr int High = 2;        // above the high end
constexpr int NotANumber = 3;  // not a value of the picture
}  // namespace Reject

// A control's place in dialog units of its window, counted from the top-left corner of the area
// it stands in (the client area, or the toolbar for the toolbar's controls).
struct Placement {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Placement&) const = default;
};

// What a list or a combo's drop list shows: a count and the text of each row, read when the
// control paints, so a list of 100,000 rows costs nothing to show.
struct ListSource {
    std::function<std::size_t()> rows;
    std::function<std::string_view(std::size_t row)> text;  // row from 1
    // What the source shows, when it can be told (a queue and a column): setting the source a
    // list already shows only refreshes it, keeping its layout and its selection.
    const void* queue = nullptr;
    std::size_t column = 0;
};

// A column of a queue as a list source; the queue outlives the control.
template <typename Row, typename Field>
ListSource column(const Queue<Row>& queue, Field Row::*field) {
    const Row probe{};
    const auto offset = static_cast<std::size_t>(reinterpret_cast<const char*>(&(probe.*field)) -
                                                 reinterpret_cast<const char*>(&probe));
    return {[&queue] { return queue.records(); },
            [&queue, field](std::size_t row) { return (queue.row(row).*field).clipped(); }, &queue,
            offset};
}

class Window {
public:
    explicit Window(WindowDeclaration declaration);
    ~Window();  // closes the window if it is still open
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Builds and shows the window; OpenWindow is its first event.
    void open();
    // Maps and paints the window now, as a desktop does as soon as a window opens, for a
    // program that has a long step to take before its next accept(). What the toolkit reports
    // meanwhile (focus and the like) waits in the window's queue as it would have.
    void present();
    // Closes and destroys it; accept() then returns false.
    void close();
    bool isOpen() const;

    bool accept();
    Event event() const;
    int field() const;    // the control of the event (0 for the window)
    int keyCode() const;  // for AlertKey
    // For Drop: the path of the dropped file, UTF-8 as the system gave it.
    std::string droppedFile() const;
    // Posts an event for a control (0: the window); it arrives after those already waiting.
    void post(Event event, int feq = 0);
    // Keeps the window open after a CloseWindow event.
    void cycle();

    // Controls.
    void select(int feq);                      // focus a field or button, pick a tab or radio
    void select(int feq, int row);             // list: select row (from 1)
    void select(int feq, int start, int end);  // field: focus it and select characters start..end
    int choice(int feq) const;                 // list: selected row (0 none); sheet: tab index
    void enable(int feq);
    void disable(int feq);
    bool enabled(int feq) const;
    void hide(int feq);
    void unhide(int feq);
    // Shows the variables again: one control, or all of them (feq 0).
    void display(int feq = 0);
    // Creates a control at run time (feq 0: the runtime picks a free number, which is returned).
    // Tabs go at `position` among their sheet's tabs (from 1; 0 = last).
    int create(int feq, ControlKind kind, int parent, int position = 0);
    void destroy(int feq);
    bool exists(int feq) const;

    // Properties.
    std::string text(int feq) const;  // a control's text, or a tab's caption
    void setText(int feq, std::string_view text);
    int tabAt(int sheet, int index) const;  // feq of the index-th tab (from 1), 0 if none
    int tabCount(int sheet) const;
    void setListSource(int feq, ListSource source);
    // feq 0: keys and mouse buttons on the window itself (keys wherever the focus is).
    void setAlerts(int feq, std::vector<int> keyCodes);
    std::string tip(int feq) const;  // a tooltip, or a menu item's hint
    void setTip(int feq, std::string_view tip);
    // Spins: the range a value must keep.
    void setRange(int feq, int low, int high);
    int rangeLow(int feq) const;
    int rangeHigh(int feq) const;
    // A control's place and size in dialog units; setPlacement(feq, ...) moves and sizes it.
    Placement placement(int feq) const;
    void setPlacement(int feq, const Placement& placement);

    // Status bar zones, from 1. Zone 1 shows a menu item's hint while the item is highlighted
    // and the program's text again afterwards.
    void setStatus(int zone, std::string_view text);
    std::string status(int zone) const;

    // Page images (ControlKind::PageImage). setText loads the page file it names; a page that
    // cannot be read shows blank and the user is told once per window. The natural size is the
    // page's size on the screen in dialog units (0 with no page); the image is drawn at the size
    // set here, inside the control's box, scrolling where the control has scroll bars.
    int imageWidth(int feq) const;
    int imageHeight(int feq) const;
    void setImageSize(int feq, int width, int height);
    void setScrollBars(int feq, bool horizontal, bool vertical);
    // The thickness of a scroll bar, in dialog units rounded up: the room a scroll bar takes
    // from what a control shows beside it.
    int scrollBarExtent() const;

    std::string caption() const;
    void setCaption(std::string_view caption);
    void setIcon(std::string_view image);
    void setTimer(int hundredths);  // 0 stops it
    int timer() const;

    // Placement of the window in dialog units of its font.
    int xPos() const;
    int yPos() const;
    int width() const;
    int height() const;
    void setPlacement(int x, int y, int width, int height);
    // The client area, where the controls stand: below the menu bar and the toolbar, above the
    // status bar. A resizable window's client area follows the window's size.
    int clientWidth() const;
    int clientHeight() const;
    // The smallest size the user can give the window (dialog units; 0 leaves one free).
    void setMinimumSize(int width, int height);
    bool maximized() const;
    bool minimized() const;
    void setMaximized(bool on);
    bool resizable() const;

    struct Impl;
    Impl& impl() { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
};

// A window whose controls are numbered by the enumeration `Feq` of that window alone: the calls
// that name a control take a number of that type, so a number of another window does not
// compile. A command's menu item and its toolbar button share one number; what is done to the
// number (enable, disable, hide) is done to both, and either one, or the item's key, gives the
// number's Accepted event.
template <typename Feq>
class WindowOf : public Window {
    static constexpr int n(Feq feq) { return static_cast<int>(feq); }

public:
    using Window::Window;

    Feq field() const { return Feq(Window::field()); }
    void post(Event event, Feq feq = Feq{}) { Window::post(event, n(feq)); }

    void select(Feq feq) { Window::select(n(feq)); }
    void select(Feq feq, int row) { Window::select(n(feq), row); }
    void select(Feq feq, int start, int end) { Window::select(n(feq), start, end); }
    int choice(Feq feq) const { return Window::choice(n(feq)); }
    void enable(Feq feq) { Window::enable(n(feq)); }
    void disable(Feq feq) { Window::disable(n(feq)); }
    bool enabled(Feq feq) const { return Window::enabled(n(feq)); }
    void hide(Feq feq) { Window::hide(n(feq)); }
    void unhide(Feq feq) { Window::unhide(n(feq)); }
    void display(Feq feq = Feq{}) { Window::display(n(feq)); }
    Feq create(Feq feq, ControlKind kind, Feq parent, int position = 0) {
        return Feq(Window::create(n(feq), kind, n(parent), position));
    }
    void destroy(Feq feq) { Window::destroy(n(feq)); }
    bool exists(Feq feq) const { return Window::exists(n(feq)); }

    std::string text(Feq feq) const { return Window::text(n(feq)); }
    void setText(Feq feq, std::string_view text) { Window::setText(n(feq), text); }
    Feq tabAt(Feq sheet, int index) const { return Feq(Window::tabAt(n(sheet), index)); }
    int tabCount(Feq sheet) const { return Window::tabCount(n(sheet)); }
    void setListSource(Feq feq, ListSource source) {
        Window::setListSource(n(feq), std::move(source));
    }
    void setAlerts(Feq feq, std::vector<int> keyCodes) {
        Window::setAlerts(n(feq), std::move(keyCodes));
    }
    std::string tip(Feq feq) const { return Window::tip(n(feq)); }
    void setTip(Feq feq, std::string_view tip) { Window::setTip(n(feq), tip); }
    void setRange(Feq feq, int low, int high) { Window::setRange(n(feq), low, high); }
    int rangeLow(Feq feq) const { return Window::rangeLow(n(feq)); }
    int rangeHigh(Feq feq) const { return Window::rangeHigh(n(feq)); }
    Placement placement(Feq feq) const { return Window::placement(n(feq)); }
    void setPlacement(Feq feq, const Placement& placement) {
        Window::setPlacement(n(feq), placement);
    }
    void setPlacement(int x, int y, int width, int height) {
        Window::setPlacement(x, y, width, height);
    }

    int imageWidth(Feq feq) const { return Window::imageWidth(n(feq)); }
    int imageHeight(Feq feq) const { return Window::imageHeight(n(feq)); }
    void setImageSize(Feq feq, int width, int height) {
        Window::setImageSize(n(feq), width, height);
    }
    void setScrollBars(Feq feq, bool horizontal, bool vertical) {
        Window::setScrollBars(n(feq), horizontal, vertical);
    }
};

// The window whose event loop runs now (the innermost), or null.
Window* currentWindow();

}  // namespace rt
