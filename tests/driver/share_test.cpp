// A class file on a file system of a server or of a program in user space (a FUSE mount of a
// folder stands for a share): the open reads the file for the damage two computers writing at once
// leave, and failures of a share that went away are said in words that say so. On a local disk
// nothing is read at open.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <tuple>

#include "platform/testing/fault_env.h"
#include "tests/driver/driver_test_support.h"
#include "tests/support/fuse_mount.h"
#include "tests/support/stale_page.h"

namespace {

using drivertest::EntryFile;
using testing_support::FuseMount;

// Adds the entry as a save does, leaving the error state for the test to read.
void addEntry(EntryFile& f, const testing_support::Entry& e) {
    testing_support::fill(f.rec, e);
    f.file.add();
}

// Counts the integrity checks the driver runs at open.
struct CheckCounter {
    int checks = 0;
    CheckCounter() {
        testing_support::faultEnv().observe([this](const driver::File&, std::string_view op) {
            if (op == "check") ++checks;
        });
    }
    ~CheckCounter() { testing_support::faultEnv().observe({}); }
};

// Two mounts of one folder, as two computers reach the same share.
class ShareTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (const std::string why = testing_support::fuseMissing(); !why.empty())
            GTEST_SKIP() << why;
        ::mkdir(dir_.file("share").c_str(), 0755);
        a_ = std::make_unique<FuseMount>(dir_.file("share"), dir_.file("a"));
        b_ = std::make_unique<FuseMount>(dir_.file("share"), dir_.file("b"));
        ASSERT_TRUE(a_->up() && b_->up())
            << "bindfs did not mount the folder (scripts/deps installs it)";
    }
    drivertest::TempDir dir_;
    std::unique_ptr<FuseMount> a_, b_;
};

// A page of the file written back as another computer's cache still held it, after this computer
// saved an entry: the table, an index or the record of the positions given out goes back to
// before the save while the rest keeps it.
struct StalePage {
    const char* name;
    const char* object;
    std::int64_t recordsAfterRebuild;
};
void PrintTo(const StalePage& c, std::ostream* os) {
    *os << c.name;
}

// Each page on a file of each version.
class StalePageTest : public ShareTest,
                      public ::testing::WithParamInterface<std::tuple<StalePage, int>> {
protected:
    const StalePage& page() const { return std::get<0>(GetParam()); }
    // Makes the damaged file at `here`, writing the stale page through `there`.
    void damage(const std::string& here, const std::string& there) {
        drivertest::makeDataFile(
            here, {{.last = "Adams", .title = "Holes"}, {.last = "Baker", .title = "Wonder"}},
            std::get<1>(GetParam()));
        const testing_support::StalePage stale(there, page().object);
        ASSERT_TRUE(stale.found());
        EntryFile writer(here);
        writer.file.open();
        ASSERT_ERROR(0);
        writer.add({.last = "Carter", .title = "Matilda"});
        writer.file.close();
        ASSERT_TRUE(stale.changed(there)) << "the save did not change that page";
        ASSERT_TRUE(stale.writeBack(there));
    }
};

TEST_P(StalePageTest, IsFoundAtOpenOnAShareAndTheRebuildRepairsIt) {
    const std::string pathA = a_->file("class.svl"), pathB = b_->file("class.svl");
    damage(pathA, pathB);
    EntryFile f(pathA);
    EXPECT_EQ(f.file.sharedFileSystem(), "FUSE");
    CheckCounter counter;
    f.file.open();
    EXPECT_ERROR(46);
    EXPECT_FALSE(f.file.isOpen());
    EXPECT_EQ(counter.checks, 1);
    f.file.build();
    ASSERT_ERROR(0);
    EXPECT_EQ(f.file.records(), page().recordsAfterRebuild);
    EXPECT_EQ(f.file.version(), std::get<1>(GetParam()));
    f.file.close();
    f.file.open();
    EXPECT_ERROR(0);
    EXPECT_EQ(counter.checks, 3);  // the build's and this open's
    // A new entry gets a position no record had.
    f.add({.last = "Dunn", .title = "Heidi"});
    ASSERT_ERROR(0);
    EXPECT_GT(f.file.position(), 3);
    f.file.close();
    EXPECT_EQ(drivertest::query(pathB, "PRAGMA integrity_check"), std::vector<std::string>{"ok"});
}

