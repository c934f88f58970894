#pragma once
// The main window as the benchmarks drive it: open on the offscreen platform, its routines
// called directly, the find dialog answered by a scripted teacher.

#include <string>

struct MainWindow;

namespace rt {
class ScriptedUser;
}

namespace bench {

// Installed by main before any window opens; answers dialogs and gives a virtual clock.
rt::ScriptedUser& user();
void setUser(rt::ScriptedUser* user);

// The main window, made and opened the first time (as its start-up does, without reading the
// settings or opening a file).
MainWindow& mainWindow();
void closeMainWindow();

// Closes the open data file, if any, and loads `path` into the window on the ALL tab.
void loadIntoWindow(const std::string& path);
// Shows the tab of chapter `text` with the first of its rows selected and displayed.
void showChapter(const std::string& text);
// Selects and displays row `row` of the list.
void showRow(int row);

// Paints the visible rows of the main window's list of entries again, at once; returns how many
// rows it shows (0: no such list is showing).
int repaintBookList();

// Lets the toolkit deliver what the routines set off (layout, painting, deferred deletes), as it
// does between two inputs of a person.
void flushEvents();

// Peak resident memory of the process so far, in megabytes.
double peakResidentMb();

}  // namespace bench
