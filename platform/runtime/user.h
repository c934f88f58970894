#pragma once
// The user seam. Every input from a person reaches the program through one User: the events a
// waiting window receives, the answers of message boxes and file dialogs, and the end of the
// process. In the program this is the person at the desktop; in tests a scripted user
// (platform/testing/scripted_user.h) acts through the same widgets and drives a virtual clock.

#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/dialogs.h"

namespace rt {

class Window;

struct MessageRequest {
    std::string text;  // "|" already turned into line breaks
    std::string caption;
    Icon icon = Icon::None;
    int buttons = Button::Ok;
    int defaultButton = 0;
    std::vector<ButtonLabel> labels;  // buttons under texts of the program's own
};

struct FileRequest {
    std::string title;
    std::string path;
    std::string filter;
    FileMode mode = FileMode::Open;
};

// A line of a pop-up menu.
struct PopupItem {
    std::string text;  // "" for a separator
    bool separator = false;
    bool checkable = false;
    bool checked = false;
};

struct PopupRequest {
    std::vector<PopupItem> items;
};

// The lines of a pop-up menu as popup() writes them ("-item|+item|-").
PopupRequest parsePopup(std::string_view items);

class User {
public:
    virtual ~User() = default;
    // `window` waits for input: give it at least one event, or close it.
    virtual void waitForInput(Window& window) = 0;
    virtual int answer(const MessageRequest& request) = 0;
    // Returns false when the user cancels; otherwise `path` holds the chosen path (UTF-8).
    virtual bool chooseFile(const FileRequest& request, std::string& path) = 0;
    // The number of the chosen item, counting items without the separators from 1; 0 when the
    // menu is dismissed.
    virtual int choose(const PopupRequest& request) = 0;
    [[noreturn]] virtual void endProcess(int code) = 0;
};

User& currentUser();
// Installs a user (nullptr: the person at the desktop). The caller keeps ownership.
void setUser(User* user);

}  // namespace rt