TEST_P(StalePageTest, OnALocalDiskNothingIsReadAtOpen) {
    const std::string path = dir_.file("class.svl");
    damage(path, path);
    EntryFile f(path);
    EXPECT_EQ(f.file.sharedFileSystem(), "");
    CheckCounter counter;
    f.file.open();
    EXPECT_ERROR(0);
    EXPECT_EQ(counter.checks, 0);
}

const StalePage kStalePages[] = {
    {"IndexPage", "records_k1", 3},               // the index lacks the entry the table holds
    {"TablePage", "records", 2},                  // the index holds an entry the table lost
    {"PositionsGivenOut", "sqlite_sequence", 3},  // the next position would be given again
};
INSTANTIATE_TEST_SUITE_P(Pages, StalePageTest,
                         ::testing::Combine(::testing::ValuesIn(kStalePages),
                                            ::testing::ValuesIn(drivertest::kVersions)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "V" +
                                    std::to_string(std::get<1>(info.param));
                         });

TEST_F(ShareTest, ASoundFileOpensAfterOneCheck) {
    const std::string path = a_->file("class.svl");
    drivertest::makeDataFile(path, {{.last = "Adams", .title = "Holes"}});
    EntryFile f(path);
    CheckCounter counter;
    f.file.open();
    EXPECT_ERROR(0);
    EXPECT_EQ(counter.checks, 1);
    EXPECT_EQ(f.file.records(), 1);
}

// A page SQLite cannot read at all (here the first page of an index the open does not otherwise
// read) is found at open on a share: 36, damage no rebuild of the keys repairs. A local open goes
// ahead and meets it only when the page is read.
TEST_F(ShareTest, APageThatCannotBeReadIsFoundAtOpenOnAShareOnly) {
    for (const bool onAShare : {true, false}) {
        SCOPED_TRACE(onAShare ? "on a share" : "on a local disk");
        const std::string path = onAShare ? a_->file("class.svl") : dir_.file("class.svl");
        drivertest::makeDataFile(path, {{.last = "Adams", .title = "Holes"}});
        const auto root =
            drivertest::query(path, "SELECT rootpage FROM sqlite_schema WHERE name = 'records_k3'");
        ASSERT_EQ(root.size(), 1u);
        std::string bytes = drivertest::readBytes(path);
        const auto at = static_cast<std::size_t>((std::stol(root[0]) - 1) * 16384);
        ASSERT_LE(at + 16384, bytes.size());
        bytes.replace(at, 16384, std::string(16384, '\xFF'));
        drivertest::writeBytes(onAShare ? b_->file("class.svl") : path, bytes);
        EntryFile f(path);
        f.file.open();
        EXPECT_ERROR(onAShare ? 36 : 0);
        EXPECT_EQ(f.file.isOpen(), !onAShare);
    }
}

// A save on a share that went away is refused with words that say the file cannot be reached.
TEST_F(ShareTest, AServerThatStoppedIsSaidInPlainWords) {
    const std::string path = a_->file("class.svl");
    drivertest::makeDataFile(path, {{.last = "Adams", .title = "Holes"}});
    EntryFile f(path);
    f.file.open();
    ASSERT_ERROR(0);
    a_->stopServer();
    addEntry(f, {.last = "Baker", .title = "Wonder"});
    ASSERT_ERROR(90);
    EXPECT_EQ(rt::fileErrorCode(), std::to_string(ENOTCONN));
    EXPECT_EQ(rt::fileError(),
              "The connection to the class file on the shared drive (FUSE) was lost (Transport "
              "endpoint is not connected), and nothing was saved. What you typed is still on "
              "screen: when the server is back, open the class again and save it again");
    // Every later try fails the same way: the descriptor stays dead.
    addEntry(f, {.last = "Baker", .title = "Wonder"});
    EXPECT_EQ(rt::fileErrorCode(), std::to_string(ENOTCONN)) << drivertest::errorState();
}

