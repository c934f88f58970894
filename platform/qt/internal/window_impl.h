#pragma once
// The inner state of a Window: its widgets, its event queue and its bindings. Shared by the
// window code and the scripted user, which acts on the same widgets a person would.

#include <QAction>
#include <QButtonGroup>
#include <QEventLoop>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <deque>
#include <map>
#include <memory>
#include <vector>

#include "platform/runtime/window.h"

namespace rt::qt {

class ListModel;
class TopWidget;
class Watcher;

struct EventRecord {
    Event event = Event::None;
    int feq = 0;
    int key = 0;
    // Runtime-internal: a message to show before the next event (a refused input), and the
    // control to give the focus back to afterwards.
    bool notice = false;
    bool stops = false;  // the notice of input that is not a value: the click that left it stops
    std::string text;
    int previousRow = 0;  // a list's NewSelection: the row chosen before, from 1 (0 none)
};

struct ControlState {
    ControlDeclaration decl;
    QPointer<QWidget> widget;       // the control's widget (the sheet for tabs)
    QPointer<QAction> action;       // menu items
    QPointer<QMenu> menu;           // menus
    QButtonGroup* group = nullptr;  // options
    ListModel* model = nullptr;     // lists and combos
    ListSource source;
};

// Where the toolbar button of a command is kept when its menu item holds the command's number:
// events and the program's calls use the number, which reaches both.
constexpr int buttonKey(int feq) {
    return -feq;
}

}  // namespace rt::qt

struct rt::Window::Impl {
    explicit Impl(Window& owner, WindowDeclaration declaration);

    Window& owner;
    WindowDeclaration declaration;
    QPointer<qt::TopWidget> top;
    qt::Watcher* watcher = nullptr;
    qt::Watcher* dropWatcher = nullptr;  // windows that take dropped files
    QWidget* canvas = nullptr;
    QVBoxLayout* layout = nullptr;
    qt::Watcher* keyWatcher = nullptr;  // the window's alert keys, wherever the focus is
    QStatusBar* statusBar = nullptr;
    std::vector<QPointer<QLabel>> zones;
    std::vector<std::string> statusTexts;  // what the program put in each zone
    QSize shownSize;                       // the client area's size last told with Sized
    int focusFeq = 0;                      // the field that last received the focus
    // Set when the program redisplays the focused field: the user's next change there counts as
    // entering the field again, so what is typed after a redisplay is never taken as unchanged.
    bool reentered = false;
    void edited(int feq);
    QMenuBar* menuBar = nullptr;
    std::map<int, qt::ControlState> controls;
    std::vector<int> order;  // creation order, which is the tab order
    std::deque<qt::EventRecord> queue;
    qt::EventRecord current;
    bool isOpen = false;
    bool cycled = false;
    double unitX = 1.5;
    double unitY = 1.5;
    int timerHundredths = 0;
    QTimer* qtimer = nullptr;
    int clockTimer = 0;
    bool timerPending = false;
    std::vector<int> windowAlerts;
    int quiet = 0;  // > 0 while the program itself changes controls: no events
    QEventLoop* waiting = nullptr;
    int nextFeq = 1000;

    // Values a spin refused while committing; they are delivered before the event that made it
    // commit (or queued, when it committed on its own).
    std::vector<qt::EventRecord> rejections;
    bool holdRejections = false;

    void build();
    void buildStatusBar();
    // A spin refused a value (Reject::...).
    void reject(int feq, int why);
    // Status zone 1 shows `hint` while a menu item is highlighted; null shows the program's text.
    void showHint(const std::string* hint);
    // The widget a control stands on: its toolbar's strip, or the client area.
    QWidget* hostOf(const ControlDeclaration& c) const;
    bool keyAlert(QObject* object, QEvent* event);
    bool filter(QObject* object, QEvent* event);
    void buildControl(int feq);
    // Access keys unique in the window, the menu bar's first (keyboard.cpp).
    void settleMnemonics();
    // The control's name and description for screen readers (accessible_names.cpp).
    void nameControl(int feq);
    // Dropped files (drops.cpp): `widget` and its children hand them to the window.
    void takeDropsOn(QWidget* widget);
    bool dropped(QEvent* event);
    void enqueue(Event event, int feq, int key = 0);
    // `stops`: the notice says why the user's last action was not done (a field holds what is
    // not a value); what that action set off is undone.
    void notice(std::string text, int feq, bool stops = false);
    // A typed key the file cannot store: the user is told once which character and why, and
    // hears a beep after that.
    void refusedKey(char32_t typed, int feq);
    std::vector<char32_t> toldKeys;
    std::vector<std::string> toldPages;  // page files the user was told cannot be shown
    void undoStoppedAction(int refusedFeq);
    // Writes the focused control into its variable; false when what it holds is not a value of
    // its picture (the user was told and the focus went back).
    bool commitFocused();
    bool commit(int feq);
    void show(int feq);
    // Brings a list up to its source when the queue behind it changed size.
    void syncList(qt::ControlState& c);
    void stopTimer();
    int feqOf(const QObject* widget) const;
    qt::ControlState* find(int feq);
    const qt::ControlState* find(int feq) const;
    // The controls a number names: one, or a command's menu item and its toolbar button.
    std::vector<qt::ControlState*> named(int feq);
    // The one of them that stands on the window: the button of a command, else the control.
    qt::ControlState* standing(int feq);
    const qt::ControlState* standing(int feq) const;
    QTabWidget* sheetOf(int tabFeq) const;
    int tabIndex(int tabFeq) const;
    QRect rect(const ControlDeclaration& c) const;
    Placement placementOf(const QRect& pixels) const;
};
