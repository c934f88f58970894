// A class file of the first version converted to the second while it is open: the same records at
// the same positions, the same highest position given out, the keys in the new file's order, the
// old file kept byte for byte; and every failed step reported, leaving the file as it was and open.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/driver/collator.h"
#include "platform/driver/file.h"
#include "platform/testing/fault_env.h"
#include "tests/driver/driver_test_support.h"

namespace {

using drivertest::Entry;
using drivertest::EntryFile;
using drivertest::readBytes;
using drivertest::recordsOf;

using drivertest::ReverseCollator;

const char* const kKeys[] = {LDQ_CREATEDKEY, LDQ_DELETEKEY, LDQ_TITLEKEYKEY, LDQ_STUDENTKEY,
                             LDQ_DATEKEY,    LDQ_AUTHORKEY, LDQ_GRADEKEY,    LDQ_CHAPTERKEY};

// The positions in the order of a key.
std::vector<std::int32_t> keyOrder(EntryFile& f, const char* key) {
    driver::View view(f.file, {EntryField::LASTNAME});
    view.setOrder(key);
    view.open();
    EXPECT_ERROR(0);
    std::vector<std::int32_t> order;
    for (view.next(); rt::errorCode() == 0; view.next()) order.push_back(f.file.position());
    EXPECT_ERROR(33);
    return order;
}

// The class every test converts: names of Windows-1252 beyond ASCII, in any case, a flagged
// entry, a removed one in the middle and the last one removed, so that the highest position
// given out is held by no record.
void fillClass(EntryFile& f) {
    const Entry entries[] = {
        {"Østergaard", "Åse", "Ægir", "Ch 2", "Blixen", "Très bien", "ok", 0, "A", "20000"},
        {"çelik", "Ömer", "ödön", "ch 1", "Kemal", "Gut", "", 0, "b", "20001"},
        {"Ångström", "Anders", "Zebra", "Ch 1", "Öz", "", "", 1, "C", "20000"},
        {"Müller", "Jürgen", "straße", "Ch 3", "àbc", "x", "", 0, "a", "19999"},
        {"removed", "", "", "", "", "", "", 0, "", ""},
        {"mÜller", "Zoë", "Straße", "ch 3", "Abc", "y", "", 0, "B", "20002"},
        {"Lately", "Removed", "", "", "", "", "", 0, "", ""},
    };
    for (const Entry& e : entries) f.add(e);
    f.file.get(5);
    f.file.remove();
    ASSERT_ERROR(0);
    f.file.get(7);
    f.file.remove();
    ASSERT_ERROR(0);
}

std::vector<std::string> litterIn(const std::string& folder) {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().find(".new-") != std::string::npos)
            found.push_back(entry.path().filename().string());
    return found;
}

class Convert : public testing::Test {
public:
    void SetUp() override {
        f.createOpen();
        fillClass(f);
        f.file.get(3);  // the current record
        ASSERT_ERROR(0);
        before = recordsOf(f);
        oldBytes = readBytes(f.path);
    }

    drivertest::TempDir dir;
    EntryFile f{dir.file("class.svl")};
    std::string kept = dir.file("class (first version).svl");
    std::vector<std::string> before;
    std::string oldBytes;
};

TEST_F(Convert, KeepsRecordsPositionsAndTheOldFileAndOrdersKeysByTheCollator) {
    const ReverseCollator reverse;
    f.file.setCollator(reverse);
    std::vector<std::vector<std::int32_t>> firstOrders;
    for (const char* key : kKeys) firstOrders.push_back(keyOrder(f, key));
    f.file.get(3);
    f.file.set();
    f.file.next();  // the walk stands after record 1
    ASSERT_ERROR(0);

    f.file.convert(kept);
    ASSERT_ERROR(0);
    EXPECT_TRUE(f.file.isOpen());
    EXPECT_EQ(f.file.version(), 2);
    EXPECT_EQ(readBytes(kept), oldBytes);
    EXPECT_TRUE(litterIn(dir.path()).empty());
    // The current record and the walk go on as they were.
    EXPECT_EQ(f.file.position(), 1);
    f.file.next();
    EXPECT_ERROR(0);
    EXPECT_EQ(f.file.position(), 2);
    EXPECT_EQ(recordsOf(f), before);

    // The oracle: a file made in the second version by the same writes, in the same collator.
    EntryFile made(dir.file("made.svl"), 2);
    made.file.setCollator(reverse);
    made.createOpen();
    fillClass(made);
    for (std::size_t k = 0; k < std::size(kKeys); ++k) {
        SCOPED_TRACE(kKeys[k]);
        const std::vector<std::int32_t> order = keyOrder(f, kKeys[k]);
        EXPECT_EQ(order, keyOrder(made, kKeys[k]));
        // The creation key holds no text: its order is the first version's.
        if (std::strcmp(kKeys[k], LDQ_CREATEDKEY) == 0) {
            EXPECT_EQ(order, firstOrders[k]);
        }
    }
    // The names key under the collator: descending UTF-8 bytes, not the first version's upper-cased
    // Windows-1252 order (4, 6, 3, 2, 1).
    EXPECT_EQ(keyOrder(f, LDQ_STUDENTKEY), (std::vector<std::int32_t>{2, 1, 3, 6, 4}));

    // The next record gets the position after the highest given out, which was removed.
    f.add(Entry{"Next"});
    EXPECT_EQ(f.file.position(), 8);
    f.file.close();
    EntryFile reader(f.path);
    reader.file.setCollator(reverse);
    reader.file.open(driver::kReadWriteDenyWrite);
    ASSERT_ERROR(0);
    EXPECT_EQ(reader.file.version(), 2);
    EXPECT_EQ(reader.file.records(), 6);
}

