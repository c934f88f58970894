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

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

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
    Sized,
};

// What a list or a combo's drop list shows: a count and the text of each row, read when the
// control paints, so a list of 100,000 rows costs nothing to show.
struct ListSource {
    std::function<std::size_t()> rows;
    std::function<std::string_view(std::size_t row)> text;  // row from 1; Windows-1252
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
    std::string text(int feq) const;  // a control's text, or a tab's caption; Windows-1252
    void setText(int feq, std::string_view text);
    int tabAt(int sheet, int index) const;  // feq of the index-th tab (from 1), 0 if none
    int tabCount(int sheet) const;
    void setListSource(int feq, ListSource source);
    void setAlerts(int feq, std::vector<int> keyCodes);  // feq 0: mouse keys on the window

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
    bool maximized() const;
    bool minimized() const;
    void setMaximized(bool on);
    void setMinimized(bool on);
    bool resizable() const;

    struct Impl;
    Impl& impl() { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
};

// The window whose event loop runs now (the innermost), or null.
Window* currentWindow();

}  // namespace rt
