// A writer killed at any moment of a save loses nothing it was told was saved and leaves no save
// half done. A child process saves one entry over and over with the driver calls of the main
// window's save (begin, read the displayed version, write it back flagged, append the new one,
// commit) and reports each commit through a pipe; it is killed with SIGKILL at a random moment,
// and the file is checked before the next child goes on from what it holds.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <random>

#include "tests/driver/driver_test_support.h"

namespace {

using drivertest::EntryFile;

// The save counter lives in the entry's title.
std::int64_t counterOf(const LDQRecord& r) {
    return std::stoll(r.TITLE.str());
}

// The child: saves until it is killed. Before each save it writes the counter the save will
// give, negated, to `ack`; after its commit, the counter itself.
int saveForever(const std::string& path, int ack) {
    EntryFile f(path);
    f.file.open();
    if (rt::errorCode() != 0) return 10;
    // The displayed entry: the one live version.
    std::int32_t displayed = 0;
    std::int64_t counter = -1;
    f.file.set();
    for (f.file.next(); rt::errorCode() == 0; f.file.next())
        if (f.rec.DELETED == 0 && !f.rec.LASTNAME.blank()) {
            displayed = f.file.position();
            counter = counterOf(f.rec);
        }
    if (displayed == 0) return 11;
    for (;;) {
        const std::int64_t starting = -(counter + 1);
        if (::write(ack, &starting, sizeof starting) != sizeof starting) return 17;
        f.file.begin();
        if (rt::errorCode() != 0) return 12;
        f.file.get(displayed);
        if (rt::errorCode() != 0) return 13;
        f.rec.DELETED = 1;
        f.file.put();
        if (rt::errorCode() != 0) return 14;
        f.rec.DELETED = 0;
        f.rec.TITLE = std::to_string(counter + 1);
        f.file.add();
        if (rt::errorCode() != 0) return 15;
        const std::int32_t added = f.file.position();
        f.file.commit();
        if (rt::errorCode() != 0) return 16;
        ++counter;
        displayed = added;
        if (::write(ack, &counter, sizeof counter) != sizeof counter) return 17;
    }
}

struct Census {
    std::int64_t live = -1;  // counter of the live version
    int liveCount = 0;
    std::vector<std::int64_t> flagged;  // counters of the flagged versions, in position order
    std::int64_t records = 0;
};

Census census(const std::string& path) {
    Census c;
    EntryFile f(path);
    f.file.open(driver::kReadOnlyDenyNone);
    EXPECT_ERROR(0);
    c.records = f.file.records();
    f.file.set();
    f.file.next();  // the header
    for (f.file.next(); rt::errorCode() == 0; f.file.next()) {
        if (f.rec.DELETED == 0) {
            c.live = counterOf(f.rec);
            ++c.liveCount;
        } else {
            c.flagged.push_back(counterOf(f.rec));
        }
    }
    EXPECT_ERROR(33);
    f.file.close();
    return c;
}

// On a file of each version.
class CrashConsistency : public ::testing::TestWithParam<int> {};

TEST_P(CrashConsistency, SavesKilledAtRandomMomentsLoseNothingAcknowledgedAndLeaveNoHalfSave) {
    drivertest::TempDir dir;
    const std::string path = dir.file("class.svl");
    {
        EntryFile f(path, GetParam());
        f.createOpen();
        f.add({});  // the header record
        f.add({.last = "Adams", .first = "Jo", .title = "0"});
        f.file.close();
    }
    constexpr int kKills = 300;
    std::mt19937 random(20240611);  // fixed: a failure can be run again as it was
    std::uniform_int_distribution<int> delayUs(0, 6000);
    std::int64_t acknowledged = 0;
    int killedMidSave = 0, killedInsideSaves = 0, savesSeen = 0, hotJournals = 0;
    for (int kill = 0; kill < kKills; ++kill) {
        int ack[2];
        ASSERT_EQ(::pipe(ack), 0);
        const pid_t child = drivertest::spawn([&] {
            ::close(ack[0]);
            return saveForever(path, ack[1]);
        });
        ::close(ack[1]);
        // Each child is killed only after its first save, at a random moment of the ones after.
        std::int64_t n = 0;
        do {
            ASSERT_EQ(::read(ack[0], &n, sizeof n), static_cast<ssize_t>(sizeof n))
                << "the child made no save at kill " << kill << ", status "
                << drivertest::waitFor(child);
        } while (n < 0);
        EXPECT_EQ(n, acknowledged + 1) << "acknowledgements out of order at kill " << kill;
        acknowledged = n;
        ::usleep(static_cast<useconds_t>(delayUs(random)));
        ::kill(child, SIGKILL);
        const int status = drivertest::waitFor(child);
        ASSERT_EQ(status, 128 + SIGKILL) << "the child stopped by itself at kill " << kill;
        // The last word of the child tells whether the kill landed inside a save.
        bool insideASave = false;
        while (::read(ack[0], &n, sizeof n) == sizeof n) {
            insideASave = n < 0;
            if (insideASave) {
                EXPECT_EQ(-n, acknowledged + 1) << "a save begun out of order at kill " << kill;
                continue;
            }
            EXPECT_EQ(n, acknowledged + 1) << "acknowledgements out of order at kill " << kill;
            acknowledged = n;
        }
        if (insideASave) ++killedInsideSaves;
        ::close(ack[0]);
        struct stat journal {};
        if (::stat((path + "-journal").c_str(), &journal) == 0 && journal.st_size > 0)
            ++hotJournals;

        // The file as the next reader finds it (SQLite puts back a half-written transaction).
        ASSERT_EQ(drivertest::query(path, "PRAGMA integrity_check"), std::vector<std::string>{"ok"})
            << "after kill " << kill;
        const Census c = census(path);
        ASSERT_EQ(c.liveCount, 1) << "after kill " << kill;
        // Every acknowledged save is there; at most the one whose acknowledgement the kill
        // stopped is there too.
        ASSERT_GE(c.live, acknowledged) << "after kill " << kill;
        ASSERT_LE(c.live, acknowledged + 1) << "after kill " << kill;
        if (c.live == acknowledged + 1) ++killedMidSave;
        acknowledged = c.live;
        // No save half there: each committed save flagged one version and appended one.
        ASSERT_EQ(c.records, 2 + c.live) << "after kill " << kill;
        ASSERT_EQ(static_cast<std::int64_t>(c.flagged.size()), c.live);
        for (std::size_t i = 0; i < c.flagged.size(); ++i)
            ASSERT_EQ(c.flagged[i], static_cast<std::int64_t>(i)) << "after kill " << kill;
        savesSeen = static_cast<int>(c.live);
    }
    // Every child saved at least once before it was killed.
    EXPECT_GE(savesSeen, kKills);
    // The kills tried what they are for: some struck a save between its start and its
    // acknowledgement, and some of those left a half-written transaction to be put back.
    EXPECT_GT(killedInsideSaves, 0);
    EXPECT_GT(hotJournals, 0);
    EXPECT_LE(hotJournals + killedMidSave, killedInsideSaves);
    RecordProperty("kills", kKills);
    RecordProperty("saves", savesSeen);
    RecordProperty("committed_but_unacknowledged", killedMidSave);
    RecordProperty("hot_journals", hotJournals);
    RecordProperty("killed_inside_saves", killedInsideSaves);
    std::printf(
        "%d kills, %d inside a save, %d saves committed, %d committed without their "
        "acknowledgement, %d left a transaction half written\n",
        kKills, killedInsideSaves, savesSeen, killedMidSave, hotJournals);
}

INSTANTIATE_TEST_SUITE_P(Versions, CrashConsistency, ::testing::ValuesIn(drivertest::kVersions),
                         drivertest::versionName);

}  // namespace
