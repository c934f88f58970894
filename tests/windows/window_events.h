#pragma once
// Running a window in a test: its loop until it closes, and the events the program saw.

#include <functional>
#include <ostream>
#include <utility>
#include <vector>

#include "platform/runtime/window.h"

namespace testing_support {

struct Seen {
    rt::Event event;
    int field;
    int key = 0;
    bool operator==(const Seen&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Seen& s) {
    return os << "{event " << static_cast<int>(s.event) << ", field " << s.field << ", key "
              << s.key << "}";
}

// Opens the window and runs its loop until it closes; `onEvent` plays the program's part at each
// event. Returns the events without OpenWindow, Selected, GainFocus and LoseFocus, which the
// tests look at separately.
inline std::vector<Seen> runWindow(rt::WindowDeclaration d,
                                   const std::function<void(rt::Window&)>& onEvent = {},
                                   const std::function<void(rt::Window&)>& afterOpen = {}) {
    rt::Window w(std::move(d));
    w.open();
    if (afterOpen) afterOpen(w);
    std::vector<Seen> seen;
    while (w.accept()) {
        if (onEvent) onEvent(w);
        switch (w.event()) {
            case rt::Event::OpenWindow:
            case rt::Event::Selected:
            case rt::Event::GainFocus:
            case rt::Event::LoseFocus:
                break;
            default:
                seen.push_back({w.event(), w.field(), w.keyCode()});
        }
    }
    return seen;
}

}  // namespace testing_support
