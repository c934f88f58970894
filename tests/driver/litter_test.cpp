// What a writer killed in the middle of New File or Save File As leaves beside the class file,
// and its removal when the class file is next opened for writing; nothing else is touched.

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <string>

#include "platform/driver/internal/litter.h"
#include "tests/driver/driver_test_support.h"

namespace {

using drivertest::EntryFile;

constexpr char kDatabase[] = "SQLite format 3";  // with its closing zero, 16 bytes
const std::string kJournalHead("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8);

// The names in `folder` that begin with `prefix`.
std::set<std::string> namesStartingWith(const std::string& folder, const std::string& prefix) {
    std::set<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return names;
    while (const dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name.compare(0, prefix.size(), prefix) == 0) names.insert(name);
    }
    ::closedir(dir);
    return names;
}

// A writer copying `source` onto `target` over and over, killed while a replacement of the
// target lies beside it. Tries again until one is left there; true when one is.
bool killACopyInTheMiddle(const std::string& folder, const std::string& source,
                          const std::string& target) {
    const std::string prefix = "class.svl.new-";
    const std::set<std::string> before = namesStartingWith(folder, prefix);
    for (int attempt = 0; attempt < 200; ++attempt) {
        const pid_t child = drivertest::spawn([&] {
            EntryFile from(source);
            for (;;) {
                from.file.copy(target);
                if (rt::errorCode() != 0) return 1;
            }
        });
        int status = 0;
        while (namesStartingWith(folder, prefix) == before)
            if (::waitpid(child, &status, WNOHANG) == child) return false;  // the copy failed
        ::kill(child, SIGKILL);
        drivertest::waitFor(child);
        if (namesStartingWith(folder, prefix) != before) return true;
    }
    return false;
}

TEST(DriverLitter, AKilledCopysReplacementGoesAtTheNextOpenAndNothingElse) {
    drivertest::TempDir dir;
    const std::string folder = dir.path();
    const std::string target = dir.file("class.svl");
    const std::string source = dir.file("source.svl");
    std::vector<drivertest::Entry> entries;
    for (int i = 0; i < 300; ++i) entries.push_back({"Student" + std::to_string(i), "Jo", "Holes"});
    drivertest::makeDataFile(source, entries);
    drivertest::makeDataFile(target, {{"Adams", "Jo", "Holes"}});

    // A copy of the program in the middle of New File on the same class, alive.
    int ready[2];
    int release[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(release), 0);
    const pid_t live = drivertest::spawn([&] {
        ::close(ready[0]);
        ::close(release[1]);
        std::string path;
        const int fd = driver::litter::makeReplacement(target, path);
        if (fd < 0 || ::write(fd, kDatabase, sizeof kDatabase) != sizeof kDatabase) return 1;
        path += '\n';
        (void)!::write(ready[1], path.data(), path.size());
        char c;
        (void)!::read(release[0], &c, 1);
        return 0;
    });
    ::close(ready[1]);
    ::close(release[0]);
    std::string livePath;
    for (char c; ::read(ready[0], &c, 1) == 1 && c != '\n';) livePath += c;
    ::close(ready[0]);
    ASSERT_FALSE(livePath.empty());

    ASSERT_TRUE(killACopyInTheMiddle(folder, source, target));
    const std::set<std::string> killed = namesStartingWith(folder, "class.svl.new-");

    struct Case {
        const char* what;
        std::string name;
        std::string bytes;
        bool left;
    };
    const Case planted[] = {
        {"journal of a replacement already gone", "class.svl.new-zzzzzz-journal",
         kJournalHead + std::string(500, '\0'), false},
        {"stranger's notes of such a name", "class.svl.new-abc123", "my own notes", true},
        {"stranger's journal of such a name", "class.svl.new-abc124-journal", "not a journal",
         true},
        {"database of a shorter name", "class.svl.new-abc12", std::string(kDatabase, 16), true},
        {"database of a longer name", "class.svl.new-abc1234", std::string(kDatabase, 16), true},
        {"another class's replacement", "other.svl.new-abcdef", std::string(kDatabase, 16), true},
    };
    for (const Case& c : planted) drivertest::writeBytes(dir.file(c.name), c.bytes);

    EntryFile next(target);
    next.file.open();
    ASSERT_ERROR(0);
    next.file.close();

    const std::set<std::string> now = namesStartingWith(folder, "class.svl.new-");
    for (const std::string& name : killed) {
        if (folder + "/" + name == livePath) continue;
        EXPECT_FALSE(now.contains(name)) << "left by the killed copy: " << name;
    }
    EXPECT_TRUE(now.contains(livePath.substr(folder.size() + 1))) << "in use: " << livePath;
    for (const Case& c : planted) {
        EXPECT_EQ(::access(dir.file(c.name).c_str(), F_OK) == 0, c.left) << c.what;
        if (c.left) {
            EXPECT_EQ(drivertest::readBytes(dir.file(c.name)), c.bytes) << c.what;
        }
    }
    ::close(release[1]);
    EXPECT_EQ(drivertest::waitFor(live), 0);
    // Once that copy is gone without finishing, its replacement is litter like any other.
    next.file.open();
    ASSERT_ERROR(0);
    next.file.close();
    EXPECT_EQ(::access(livePath.c_str(), F_OK), -1);
}

}  // namespace