// At each step convert() announces, another open for writing is tried: the file's lock is held.
class OpenWhileConverting final : public driver::Env {
public:
    OpenWhileConverting(const driver::File& converting, std::string path)
        : converting_(converting), path_(std::move(path)) {}
    void beforeOperation(const driver::File& file, std::string_view operation) override {
        if (&file == &converting_ && operation == "convert") on_ = true;
        tryToOpen(file);
    }
    int beforeStep(const driver::File& file, Step) override {
        tryToOpen(file);
        return 0;
    }
    std::vector<int> answers;

private:
    void tryToOpen(const driver::File& file) {
        if (!on_ || &file != &converting_) return;
        EntryFile other(path_);
        other.file.open(driver::kReadWriteDenyWrite);
        answers.push_back(rt::errorCode());
    }
    const driver::File& converting_;
    std::string path_;
    bool on_ = false;
};

TEST_F(Convert, NoOtherWriterCanOpenTheFileMeanwhile) {
    OpenWhileConverting probe(f.file, f.path);
    driver::setEnv(&probe);
    f.file.convert(kept);
    const int code = rt::errorCode();
    driver::setEnv(&testing_support::faultEnv());
    EXPECT_EQ(code, 0);
    EXPECT_EQ(f.file.version(), 2);
    // convert, begin, the copy of the records, commit, and the open of the new file.
    EXPECT_EQ(probe.answers, std::vector<int>(5, 32));
}

TEST_F(Convert, IsRefusedWhereItCannotBeDone) {
    struct Case {
        const char* name;
        std::function<void(EntryFile&)> before;
        int code;
    };
    const Case cases[] = {
        {"Closed", [](EntryFile& e) { e.file.close(); }, 37},
        {"ReadOnly",
         [](EntryFile& e) {
             e.file.close();
             e.file.open(driver::kReadOnlyDenyNone);
         },
         5},
        {"InATransaction", [](EntryFile& e) { e.file.begin(); }, 56},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.before(f);
        ASSERT_ERROR(0);
        f.file.convert(kept);
        EXPECT_ERROR(c.code);
        EXPECT_FALSE(std::filesystem::exists(kept));
        if (f.file.isOpen()) {
            f.file.rollback();
            EXPECT_EQ(f.file.version(), 1);
            f.file.close();
        }
        EXPECT_EQ(readBytes(f.path), oldBytes);
        f.file.open(driver::kReadWriteDenyWrite);
        ASSERT_ERROR(0);
    }
    // A file of the second version is not converted again.
    f.file.convert(kept);
    ASSERT_ERROR(0);
    const std::string converted = readBytes(f.path);
    f.file.convert(dir.file("again.svl"));
    EXPECT_ERROR(75);
    EXPECT_EQ(readBytes(f.path), converted);
    EXPECT_FALSE(std::filesystem::exists(dir.file("again.svl")));
}

TEST_F(Convert, AFailedStepLeavesTheFileAsItWasAndOpen) {
    using Step = driver::Env::Step;
    struct Case {
        const char* name;
        std::function<void(Convert&)> arrange;
        int systemError;
        bool keptMade;
    };
    const Case cases[] = {
        {"KeptCopyInAMissingFolder",
         [](Convert& t) { t.kept = t.dir.file("missing/class (first version).svl"); }, ENOENT,
         false},
        {"TransactionRefused",
         [](Convert& t) { testing_support::faultEnv().failNth(t.f.file, Step::Begin, 1, ENOSPC); },
         ENOSPC, true},
        {"CopyOfTheRecordsRefused",
         [](Convert& t) { testing_support::faultEnv().failNth(t.f.file, Step::Write, 1, ENOSPC); },
         ENOSPC, true},
        {"CommitRefused",
         [](Convert& t) { testing_support::faultEnv().failNth(t.f.file, Step::Commit, 1, EIO); },
         EIO, true},
        {"FileMovedAway",
         [](Convert& t) {
             std::filesystem::rename(t.f.path, t.dir.file("elsewhere.svl"));
             std::filesystem::copy_file(t.dir.file("elsewhere.svl"), t.f.path);
         },
         ESTALE, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kept = dir.file("class (first version).svl");
        c.arrange(*this);
        f.file.convert(kept);
        EXPECT_ERROR(90);
        EXPECT_EQ(rt::fileErrorCode(), std::to_string(c.systemError));
        testing_support::faultEnv().failNth(f.file, Step::Begin, 0, 0);
        testing_support::faultEnv().failNth(f.file, Step::Write, 0, 0);
        testing_support::faultEnv().failNth(f.file, Step::Commit, 0, 0);
        ASSERT_TRUE(f.file.isOpen());
        EXPECT_EQ(f.file.version(), 1);
        EXPECT_EQ(readBytes(f.path), oldBytes);
        EXPECT_TRUE(litterIn(dir.path()).empty());
        EXPECT_EQ(std::filesystem::exists(kept), c.keptMade);
        if (c.keptMade) {
            EXPECT_EQ(readBytes(kept), oldBytes);
        }
        std::filesystem::remove(kept);
        if (std::filesystem::exists(dir.file("elsewhere.svl"))) {
            // The open file is the one moved away: the class is opened again where it is.
            f.file.close();
            std::filesystem::remove(dir.file("elsewhere.svl"));
            f.file.open(driver::kReadWriteDenyWrite);
            ASSERT_ERROR(0);
            continue;
        }
        EXPECT_EQ(recordsOf(f), before);
        // The file is still written as before.
        f.file.get(2);
        f.file.put();
        EXPECT_ERROR(0);
        oldBytes = readBytes(f.path);
    }
    f.file.convert(kept);
    EXPECT_ERROR(0);
    EXPECT_EQ(f.file.version(), 2);
}

}  // namespace
