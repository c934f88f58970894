// The lock file beside an open class: what it holds, who takes it, what is found in its place
// (another computer's lock, a stale one, a damaged or hostile file), and when it goes.

#include "platform/driver/lock_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/driver/driver_test_support.h"
#include "tests/support/fuse_mount.h"
#include "tests/support/without_root_powers.h"

namespace {

using driver::LockFile;
using Outcome = driver::LockFile::Outcome;

std::string contentsOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

bool exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

std::string lockText(const std::string& host, long pid, const std::string& user = "jdoe",
                     std::int64_t since = 1766131320) {
    return "Scrivelander lock file: this class is open\nhost " + host + "\nuser " + user +
           "\npid " + std::to_string(pid) + "\nsince " + std::to_string(since) + "\n";
}

// A process id that is surely not running: a child that has ended and been reaped.
long endedProcess() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

// A process of this computer that runs another program than this one, ended with the test.
pid_t otherProgram = 0;
long startOtherProgram() {
    otherProgram = ::fork();
    if (otherProgram == 0) {
        ::execlp("sleep", "sleep", "60", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // Until it runs the other program, it is a copy of this one.
    const std::string exe = "/proc/" + std::to_string(otherProgram) + "/exe";
    char target[4096];
    for (int i = 0; i < 2000; ++i) {
        const ssize_t n = ::readlink(exe.c_str(), target, sizeof target - 1);
        if (n > 0 &&
            std::string(target, static_cast<std::size_t>(n)).find("sleep") != std::string::npos)
            break;
        ::usleep(1000);
    }
    return otherProgram;
}

class LockFileTest : public ::testing::Test {
protected:
    std::string data() const { return dir_.file("class.svl"); }
    std::string lock() const { return LockFile::nameFor(data()); }
    drivertest::TempDir dir_;
};

TEST_F(LockFileTest, HoldsWhoHasTheClassAndGoesWhenReleased) {
    {
        LockFile mine;
        const std::time_t before = std::time(nullptr);
        ASSERT_EQ(mine.take(data()), Outcome::Taken);
        EXPECT_TRUE(mine.held());
        EXPECT_EQ(contentsOf(lock()), lockText(LockFile::thisHost(), ::getpid(),
                                               LockFile::thisUser(), mine.holder().since));
        EXPECT_GE(mine.holder().since, before);
        EXPECT_LE(mine.holder().since, std::time(nullptr));

        // Another copy finds it and is told who has the class.
        LockFile other;
        EXPECT_EQ(other.take(data()), Outcome::HeldHere);
        EXPECT_FALSE(other.held());
        EXPECT_EQ(other.holder().host, LockFile::thisHost());
        EXPECT_EQ(other.holder().pid, ::getpid());
        EXPECT_EQ(other.takeOver(), Outcome::HeldHere) << "a running copy's lock is never taken";

        // A process forked from the holder that ends does not take the lock with it.
        const pid_t child = ::fork();
        if (child == 0) {
            mine.release();
            ::_exit(0);
        }
        ::waitpid(child, nullptr, 0);
        EXPECT_TRUE(exists(lock()));
    }
    EXPECT_FALSE(exists(lock())) << "the lock file outlived its holder";
}

TEST_F(LockFileTest, ALockTakenOverByAnotherComputerIsNotRemovedByTheCopyThatLostIt) {
    LockFile mine;
    ASSERT_EQ(mine.take(data()), Outcome::Taken);
    ::unlink(lock().c_str());
    writeFile(lock(), lockText("STAFFROOM-PC", 4242));
    mine.release();
    EXPECT_EQ(contentsOf(lock()), lockText("STAFFROOM-PC", 4242));
}

// What lies at the lock file's name when a copy opens the class, and what it finds.
struct Found {
    const char* name;
    void (*make)(const std::string& lock);
    Outcome outcome;
    bool mayBeTakenOver;  // takeOver() then makes it this copy's
};
void PrintTo(const Found& c, std::ostream* os) {
    *os << c.name;
}

const Found kFound[] = {
    {"AnotherComputersLock",
     [](const std::string& l) { writeFile(l, lockText("STAFFROOM-PC", 4242)); },
     Outcome::HeldElsewhere, true},
    {"ThisComputersLockOfAnEndedCopy",
     [](const std::string& l) { writeFile(l, lockText(LockFile::thisHost(), endedProcess())); },
     Outcome::Taken, true},
    {"ThisComputersLockOfAProcessThatIsAnotherProgram",
     [](const std::string& l) {
         writeFile(l, lockText(LockFile::thisHost(), startOtherProgram()));
     },
     Outcome::Taken, true},
    {"Empty", [](const std::string& l) { writeFile(l, ""); }, Outcome::Damaged, true},
    {"CutShort",
     [](const std::string& l) {
         const std::string whole = lockText("STAFFROOM-PC", 4242);
         writeFile(l, whole.substr(0, whole.size() - 3));
     },
     Outcome::Damaged, true},
    {"Binary",
     [](const std::string& l) {
         std::string bytes = lockText("STAFF\x01ROOM", 4242);
         bytes += std::string(40, '\0');
         writeFile(l, bytes);
     },
     Outcome::Damaged, true},
    {"Huge",
     [](const std::string& l) {
         writeFile(l, lockText("STAFFROOM-PC", 4242) + std::string(4 << 20, 'x'));
     },
     Outcome::Damaged, true},
    {"NamedPipe", [](const std::string& l) { ::mkfifo(l.c_str(), 0644); }, Outcome::NotALockFile,
     false},
    {"LinkToALock",
     [](const std::string& l) {
         writeFile(l + ".target", lockText("STAFFROOM-PC", 4242));
         ::symlink((l + ".target").c_str(), l.c_str());
     },
     Outcome::NotALockFile, false},
    {"DanglingLink", [](const std::string& l) { ::symlink("/nowhere/at/all", l.c_str()); },
     Outcome::NotALockFile, false},
    {"Folder", [](const std::string& l) { ::mkdir(l.c_str(), 0755); }, Outcome::NotALockFile,
     false},
};

class FoundTest : public LockFileTest, public ::testing::WithParamInterface<Found> {};

TEST_P(FoundTest, IsDescribedWithoutWaitingAndTakenOverOnlyWhenItMayBe) {
    const Found c = GetParam();
    c.make(lock());
    LockFile mine;
    const Outcome outcome = mine.take(data());
    EXPECT_EQ(outcome, c.outcome);
    if (outcome == Outcome::HeldElsewhere) {
        EXPECT_EQ(mine.holder().host, "STAFFROOM-PC");
        EXPECT_EQ(mine.holder().user, "jdoe");
        EXPECT_EQ(mine.holder().pid, 4242);
        EXPECT_EQ(mine.holder().since, 1766131320);
    }
    if (outcome != Outcome::Taken) {
        EXPECT_FALSE(mine.held());
        EXPECT_EQ(mine.takeOver(), c.mayBeTakenOver ? Outcome::Taken : c.outcome);
    }
    EXPECT_EQ(mine.held(), c.mayBeTakenOver);
    if (c.mayBeTakenOver) {
        EXPECT_EQ(contentsOf(lock()), lockText(LockFile::thisHost(), ::getpid(),
                                               LockFile::thisUser(), mine.holder().since));
        mine.release();
        EXPECT_FALSE(exists(lock()));
        EXPECT_FALSE(exists(lock() + ".old-" + std::to_string(::getpid())));
    } else {
        mine.release();
        EXPECT_TRUE(exists(lock())) << "what was there was removed";
    }
    if (otherProgram > 0) {
        ::kill(otherProgram, SIGKILL);
        ::waitpid(otherProgram, nullptr, 0);
        otherProgram = 0;
    }
}

INSTANTIATE_TEST_SUITE_P(AtTheName, FoundTest, ::testing::ValuesIn(kFound),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LockFileTest, ALockReplacedBeforeTheTakeOverIsNotTakenOver) {
    writeFile(lock(), lockText("STAFFROOM-PC", 4242));
    LockFile mine;
    ASSERT_EQ(mine.take(data()), Outcome::HeldElsewhere);
    // Meanwhile a third computer took it over.
    ::unlink(lock().c_str());
    writeFile(lock(), lockText("CLASSROOM-PC", 77));
    EXPECT_EQ(mine.takeOver(), Outcome::HeldElsewhere);
    EXPECT_EQ(mine.holder().host, "CLASSROOM-PC");
    EXPECT_EQ(contentsOf(lock()), lockText("CLASSROOM-PC", 77));
}

TEST_F(LockFileTest, AFolderThatTakesNoNewFileCannotHoldOne) {
    testing_support::WithoutRootPowers asAUser;
    if (::geteuid() == 0 && !asAUser.lowered()) GTEST_SKIP() << "root could not give up its powers";
    ::chmod(dir_.path().c_str(), 0555);
    LockFile mine;
    EXPECT_EQ(mine.take(data()), Outcome::CannotMake);
    EXPECT_EQ(mine.systemError(), EACCES);
    EXPECT_FALSE(mine.held());
    ::chmod(dir_.path().c_str(), 0755);
}

// A class without a name (one refused before it was opened) has no lock: none is made in the
// folder the program happens to run in, where every copy would find every other's.
TEST_F(LockFileTest, AClassWithoutANameHoldsNoLock) {
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(dir_.path());
    LockFile mine;
    EXPECT_EQ(mine.take(""), Outcome::CannotMake);
    EXPECT_EQ(mine.systemError(), ENOENT);
    EXPECT_FALSE(mine.held());
    EXPECT_FALSE(std::filesystem::exists(".lock"));
    std::filesystem::current_path(before);
}

// Two mounts of one folder, as two computers reach a share: the deny-write marker of one mount
// never reaches the other, the lock file does.
TEST(LockFileOnAShareTest, TheSecondCopyThroughAnotherMountFindsTheFirst) {
    if (const std::string why = testing_support::fuseMissing(); !why.empty()) GTEST_SKIP() << why;
    drivertest::TempDir dir;
    ::mkdir(dir.file("share").c_str(), 0755);
    {
        testing_support::FuseMount a(dir.file("share"), dir.file("a"));
        testing_support::FuseMount b(dir.file("share"), dir.file("b"));
        ASSERT_TRUE(a.up() && b.up())
            << "bindfs did not mount the folder (scripts/deps installs it)";
        LockFile first, second;
        ASSERT_EQ(first.take(a.file("class.svl")), Outcome::Taken);
        EXPECT_EQ(second.take(b.file("class.svl")), Outcome::HeldHere);
        EXPECT_EQ(second.holder().pid, ::getpid());
        first.release();
        EXPECT_FALSE(exists(b.file("class.svl.lock")));
        EXPECT_EQ(second.take(b.file("class.svl")), Outcome::Taken);
        second.release();
    }
    EXPECT_FALSE(exists(dir.file("share/class.svl.lock")));
}

}  // namespace
