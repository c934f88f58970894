#pragma once
// The scripted teacher of the tests: a User that acts through the same widgets a person uses
// (so a disabled button cannot be clicked, a modal box blocks the window under it, a field
// refuses what it refuses a person) and drives a virtual clock. Only tests link it.

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/runtime/user.h"
#include "platform/runtime/window.h"
#include "platform/testing/virtual_clock.h"

namespace rt {

namespace qt {
struct ControlState;
}

// A control as a test names it: a number of any window's enumeration, a plain number, or the
// toolbar button of a command (buttonOf).
struct AnyControl {
    int feq = 0;
    AnyControl(int feq_) : feq(feq_) {}  // NOLINT: numbers stand for controls
    template <typename Feq>
    requires std::is_enum_v<Feq> AnyControl(Feq feq_) : feq(static_cast<int>(feq_)) {}  // NOLINT
    operator int() const { return feq; }                                                // NOLINT
    template <typename Feq>
    requires std::is_enum_v<Feq>
    friend bool operator==(AnyControl a, Feq b) { return a.feq == static_cast<int>(b); }
};

// The toolbar button of a command whose number is also its menu item's: what the scripted user
// does to it and reads from it is the button's alone (the number alone names the menu item).
AnyControl buttonOf(AnyControl command);

// Thrown by a ScriptedUser when the program halts, so a test sees the halt without ending.
struct Halted {
    int code;
};

// A scripted teacher for tests. Steps run one at a time, each when a window waits for input;
// message boxes and file dialogs take the next queued answer. Actions that a person could not
// do (a click on a disabled or hidden control, or on a window under a modal one) are not done
// and are recorded in failures(). When the script runs out while a window waits, that is
// recorded too and every window's loop ends, so a test never hangs.
class ScriptedUser : public User {
public:
    using Step = std::function<void()>;

    ScriptedUser();  // installs itself and its virtual clock
    ~ScriptedUser() override;
    ScriptedUser(const ScriptedUser&) = delete;
    ScriptedUser& operator=(const ScriptedUser&) = delete;

    // Script.
    void then(Step step);
    // A step to run before the steps already queued: a step that has to wait for something
    // (a timer that has not ticked yet) queues itself again this way.
    void thenFirst(Step step);
    void answer(int button);                // for the next message box
    void chooseFile(std::string pathUtf8);  // for the next file dialog
    void cancelFile();
    void answerPopup(std::string itemUtf8);  // for the next pop-up menu: the item of that text
    void dismissPopup();                     // the next pop-up menu is closed without a choice
    VirtualClock& clock() { return clock_; }

    // Actions, taken on the current window (the innermost one whose loop runs).
    void click(AnyControl feq);              // button, check box, radio, menu item, tab
    void pickRow(AnyControl list, int row);  // click a list row (from 1)
    void doubleClickRow(AnyControl list, int row);
    // Open a combo's drop list from the keyboard and choose the row that shows `shown`.
    void choose(AnyControl feq, std::string_view shown);
    void press(AnyControl feq,
               int keyCode);     // a key (Key::Enter, Key::Insert, Key::Delete) in a control
    void focus(AnyControl feq);  // click into a field
    void tabKey();               // Tab in the control that has the focus: on to the next
    void type(AnyControl feq, std::string_view utf8);     // focus the field and type, key by key
    void replace(AnyControl feq, std::string_view utf8);  // select all the field's text, then type
    void paste(AnyControl feq, std::string_view utf8);    // focus the field and paste at the cursor
    // Focus the field and put the text in through an input method: it is shown being composed,
    // then committed, as a compose key or an input method for Chinese does.
    void compose(AnyControl feq, std::string_view utf8);
    void closeBox();                // the window's close box
    void minimize();                // the window's minimise button
    void spinUp(AnyControl feq);    // a click on a spin's up arrow
    void spinDown(AnyControl feq);  // and on its down arrow
    // A click at a point of a control (dialog units from its top-left corner).
    void clickAt(AnyControl feq, int x, int y, int keyCode = Key::MouseLeft);
    void resize(int width, int height);  // drags the window's frame to that size (dialog units)
    // Opens the menu of an item and moves onto the item, as the mouse does before a choice.
    void highlight(AnyControl item);
    void closeMenus();                // the open menu closes without a choice
    void clickImage(AnyControl feq);  // a left click on the page a page image shows, where it shows
    void mouse(int keyCode);          // a click on the window itself (Key::MouseLeft, ...)
    // Keys pressed together where the keyboard is: "Ctrl+S", "Alt+F", "Ctrl+Shift+Tab",
    // "Escape"; an open menu takes them first.
    void keys(std::string_view sequence);
    void dropFile(std::string pathUtf8);  // a file from the desktop dropped on the window
    void advance(std::int64_t ms);        // the clock moves on

