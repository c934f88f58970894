// Page folders that a killed run of the program left behind, removed at the next start.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/runtime/page_file.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Another run of the program, in the middle of a report under `root`: it has made its page
// folder and written a page, and waits (for ever, unless killed).
class RunInAReport {
public:
    explicit RunInAReport(const std::string& root) {
        int ready[2];
        if (pipe(ready) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(ready[0]);
            std::string folder;
            if (rt::makePageFolder({root}, folder)) {
                rt::PageFile page;
                page.width = 8500;
                page.height = 11000;
                rt::writePageFile(rt::pagePath(folder, 1), page);
            }
            folder += '\n';
            (void)!write(ready[1], folder.data(), folder.size());
            for (;;) pause();
        }
        close(ready[1]);
        char c;
        while (read(ready[0], &c, 1) == 1 && c != '\n') folder_ += c;
        close(ready[0]);
    }
    ~RunInAReport() { kill(); }
    RunInAReport(const RunInAReport&) = delete;
    RunInAReport& operator=(const RunInAReport&) = delete;

    void kill() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
    }
    const std::string& folder() const { return folder_; }

private:
    pid_t pid_ = -1;
    std::string folder_;
};

void writeFile(const fs::path& path, const std::string& text) {
    std::ofstream(path) << text;
}

// A private folder of this user's named as page folders are, holding `file`.
fs::path strangersFolder(const fs::path& at, const char* file) {
    fs::create_directory(at);
    fs::permissions(at, fs::perms::owner_all);
    writeFile(at / file, "someone else's");
    return at;
}

TEST(LeftPageFolders, AKilledRunsFolderIsRemovedAndNothingElse) {
    testing_support::TempDir root;
    RunInAReport killed(root.path());
    RunInAReport live(root.path());
    ASSERT_FALSE(killed.folder().empty());
    ASSERT_FALSE(live.folder().empty());
    ASSERT_TRUE(fs::exists(rt::pagePath(killed.folder(), 1)));
    killed.kill();
    std::string ours;  // a report of this process, in progress
    ASSERT_TRUE(rt::makePageFolder({root.path()}, ours));

    const fs::path r = root.path();
    const fs::path link = r / "svl-link00";
    fs::create_directory_symlink(killed.folder(), link);
    struct Case {
        const char* what;
        std::string path;
        bool left;  // whether it is still there after the start
    };
    const Case cases[] = {
        {"killed run's folder", killed.folder(), false},
        {"running copy's folder", live.folder(), true},
        {"this run's own folder", ours, true},
        {"stranger's folder without the lock file", strangersFolder(r / "svl-abc123", "notes"),
         true},
        {"folder of another name with the lock file",
         strangersFolder(r / "svl-abc12", "owner.lock"), true},
        {"stranger's file of such a name", (r / "svl-xyz789").string(), true},
        {"link to a folder", link.string(), true},
    };
    writeFile(r / "svl-xyz789", "a file, not a folder");

    EXPECT_EQ(rt::removeLeftPageFolders({root.path()}), 1);
    for (const Case& c : cases) {
        EXPECT_EQ(fs::exists(fs::symlink_status(c.path)), c.left) << c.what;
    }
    EXPECT_TRUE(fs::exists(rt::pagePath(live.folder(), 1)));
    EXPECT_TRUE(fs::exists(r / "svl-abc123" / "notes"));
    // Once the running copy is gone too, its folder is litter like any other.
    live.kill();
    EXPECT_EQ(rt::removeLeftPageFolders({root.path()}), 1);
    EXPECT_FALSE(fs::exists(live.folder()));
    EXPECT_TRUE(rt::removePageFolder(ours));
}

}  // namespace