TEST_F(ShareTest, AShareUnmountedUnderTheFileIsSaidInPlainWords) {
    const std::string path = a_->file("class.svl");
    drivertest::makeDataFile(path, {{.last = "Adams", .title = "Holes"}});
    EntryFile f(path);
    f.file.open();
    ASSERT_ERROR(0);
    a_->unmount();
    ASSERT_FALSE(a_->up());
    addEntry(f, {.last = "Baker", .title = "Wonder"});
    ASSERT_ERROR(90);
    EXPECT_EQ(rt::fileErrorCode(), std::to_string(ENOENT));
    EXPECT_EQ(rt::fileError(),
              "The class file on the shared drive (FUSE) can no longer be reached (No such file "
              "or directory): the drive was disconnected or the file was moved, and nothing was "
              "saved. What you typed is still on screen: when the drive is back, open the class "
              "again and save it again");
    f.file.close();
    EXPECT_EQ(drivertest::query(b_->file("class.svl"), "SELECT count(*) FROM records"),
              std::vector<std::string>{"1"});
}

// The system's error for a write, as the fault environment gives it, and what the teacher reads:
// a lost connection is said so on any disk; the other errors only mean a share that went away on
// a share.
struct SystemFailure {
    const char* name;
    int error;
    bool onAShare;
    bool plainWords;
};
void PrintTo(const SystemFailure& c, std::ostream* os) {
    *os << c.name;
}
class SystemFailureTest : public ShareTest, public ::testing::WithParamInterface<SystemFailure> {};

TEST_P(SystemFailureTest, IsSaidInPlainWordsWhenTheFileCannotBeReached) {
    const SystemFailure c = GetParam();
    const std::string path = c.onAShare ? a_->file("class.svl") : dir_.file("class.svl");
    drivertest::makeDataFile(path, {{.last = "Adams", .title = "Holes"}});
    EntryFile f(path);
    f.file.open();
    ASSERT_ERROR(0);
    testing_support::faultEnv().failNth(f.file, driver::Env::Step::Write, 1, c.error);
    addEntry(f, {.last = "Baker", .title = "Wonder"});
    testing_support::faultEnv().failNth(f.file, driver::Env::Step::Write, 0, 0);
    ASSERT_ERROR(90);
    EXPECT_EQ(rt::fileErrorCode(), std::to_string(c.error));
    const std::string text = rt::fileError();
    if (c.plainWords) {
        EXPECT_NE(text.find("nothing was saved. What you typed is still on screen"),
                  std::string::npos)
            << text;
        EXPECT_NE(text.find(std::string("(") + std::strerror(c.error) + ")"), std::string::npos)
            << text;
    } else {
        EXPECT_EQ(text, std::strerror(c.error));
    }
    EXPECT_EQ(f.file.records(), 1);
}

const SystemFailure kSystemFailures[] = {
    {"NotConnectedOnAShare", ENOTCONN, true, true},
    {"NotConnectedOnALocalDisk", ENOTCONN, false, true},
    {"StaleHandleOnAShare", ESTALE, true, true},
    {"InputOutputOnAShare", EIO, true, true},
    {"InputOutputOnALocalDisk", EIO, false, false},
    {"PermissionDeniedOnAShare", EACCES, true, true},
    {"PermissionDeniedOnALocalDisk", EACCES, false, false},
    {"FullDiskOnAShare", ENOSPC, true, false},
};
INSTANTIATE_TEST_SUITE_P(Errors, SystemFailureTest, ::testing::ValuesIn(kSystemFailures),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
