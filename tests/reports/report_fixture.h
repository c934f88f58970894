#pragma once
// A teacher at the main window who prints: the listings run behind their progress window, the
// preview opens, and the test reads the pages it shows from their page files.

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/request.h"
#include "platform/qt/internal/window_impl.h"
#include "platform/runtime/page_file.h"
#include "preview/equates.h"
#include "reports/equates.h"
#include "tests/browse/browse_fixture.h"

namespace testing_support {

class ReportFixture : public BrowseTest {
protected:
    static bool inProgress() { return rt::currentWindow()->caption() == "Generating Report"; }
    static bool inPreview() { return rt::currentWindow()->caption() == "Report Preview"; }

    // Lets the progress window's clock tick until the preview opens (or the main window is back),
    // then runs `then`. ticks counts the ticks it took.
    void tickUntilDone(std::function<void()> then) { user.then(ticking(std::move(then))); }
    rt::ScriptedUser::Step ticking(std::function<void()> then) {
        return [this, then] {
            if (inProgress()) {
                ++ticks;
                user.advance(10);
                user.thenFirst(ticking(then));
                return;
            }
            then();
        };
    }

    // Prints by the menu item `item` and hands the pages the preview shows to `look`; the
    // preview is left with `leave` (Exit by default).
    void printAndLook(rt::AnyControl item,
                      std::function<void(const std::vector<rt::PageFile>&)> look,
                      rt::AnyControl leave = PreviewFeq::EXIT) {
        user.then([this, item] { user.click(item); });
        tickUntilDone([this, look, leave] {
            if (!inPreview()) {
                ADD_FAILURE() << "no preview opened";
                return;
            }
            look(shownPages());
            user.click(leave);
        });
    }

    // Every page of the report the preview shows, read from the page files in the report's folder.
    std::vector<rt::PageFile> shownPages() {
        std::vector<rt::PageFile> pages;
        for (const std::string& path : pageFiles()) {
            rt::PageFile page;
            EXPECT_TRUE(rt::readPageFile(path, page)) << path << ": " << rt::error();
            pages.push_back(page);
        }
        return pages;
    }

    // The page files there are now under the temporary folder, in page order.
    std::vector<std::string> pageFiles() const {
        namespace fs = std::filesystem;
        std::vector<std::string> out;
        for (const auto& e : fs::recursive_directory_iterator(tmp_.path()))
            if (e.path().extension() == ".svp") out.push_back(e.path().string());
        std::sort(out.begin(), out.end());
        return out;
    }
    bool tmpEmpty() const { return std::filesystem::is_empty(tmp_.path()); }

    // Entries named "Student 01", "Student 02", ... in key order.
    static std::vector<Entry> numbered(int count) {
        std::vector<Entry> out;
        for (int i = 1; i <= count; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "Student %04d", i);
            out.push_back({name, "First", "Title", "Fiction", "Author"});
        }
        return out;
    }

    int ticks = 0;
    TempDir tmp_;
    // Page folders go here, so a test sees what a report leaves behind.
    ScopedEnv tmpdir_{"TMPDIR", tmp_.path()};
};

// The texts of a page, in drawing order.
inline std::vector<std::string> textsOf(const rt::PageFile& page) {
    std::vector<std::string> out;
    for (const rt::PageItem* t : page.texts()) out.push_back(t->text);
    return out;
}

}  // namespace testing_support
