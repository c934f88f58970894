// Backups: a copy of the class file is kept before a load removes old versions of its entries,
// the last ten of a class, and File > Restore from Backup opens one as a class file of its own.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "common/backups.h"
#include "platform/runtime/calendar.h"
#include "tests/browse/browse_fixture.h"
#include "tests/support/without_root_powers.h"

namespace {

namespace fs = std::filesystem;
using testing_support::BrowseTest;
using testing_support::Entry;

// Reads in binary mode so that the bytes come back unchanged. A file that cannot be opened gives
// an empty string, so two equal results do not by themselves show that either file exists.
std::string bytesOf(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The deleted mark stands for an old version of an entry: makeFile writes such a record like the
// others, so records() counts it, while liveNames() leaves it out.
Entry flagged(const char* last, const char* title) {
    Entry e{last, "", title};
    e.deleted = 1;
    return e;
}

// Steps queued with user.then run later, inside run(). Locals they capture by reference must
// therefore outlive run(), and whatever the open depends on (clock, class file, backup folder)
// must be set before it.
class BackupTest : public BrowseTest {
protected:
    // The clock of the program at 2026-12-`day` hh:mm:ss.
    void setNow(int day, int h, int m, int s) {
        // The time is hundredths of a second since midnight plus one, so midnight is 1 and not 0:
        // 14:03:27 is 50607 seconds and becomes 5060701.
        user.clock().setNow(rt::dayNumber(2026, 12, day), (h * 3600 + m * 60 + s) * 100 + 1);
    }
    std::string folder() const { return backupFolder(path); }
    // The names of the files in the class's backup folder, in order.
    std::vector<std::string> backupNames() const {
        std::vector<std::string> out;
        std::error_code ec;
        // With the error code passed, a folder that does not exist gives an empty list instead of
        // an exception, so a class that never had a backup can be asked too. The iterator promises
        // no order, hence the sort below.
        for (const auto& e : fs::directory_iterator(folder(), ec))
            out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
    // A class file in the backup folder under `name`, as an earlier backup left it.
    void makeBackup(const std::string& name, const std::vector<Entry>& entries) {
        fs::create_directories(folder());
        makeFile(entries, folder() + "/" + name);
    }
    // Opens the class, then leaves.
    void openAndLeave() {
        // run() needs the splash step queued ahead of its exit step. The fixture's constructor
        // queues it for the first opening; before a second one in the same test, call restart().
        remember(path);
        run();
    }
};

// One class file to open and the names its backup folder should hold afterwards; an empty list
// means that the open must keep no backup.
struct Opening {
    const char* name;
    std::vector<Entry> entries;
    std::vector<std::string> backups;
};
void PrintTo(const Opening& c, std::ostream* os) {
    *os << c.name;
}

class BackupBeforeOpenTest : public BackupTest, public ::testing::WithParamInterface<Opening> {};

TEST_P(BackupBeforeOpenTest, IsKeptOnlyWhenTheOpenRemovesRecords) {
    const Opening& c = GetParam();
    makeFile(c.entries);
    // Counted before the open, since the open may change the file. The header is a record too, so
    // two entries make 3.
    const std::size_t before = records().size();
    setNow(19, 14, 3, 27);
    openAndLeave();
    EXPECT_TRUE(user.messages().empty());
    ASSERT_EQ(backupNames(), c.backups);
    if (c.backups.empty()) return;
    const std::string backup = folder() + "/" + c.backups[0];
    // The class file as it was before the open, for its owner only.
    EXPECT_EQ(records(backup).size(), before);
    EXPECT_LT(records().size(), before);
    struct stat st {};
    ASSERT_EQ(::stat(backup.c_str(), &st), 0);
    // The mask keeps the permission bits along with set-user-ID, set-group-ID and sticky, and
    // drops the file type that st_mode also carries, so an extra special bit fails the check too.
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    struct stat dir {};
    ASSERT_EQ(::stat(folder().c_str(), &dir), 0);
    EXPECT_EQ(dir.st_mode & 07777, 0700u);
}

INSTANTIATE_TEST_SUITE_P(
    Opens, BackupBeforeOpenTest,
    ::testing::Values(
        Opening{"AnOldVersion",
                {{"Adams", "Jo", "Holes"}, flagged("Adams", "Hole")},
                {"2026-12-19 14.03.27.svl"}},
        Opening{"ANamelessRecord",
                {{"Adams", "Jo", "Holes"}, {"", "", "Untitled"}},
                {"2026-12-19 14.03.27.svl"}},
        Opening{"OnlyLiveEntries", {{"Adams", "Jo", "Holes"}, {"Baker", "Al", "Wonder"}}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BackupTest, TheEleventhRemovesTheOldestAndLeavesOtherFiles) {
    // Days are padded to two digits so that the order of the names is the order of the dates.
    // These ten fill the quota, and the open on the 19th adds an eleventh, so the one of the 1st
    // has to go.
    for (int day = 1; day <= 10; ++day)
        makeBackup(
            "2026-12-" + std::string(day < 10 ? "0" : "") + std::to_string(day) + " 09.00.00.svl",
            {{"Adams", "Jo", "Holes"}});
    std::ofstream(folder() + "/notes.txt") << "the teacher's own file";
    makeFile({{"Adams", "Jo", "Holes"}, flagged("Adams", "Hole")});
    setNow(19, 14, 3, 27);
    openAndLeave();
    std::vector<std::string> expected;
    for (int day = 2; day <= 10; ++day)
        expected.push_back("2026-12-" + std::string(day < 10 ? "0" : "") + std::to_string(day) +
                           " 09.00.00.svl");
    expected.push_back("2026-12-19 14.03.27.svl");
    expected.push_back("notes.txt");
    EXPECT_EQ(backupNames(), expected);
}

TEST_F(BackupTest, TwoInOneSecondAreBothKept) {
    makeFile({{"Adams", "Jo", "Holes"}, flagged("Adams", "Hole")});
    setNow(19, 14, 3, 27);
    openAndLeave();
    // The class is written afresh with a flagged record because the first open already removed the
    // one above; otherwise the second open would have nothing to remove and would keep no backup.
    makeFile({{"Baker", "Al", "Wonder"}, flagged("Baker", "Wonde")});
    restart();
    setNow(19, 14, 3, 27);
    openAndLeave();
    // Names sort by character: after the seconds, the space of " (2)" comes before the dot of
    // ".svl", so the later backup stands first here. Reversing the name order would put the older
    // of the two first, which the list checked below must not do.
    EXPECT_EQ(backupNames(),
              (std::vector<std::string>{"2026-12-19 14.03.27 (2).svl", "2026-12-19 14.03.27.svl"}));
    // Newest first in the list of backups.
    const auto listed = backupsOf(path);
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].when, "2026-12-19 14:03:27 (2)");
    EXPECT_EQ(listed[1].when, "2026-12-19 14:03:27");
}

// A class the teacher deletes an entry of and opens again: the backup of the open before the
// delete brings the entry back as a new class file, and neither the class nor the backup changes.
TEST_F(BackupTest, RestoreOpensTheChosenBackupAsANewClassFile) {
    // The open on the 18th backs up two live entries and the flagged "Hole", then removes the
    // flagged one. Deleting Baker flags its record, so the open on the 19th backs up again, this
    // time with one live entry. The counts in the window, 2 entries and 1 entry, therefore leave
    // flagged records out.
    makeFile({{"Adams", "Jo", "Holes"}, {"Baker", "Al", "Wonder"}, flagged("Adams", "Hole")});
    remember(path);
    setNow(18, 9, 30, 0);
    user.then([&] { user.pickRow(MainFeq::BOOKLIST, 2); });
    user.then([&] { user.click(rt::buttonOf(MainFeq::BOOKDELETE)); });
    run();
    restart();
    setNow(19, 14, 3, 27);
    const std::string restored = files_.file("restored by hand.svl");
    user.then([&] {
        EXPECT_EQ(rows(), std::vector<std::string>{"Adams, Jo (Holes)"});
        user.click(MainFeq::FILERESTORE);
    });
    std::string older;
    user.then([&] {
        EXPECT_EQ(user.caption(), "Restore from Backup");
        EXPECT_EQ(user.fieldText(DialogFeq::STRING1), "&Backups of class.svl:");
        EXPECT_EQ(user.rows(DialogFeq::BACKUPLIST),
                  (std::vector<std::string>{"2026-12-19   14:03:27   1 entry",
                                            "2026-12-18   09:30:00   2 entries"}));
        // Taken before the restore, so that the comparison after run() shows whether restoring
        // altered the backup. The list is newest first, which makes row 2 the backup of the 18th.
        older = bytesOf(folder() + "/2026-12-18 09.30.00.svl");
        user.pickRow(DialogFeq::BACKUPLIST, 2);
        user.chooseFile(restored);
        user.click(DialogFeq::OK);
    });
    user.then([&] {
        EXPECT_EQ(LEDGERQUILLFILE.str(), restored);
        EXPECT_EQ(rows(), (std::vector<std::string>{"Adams, Jo (Holes)", "Baker, Al (Wonder)"}));
    });
    run();
    ASSERT_EQ(user.fileRequests().size(), 1u);
    EXPECT_EQ(user.fileRequests()[0].title, "Restore from Backup");
    EXPECT_EQ(liveNames(restored), (std::vector<std::string>{"Adams/Holes", "Baker/Wonder"}));
    EXPECT_EQ(liveNames(), std::vector<std::string>{"Adams/Holes"});
    EXPECT_EQ(bytesOf(folder() + "/2026-12-18 09.30.00.svl"), older);
    EXPECT_TRUE(user.messages().empty());
}

TEST_F(BackupTest, RestoreOverTheClassAsksFirstAndNoKeepsIt) {
    // The class opened here has only a live entry, so opening it adds no backup and row 1 is the
    // one made by hand.
    makeBackup("2026-12-18 09.30.00.svl", {{"Baker", "Al", "Wonder"}});
    start({{"Adams", "Jo", "Holes"}});
    const std::string before = bytesOf(path);
    user.then([&] { user.click(MainFeq::FILERESTORE); });
    user.then([&] {
        user.chooseFile(path);
        user.answer(rt::Button::No);
        user.doubleClickRow(DialogFeq::BACKUPLIST, 1);
    });
    user.then([&] {
        EXPECT_EQ(LEDGERQUILLFILE.str(), path);
        EXPECT_EQ(rows(), std::vector<std::string>{"Adams, Jo (Holes)"});
    });
    run();
    ASSERT_EQ(user.messages().size(), 1u);
    EXPECT_EQ(user.messages()[0].text,
              path + " is a class file that holds 1 entry.\nReplace it with a copy of " + folder() +
                  "/2026-12-18 09.30.00.svl? Its entries will be lost.");
    EXPECT_EQ(bytesOf(path), before);
}

TEST_F(BackupTest, ARestoreThatCannotBeWrittenIsToldAndTheClassStaysOpen) {
    makeBackup("2026-12-18 09.30.00.svl", {{"Baker", "Al", "Wonder"}});
    start({{"Adams", "Jo", "Holes"}});
    const std::string target = files_.file("no such folder/restored.svl");
    user.then([&] { user.click(MainFeq::FILERESTORE); });
    user.then([&] {
        user.chooseFile(target);
        user.answer(rt::Button::Ok);
        user.click(DialogFeq::OK);
    });
    user.then([&] {
        EXPECT_EQ(LEDGERQUILLFILE.str(), path);
        EXPECT_EQ(rows(), std::vector<std::string>{"Adams, Jo (Holes)"});
    });
    run();
    ASSERT_EQ(user.messages().size(), 1u);
    EXPECT_EQ(user.messages()[0].caption, "Can't Restore Backup");
    EXPECT_NE(user.messages()[0].text.find(target + ": No such file or directory."),
              std::string::npos)
        << user.messages()[0].text;
    EXPECT_FALSE(fs::exists(target));
}

// From the keyboard: Alt+F, B opens the window, Alt+B reaches the list and Enter restores the
// backup picked. An "&" in the class's name is shown as itself.
TEST_F(BackupTest, TheRestoreWindowWorksFromTheKeyboard) {
    // folder() and start() both work from path, so the new name must be set before either is used.
    path = files_.file("R&D 5.svl");
    makeBackup("2026-12-18 09.30.00.svl", {{"Baker", "Al", "Wonder"}});
    start({{"Adams", "Jo", "Holes"}});
    user.then([&] { user.keys("Alt+F"); });
    user.then([&] { user.keys("B"); });
    user.then([&] {
        EXPECT_EQ(user.caption(), "Restore from Backup");
        EXPECT_EQ(user.accessKeyClashes(), std::vector<std::string>{});
        EXPECT_EQ(user.fieldText(DialogFeq::STRING1), "&Backups of R&&D 5.svl:");
        // Focus is put elsewhere first, so that finding it on the list afterwards proves Alt+B
        // moved it.
        user.focus(DialogFeq::OK);
        user.keys("Alt+B");
    });
    user.then([&] {
        EXPECT_EQ(user.focused(), DialogFeq::BACKUPLIST);
        // The file window is answered with a cancel: the one file request counted at the end shows
        // that Enter reached it, while the open class stays as it was.
        user.cancelFile();
        user.press(DialogFeq::BACKUPLIST, rt::Key::Enter);
    });
    user.then([&] { EXPECT_EQ(rows(), std::vector<std::string>{"Adams, Jo (Holes)"}); });
    run();
    ASSERT_EQ(user.fileRequests().size(), 1u);
    EXPECT_EQ(user.fileRequests()[0].title, "Restore from Backup");
}

TEST_F(BackupTest, ACancelledRestoreChangesNothing) {
    makeBackup("2026-12-18 09.30.00.svl", {{"Baker", "Al", "Wonder"}});
    start({{"Adams", "Jo", "Holes"}});
    user.then([&] { user.click(MainFeq::FILERESTORE); });
    user.then([&] { user.click(DialogFeq::CANCEL); });
    user.then([&] {
        EXPECT_EQ(LEDGERQUILLFILE.str(), path);
        EXPECT_EQ(rows(), std::vector<std::string>{"Adams, Jo (Holes)"});
    });
    run();
    EXPECT_TRUE(user.fileRequests().empty());
    EXPECT_TRUE(user.messages().empty());
}

TEST_F(BackupTest, WithNoBackupTheTeacherIsToldSo) {
    start({{"Adams", "Jo", "Holes"}});
    user.answer(rt::Button::Ok);
    user.then([&] { user.click(MainFeq::FILERESTORE); });
    run();
    ASSERT_EQ(user.messages().size(), 1u);
    EXPECT_EQ(user.messages()[0].text,
              "There is no backup of " + path +
                  " yet.\nA backup is kept each time the class is opened and old versions of its "
                  "entries are removed from it.");
}

// A folder that takes no file stands for a full disk: the teacher is told once in a run, the
// class opens with its entries, and what could not be backed up is not removed.
TEST_F(BackupTest, ABackupThatCannotBeKeptIsToldOnceAndTheClassOpens) {
    fs::create_directories(folder());
    // Read and execute without write lets the folder be listed, as backupNames() does at the end,
    // but takes no new file.
    fs::permissions(folder(), fs::perms::owner_read | fs::perms::owner_exec);
    // Root ignores permission bits, so the test must run without those powers for the write to
    // fail. The object has to stay in scope until the run is over.
    testing_support::WithoutRootPowers ordinaryUser;
    makeFile({{"Adams", "Jo", "Holes"}, flagged("Adams", "Hole")});
    remember(path);
    user.answer(rt::Button::Ok);
    user.then([&] {
        EXPECT_EQ(rows(), std::vector<std::string>{"Adams, Jo (Holes)"});
        ASSERT_EQ(user.messages().size(), 1u);
        EXPECT_EQ(user.messages()[0].caption, "Backup");
        EXPECT_EQ(user.messages()[0].text,
                  "No backup of " + path + " could be kept in the folder " + folder() +
                      " (Permission denied).\nThe class opens as usual, and the old versions of "
                      "its entries stay in it until a backup can be kept. Make room on the disk, "
                      "or make the folder writable. This is told once until Scrivelander is "
                      "started again.");
        // Opened again in the same run: not told again.
        user.chooseFile(path);
        user.click(MainFeq::FILEOPEN);
    });
    user.then([&] { EXPECT_EQ(rows(), std::vector<std::string>{"Adams, Jo (Holes)"}); });
    run();
    EXPECT_EQ(user.messages().size(), 1u);
    EXPECT_TRUE(backupNames().empty());
    // Header, live entry and flagged entry: nothing was removed in either of the two openings.
    EXPECT_EQ(records().size(), 3u);
}

}  // namespace