    // What the user sees on the current window.
    std::string caption() const;
    // UTF-8; a button's caption, a group's title, a menu item's text ("&1 /home/...").
    std::string fieldText(AnyControl feq) const;
    std::vector<std::string> rows(AnyControl list) const;  // a list's rows, or a combo's drop list
    int selectedRow(AnyControl list) const;                // from 1, 0 none
    std::vector<std::string> tabs(AnyControl sheet) const;
    std::string currentTab(AnyControl sheet) const;
    bool isEnabled(AnyControl feq) const;
    bool isChecked(AnyControl feq) const;       // check boxes, radios and check menu items
    std::string status(int zone) const;         // UTF-8, as the status bar shows it
    std::string tooltip(AnyControl feq) const;  // UTF-8
    // Where a control stands and how big it is, in dialog units of its window.
    Placement geometry(AnyControl feq) const;
    // Where it stands on the window, from the top-left corner inside the window's frame.
    Placement onWindow(AnyControl feq) const;
    int toolbarHeight() const;  // of the window's toolbar strip, in dialog units; 0 none
    struct MenuLine {
        std::string text;  // UTF-8, "" for a separator
        bool separator = false;
        bool checkable = false;
        bool checked = false;
        bool operator==(const MenuLine&) const = default;
    };
    // Each pop-up menu shown so far, line by line as the menu showed it.
    const std::vector<std::vector<MenuLine>>& popups() const { return popups_; }
    // Whether a page image shows its horizontal (or vertical) scroll bar now.
    bool showsScrollBar(AnyControl feq, bool horizontal) const;
    AnyControl focused() const;                        // feq of the control with the focus, 0 none
    std::string openMenu() const;                      // the title of the menu shown open, "" none
    std::string accessibleName(AnyControl feq) const;  // what a screen reader calls the control
    // The letter that reaches a control with Alt (or within its open menu), lower case, as the
    // window shows it; "" none. Prompts, buttons, check boxes, menus and menu items.
    std::string accessKey(AnyControl feq) const;
    // Each letter that reaches more than one control of the current window, where one letter must
    // reach one: among the menu bar and the controls, and among the items of each menu. One line
    // per clash, "x: text | text".
    std::vector<std::string> accessKeyClashes() const;
    std::pair<int, int> selectedText(AnyControl feq) const;  // characters from 1, {0, 0} none

    const std::vector<MessageRequest>& messages() const { return messages_; }
    const std::vector<FileRequest>& fileRequests() const { return fileRequests_; }
    const std::vector<std::string>& failures() const { return failures_; }
    // The failures so far, which the caller expected; they are forgotten.
    std::vector<std::string> takeFailures() { return std::exchange(failures_, {}); }
    bool halted() const { return halted_; }
    int haltCode() const { return haltCode_; }

    // User.
    void waitForInput(Window& window) override;
    int answer(const MessageRequest& request) override;
    bool chooseFile(const FileRequest& request, std::string& path) override;
    int choose(const PopupRequest& request) override;
    [[noreturn]] void endProcess(int code) override;

    // Not inlined: inlined into a caller with a literal, the optimiser of the benchmarks' build
    // misreads the string's short buffer and warns of an overread that cannot happen.
    [[gnu::noinline]] void fail(std::string what);

private:
    void chooseMenuItem(Window& window, qt::ControlState& item);
    void clickTab(Window& window, AnyControl feq);

    struct FileAnswer {
        bool confirm;
        std::string path;
    };
    VirtualClock clock_;
    std::deque<Step> steps_;
    std::deque<int> answers_;
    std::deque<FileAnswer> files_;
    std::deque<std::optional<std::string>> popupAnswers_;
    std::vector<std::vector<MenuLine>> popups_;
    std::vector<MessageRequest> messages_;
    std::vector<FileRequest> fileRequests_;
    std::vector<std::string> failures_;
    bool exhausted_ = false;
    bool halted_ = false;
    int haltCode_ = 0;
};

}  // namespace rt
