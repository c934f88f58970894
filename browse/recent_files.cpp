// The class files opened last, at the end of the File menu, and class files dropped on the
// window: each opens as a file chosen with Open File does.

#include <algorithm>
#include <string>
#include <vector>

#include "browse/command_line_file.h"
#include "browse/globals.h"
#include "browse/main_window_impl.h"
#include "common/equates.h"
#include "common/settings.h"
#include "data/ledgerquill.h"
#include "platform/runtime/charset.h"
#include "platform/runtime/ini.h"

namespace {

std::string recentKey(int n) {
    return SETTING::RECENTFILES.key + std::to_string(n);
}

// Newest first, as the settings hold them.
std::vector<std::string> recentFiles() {
    std::vector<std::string> files;
    for (int n = 1; n <= SETTING::RECENTCOUNT; ++n) {
        std::string file = rt::getIni(SETTING::RECENTFILES.section, recentKey(n),
                                      SETTING::RECENTFILES.fallback, SETTING::RECENTFILES.file);
        if (!file.empty()) files.push_back(file);
    }
    return files;
}

// A menu item's text: the number as its access key, then the path (UTF-8) with every character
// of it, whose '&' stays a '&'.
std::string itemText(int n, const std::string& file) {
    std::string text = "&" + std::to_string(n) + " ";
    for (char c : file) text += c == '&' ? std::string("&&") : std::string(1, c);
    return text;
}

}  // namespace

// The file just opened goes to the top of the list; the oldest beyond five drops out.
void MainWindow::rememberRecentFile() {
    std::vector<std::string> files = recentFiles();
    const std::string opened = LEDGERQUILLFILE.str();
    std::erase(files, opened);
    files.insert(files.begin(), opened);
    if (files.size() > static_cast<std::size_t>(SETTING::RECENTCOUNT))
        files.resize(SETTING::RECENTCOUNT);
    for (int n = 1; n <= SETTING::RECENTCOUNT; ++n)
        rt::putIni(SETTING::RECENTFILES.section, recentKey(n),
                   n <= static_cast<int>(files.size()) ? files[n - 1] : std::string(),
                   SETTING::RECENTFILES.file);
    showRecentFiles();
}

// Below the File menu's own items, after a separator: one item a file.
void MainWindow::showRecentFiles() {
    for (int n = 0; n <= MainFeq::RECENTFILE5 - MainFeq::RECENTSEPARATOR; ++n)
        WINDOW.destroy(MainFeq::RECENTSEPARATOR + n);
    const std::vector<std::string> files = recentFiles();
    if (files.empty()) return;
    WINDOW.create(MainFeq::RECENTSEPARATOR, rt::ControlKind::Separator, MainFeq::FILE);
    for (std::size_t i = 0; i < files.size(); ++i) {
        const int n = static_cast<int>(i) + 1;
        WINDOW.create(MainFeq::RECENTFILE1 + (n - 1), rt::ControlKind::Item, MainFeq::FILE);
        WINDOW.setText(MainFeq::RECENTFILE1 + (n - 1), itemText(n, files[i]));
    }
}

void MainWindow::openRecentFile(int item) {
    const std::vector<std::string> files = recentFiles();
    if (item < 1 || item > static_cast<int>(files.size())) return;
    // A name edited into the settings by hand may be one the data file's name cannot hold.
    if (!keepableFileName(files[item - 1])) return;
    if (!settleTypedChanges("Open a Different File")) return;
    LEDGERQUILLFILE = files[item - 1];
    openChosenFile();
}

void MainWindow::openDroppedFile() {
    std::string stored;
    if (!storableFileName(WINDOW.droppedFile(), stored, "The file dropped on the window")) return;
    if (!settleTypedChanges("Open a Different File")) return;
    LEDGERQUILLFILE = stored;
    openChosenFile();
}
