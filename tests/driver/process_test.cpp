// Two processes on one data file: the deny-write lock, the transaction lock's wait, and a writer
// killed in the middle of a transaction. Children report through their exit status.

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>

#include "tests/driver/driver_test_support.h"

namespace {

using drivertest::EntryFile;

// Blocks until the other end writes one byte (or closes).
void awaitSignal(int fd) {
    char c;
    while (::read(fd, &c, 1) < 0 && errno == EINTR) {
    }
}
void sendSignal(int fd) {
    const char c = 1;
    while (::write(fd, &c, 1) < 0 && errno == EINTR) {
    }
}

struct ModeCase {
    const char* name;
    int mode;
    int code;  // what the second process gets
};
void PrintTo(const ModeCase& c, std::ostream* os) {
    *os << c.name;
}

class DriverProcessLock : public ::testing::TestWithParam<ModeCase> {};

TEST_P(DriverProcessLock, ASecondProcessSeesTheDenyWriteLock) {
    drivertest::TempDir dir;
    EntryFile f(dir.file("class.svl"));
    f.createOpen();
    const std::int32_t pos = f.add({.last = "Adams"});

    const ModeCase c = GetParam();
    const pid_t child = drivertest::spawn([&] {
        EntryFile other(f.path);
        other.file.open(c.mode);
        const int code = rt::errorCode();
        if (code != 0) return code;
        other.file.get(pos);  // a reader reads while the first process holds the file
        return rt::errorCode() == 0 && other.rec.LASTNAME.str() == "Adams" ? 0 : 100;
    });
    EXPECT_EQ(drivertest::waitFor(child), c.code);

    // The first process works on, its lock intact.
    f.file.begin();
    f.add({.last = "Baker"});
    f.file.commit();
    EXPECT_ERROR(0);
    const pid_t again = drivertest::spawn([&] {
        EntryFile other(f.path);
        other.file.open(driver::kReadWriteDenyWrite);
        return rt::errorCode();
    });
    EXPECT_EQ(drivertest::waitFor(again), 32);

    // Once it closes, the file is free.
    f.file.close();
    const pid_t after = drivertest::spawn([&] {
        EntryFile other(f.path);
        other.file.open(c.mode);
        return rt::errorCode() == 0 ? static_cast<int>(other.file.records()) : 200;
    });
    EXPECT_EQ(drivertest::waitFor(after), 2);
}

INSTANTIATE_TEST_SUITE_P(Modes, DriverProcessLock,
                         ::testing::Values(ModeCase{"ReadWriteDenyWrite", 0x22, 32},
                                           ModeCase{"ReadWriteDenyNone", 0x42, 32},
                                           ModeCase{"ReadOnlyDenyWrite", 0x20, 32},
                                           ModeCase{"ReadOnlyDenyAll", 0x10, 32},
                                           ModeCase{"ReadOnlyDenyNone", 0x40, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DriverProcess, BeginWaitsAtMostASecondForTheFileLockThenGives32) {
    drivertest::TempDir dir;
    EntryFile f(dir.file("class.svl"));
    f.createOpen();
    f.file.close();

    int ready[2], done[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(done), 0);
    // Another writer of the database (bypassing the driver) holds SQLite's write lock.
    const pid_t child = drivertest::spawn([&] {
        sqlite3* db = nullptr;
        sqlite3_open(f.path.c_str(), &db);
        const int rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        sendSignal(ready[1]);
        awaitSignal(done[0]);
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        return rc;
    });
    awaitSignal(ready[0]);
    f.file.open();
    ASSERT_ERROR(0);
    f.file.begin();
    EXPECT_ERROR(32);
    EXPECT_FALSE(f.file.inTransaction());
    sendSignal(done[1]);
    EXPECT_EQ(drivertest::waitFor(child), SQLITE_OK);
    f.file.begin();
    EXPECT_ERROR(0);
    f.file.commit();
    for (int fd : {ready[0], ready[1], done[0], done[1]}) ::close(fd);
}

TEST(DriverProcess, AWriterKilledInATransactionLosesNothingCommitted) {
    drivertest::TempDir dir;
    EntryFile f(dir.file("class.svl"));
    f.createOpen();
    f.file.close();
    constexpr int kCommitted = 50;
    // Enough uncommitted records that SQLite spills pages into the file before the kill: the
    // journal must then put them back.
    constexpr int kPending = 1500;

    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = drivertest::spawn([&] {
        EntryFile w(f.path);
        w.file.open();
        w.file.begin();
        for (int i = 0; i < kCommitted; ++i) w.add({.last = "kept" + std::to_string(i)});
        w.file.commit();
        if (rt::errorCode() != 0) return 1;
        w.file.begin();
        for (int i = 0; i < kPending; ++i)
            w.add({.last = "pending", .comments = std::string(900, 'c')});
        w.file.get(1);
        w.rec.LASTNAME = "overwritten";
        w.file.put();
        w.file.get(2);
        w.file.remove();
        sendSignal(ready[1]);
        for (;;) ::pause();
    });
    awaitSignal(ready[0]);
    EXPECT_TRUE(std::filesystem::exists(f.path + "-journal"));
    ::kill(child, SIGKILL);
    EXPECT_EQ(drivertest::waitFor(child), 128 + SIGKILL);
    ::close(ready[0]);
    ::close(ready[1]);

    f.file.open();
    ASSERT_ERROR(0);
    EXPECT_EQ(f.file.records(), kCommitted);
    f.file.get(1);
    EXPECT_EQ(f.rec.LASTNAME.str(), "kept0");
    f.file.get(2);
    EXPECT_ERROR(0);
    f.file.close();
    EXPECT_FALSE(std::filesystem::exists(f.path + "-journal"));
    EXPECT_EQ(drivertest::query(f.path, "PRAGMA integrity_check"), std::vector<std::string>{"ok"});
}

}  // namespace
