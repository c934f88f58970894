// A conversion killed at any moment leaves either the old class file whole at its name or the new
// one complete there, never neither, and the kept copy whole or absent. A child process opens a
// first-version file and converts it; it is killed at each step the driver announces, and then at
// random moments, and the folder is checked before the file is put back for the next child.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/driver/env.h"
#include "tests/driver/driver_test_support.h"

namespace {

using drivertest::EntryFile;
using drivertest::readBytes;

// Kills its own process at the nth announcement (operation or step) after convert() began.
class KillAt final : public driver::Env {
public:
    explicit KillAt(int n) : n_(n) {}
    void beforeOperation(const driver::File&, std::string_view operation) override {
        if (operation == "convert") converting_ = true;
        count();
    }
    int beforeStep(const driver::File&, Step) override {
        count();
        return 0;
    }

private:
    void count() {
        if (converting_ && ++seen_ == n_) ::raise(SIGKILL);
    }
    int n_;
    int seen_ = 0;
    bool converting_ = false;
};

// Opens the class, tells `ready` it is about to convert, converts. 0 when the conversion is done.
int convertOnce(const std::string& path, const std::string& kept, int ready) {
    EntryFile f(path);
    f.file.open();
    if (rt::errorCode() != 0) return 10;
    const char go = 'g';
    if (ready >= 0 && ::write(ready, &go, 1) != 1) return 11;
    f.file.convert(kept);
    return rt::errorCode() == 0 && f.file.version() == 2 ? 0 : 12;
}

class ConvertKilled : public testing::Test {
public:
    void SetUp() override {
        EntryFile f(path);
        f.createOpen();
        const std::string report(1900, 'r');
        for (int i = 0; i < 300; ++i)
            f.add({.last = "Æsop " + std::to_string(i),
                   .first = "Zoë",
                   .title = "Straße",
                   .report = report,
                   .deleted = static_cast<std::uint8_t>(i % 7 == 0)});
        for (std::int32_t removed : {5, 300}) {
            f.file.get(removed);
            f.file.remove();
            ASSERT_ERROR(0);
        }
        expected = drivertest::recordsOf(f);
        f.file.close();
        oldBytes = readBytes(path);
    }

    enum class Found { Old, New };
    // What the folder holds after a child ended; the old file put back for the next.
    Found check(const std::string& when) {
        Found found = Found::Old;
        if (readBytes(path) != oldBytes) {
            found = Found::New;
            EntryFile f(path);
            f.file.open(driver::kReadOnlyDenyNone);
            EXPECT_ERROR(0) << "neither the old file nor a new one " << when;
            EXPECT_EQ(f.file.version(), 2) << when;
            EXPECT_EQ(drivertest::recordsOf(f), expected) << when;
            EXPECT_EQ(drivertest::query(path, "SELECT seq FROM sqlite_sequence"),
                      std::vector<std::string>{"300"})
                << when;
        }
        if (std::filesystem::exists(kept)) {
            EXPECT_EQ(readBytes(kept), oldBytes) << when;
        }
        EXPECT_FALSE(std::filesystem::exists(path + "-journal")) << when;
        // Back to the old file, without what the child left.
        for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
            std::filesystem::remove(entry.path());
        drivertest::writeBytes(path, oldBytes);
        return found;
    }

    drivertest::TempDir dir;
    std::string path = dir.file("class.svl");
    std::string kept = dir.file("class (first version).svl");
    std::vector<std::string> expected;
    std::string oldBytes;
};

TEST_F(ConvertKilled, AtEachStepLeavesTheOldFileOrTheNewOne) {
    std::vector<Found> outcomes;
    for (int n = 1; n < 20; ++n) {
        const pid_t child = drivertest::spawn([&] {
            KillAt killer(n);
            driver::setEnv(&killer);
            return convertOnce(path, kept, -1);
        });
        const int status = drivertest::waitFor(child);
        const Found found = check("after a kill at step " + std::to_string(n));
        if (status == 0) {
            EXPECT_EQ(found, Found::New);
            break;
        }
        ASSERT_EQ(status, 128 + SIGKILL) << "at step " << n;
        outcomes.push_back(found);
    }
    // Killed before the new file is in place: the old one; at the reopening: the new one.
    ASSERT_EQ(outcomes.size(), 5u);
    EXPECT_EQ(outcomes,
              (std::vector<Found>{Found::Old, Found::Old, Found::Old, Found::Old, Found::New}));
}

TEST_F(ConvertKilled, AtRandomMomentsLeavesTheOldFileOrTheNewOne) {
    // A child converting, once it has said it begins.
    auto start = [&] {
        int ready[2];
        EXPECT_EQ(::pipe(ready), 0);
        const pid_t child = drivertest::spawn([&] {
            ::close(ready[0]);
            return convertOnce(path, kept, ready[1]);
        });
        ::close(ready[1]);
        char go = 0;
        EXPECT_EQ(::read(ready[0], &go, 1), 1);
        ::close(ready[0]);
        return child;
    };
    // How long one conversion takes here, to spread the kills over it.
    const pid_t whole = start();
    const auto began = std::chrono::steady_clock::now();
    EXPECT_EQ(drivertest::waitFor(whole), 0);
    const auto took = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - began);
    const int spanUs = static_cast<int>(took.count()) * 6 / 5 + 1;
    EXPECT_EQ(check("after a whole conversion"), Found::New);

    constexpr int kKills = 40;
    std::mt19937 random(20261219);  // fixed: a failure can be run again as it was
    std::uniform_int_distribution<int> delayUs(0, spanUs);
    int old = 0, converted = 0;
    for (int kill = 0; kill < kKills; ++kill) {
        const pid_t child = start();
        ::usleep(static_cast<useconds_t>(delayUs(random)));
        ::kill(child, SIGKILL);
        const int status = drivertest::waitFor(child);
        EXPECT_TRUE(status == 0 || status == 128 + SIGKILL) << "status " << status;
        (check("after kill " + std::to_string(kill)) == Found::Old ? old : converted)++;
    }
    std::printf("%d kills over %d us: %d left the old file, %d the new one\n", kKills, spanUs, old,
                converted);
}

}  // namespace
