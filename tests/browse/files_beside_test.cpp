// What the teacher is told about a file beside a class file that the program did not write, and
// about a class file that another program moved, deleted or overwrote while it was open: the
// message names the file and what to do, and no entry of any class is lost or written elsewhere.

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "tests/browse/browse_fixture.h"

namespace {

using testing_support::Entry;

std::string bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// The log of another database in write-ahead-log mode, copied from beside it while its commits
// are not yet checkpointed.
void foreignLog(const std::string& walPath) {
    testing_support::TempDir other;
    const std::string db = other.file("grades.db");
    sqlite3* c = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &c), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(c,
                           "PRAGMA page_size=16384; PRAGMA journal_mode=WAL; "
                           "PRAGMA wal_autocheckpoint=0; CREATE TABLE grades(name, grade); "
                           "INSERT INTO grades VALUES('Zed', 'A')",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    writeBytes(walPath, bytesOf(db + "-wal"));
    sqlite3_close(c);
}

struct Stray {
    const char* name;
    const char* suffix;
    std::function<void(const std::string& strayPath)> make;
    const char* why;  // after the class file's name, as the teacher reads it
};
void PrintTo(const Stray& c, std::ostream* os) {
    *os << c.name;
}

const Stray kStrays[] = {
    {"ForeignWriteAheadLog", "-wal", foreignLog,
     "Beside it lies \"class.svl-wal\", a log that Scrivelander did not write and that would "
     "change the class file: move that file to another folder and try again."},
    {"SharedMemoryFile", "-shm",
     [](const std::string& p) { writeBytes(p, std::string(32768, '\x01')); },
     "Beside it lies \"class.svl-shm\", a shared-memory file that Scrivelander did not write and "
     "that would change how the class file is read: move that file to another folder and try "
     "again."},
    {"NamedPipeAsJournal", "-journal",
     [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
     "Beside it lies \"class.svl-journal\", which has the name of the class file's journal but is "
     "a named pipe: move that file to another folder and try again."},
};

// The ways the teacher reaches the class file with the stray file beside it: the file of the
// last session opened at the start, or New File or Save File As onto its name from another class.
enum class Way { AtTheStart, NewFileOnItsName, SaveFileAsOntoIt };

class StrayFileTest : public testing_support::BrowseTest,
                      public ::testing::WithParamInterface<std::tuple<Stray, Way>> {};

TEST_P(StrayFileTest, IsNamedWithWhatToDoAndTheClassKeepsItsEntries) {
    const auto& [stray, way] = GetParam();
    const std::string victim = files_.file("class.svl");
    makeFile({{"Adams", "Jo", "Holes"}, {"Baker", "Al", "Wonder"}}, victim);
    stray.make(victim + stray.suffix);
    const std::string before = bytesOf(victim);
    if (way == Way::AtTheStart) {
        remember(victim);
        user.answer(rt::Button::Ok);
        user.cancelFile();
    } else {
        path = files_.file("current.svl");
        start({{"Clark", "Di", "Matilda"}});
        user.chooseFile(victim);
        // After the refusal the command goes on today as after any failed step of it: each
        // following step is refused in turn, and the Open File dialog comes.
        for (int box = 0; box < (way == Way::NewFileOnItsName ? 4 : 2); ++box)
            user.answer(rt::Button::Ok);
        user.cancelFile();
        user.then([&] {
            user.click(way == Way::NewFileOnItsName ? MainFeq::FILENEW : MainFeq::FILESAVEAS);
        });
    }
    run();
    ASSERT_FALSE(user.messages().empty());
    const auto& told = user.messages()[0];
    if (way == Way::AtTheStart) {
        EXPECT_EQ(told.text,
                  victim + " cannot be opened.\n" + stray.why + "\nChoose another file.");
    } else {
        EXPECT_EQ(told.caption,
                  way == Way::NewFileOnItsName ? "Can't Create File" : "Can't Copy Scrivelander");
        EXPECT_EQ(told.text, "          File System Error\n" + victim + ": " + stray.why);
    }
    EXPECT_EQ(bytesOf(victim), before);
    std::filesystem::remove(victim + stray.suffix);
    EXPECT_EQ(liveNames(victim), (std::vector<std::string>{"Adams/Holes", "Baker/Wonder"}));
    if (way != Way::AtTheStart) {
        EXPECT_EQ(liveNames(files_.file("current.svl")), std::vector<std::string>{"Clark/Matilda"});
    }
}

std::string strayCaseName(const ::testing::TestParamInfo<std::tuple<Stray, Way>>& info) {
    static const char* const kWays[] = {"AtTheStart", "NewFileOnItsName", "SaveFileAsOntoIt"};
    return std::string(std::get<0>(info.param).name) + "_" +
           kWays[static_cast<int>(std::get<1>(info.param))];
}

INSTANTIATE_TEST_SUITE_P(Files, StrayFileTest,
                         ::testing::Combine(::testing::ValuesIn(kStrays),
                                            ::testing::Values(Way::AtTheStart,
                                                              Way::NewFileOnItsName,
                                                              Way::SaveFileAsOntoIt)),
                         strayCaseName);

// ---- the class file changed on the disk while it is open --------------------------------------

struct Changed {
    const char* name;
    std::function<void(const std::string& path, const std::string& other)> change;
    const char* why;
    bool otherAtItsName;  // the other class now lies under the class file's name
};
void PrintTo(const Changed& c, std::ostream* os) {
    *os << c.name;
}

constexpr const char* kGone =
    "The class file is no longer where it was opened: another program moved, renamed or deleted "
    "it, and nothing was saved. Open it again from where it is now.";
constexpr const char* kReplaced =
    "The class file on the disk is no longer the one that was opened: another program replaced "
    "it or wrote into it, and nothing was saved. Open the file again to see what it holds now.";

const Changed kChanged[] = {
    {"Moved",
     [](const std::string& p, const std::string&) { std::filesystem::rename(p, p + ".moved"); },
     kGone, false},
    {"Deleted", [](const std::string& p, const std::string&) { std::filesystem::remove(p); }, kGone,
     false},
    {"AnotherClassCopiedOverItInPlace",
     [](const std::string& p, const std::string& other) {
         // As `cp other.svl class.svl` does: the same file, truncated and written again.
         const std::string bytes = bytesOf(other);
         std::FILE* out = std::fopen(p.c_str(), "r+b");
         ASSERT_NE(out, nullptr);
         ASSERT_EQ(::ftruncate(::fileno(out), 0), 0);
         ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), out), bytes.size());
         std::fclose(out);
     },
     kReplaced, true},
};

class ChangedWhileOpenTest : public testing_support::BrowseTest,
                             public ::testing::WithParamInterface<Changed> {};

TEST_P(ChangedWhileOpenTest, TheSaveIsRefusedInPlainWordsAndTheOtherClassKeepsItsEntries) {
    const Changed& c = GetParam();
    const std::string other = files_.file("other.svl");
    makeFile({{"Dunn", "Ed", "Coraline"}}, other);
    start({{"Adams", "Jo", "Holes"}});
    user.then([&] { user.replace(MainFeq::LDQ_TITLE, "Wonder"); });
    user.then([&] {
        c.change(path, other);
        user.click(rt::buttonOf(MainFeq::BOOKSAVE));
    });
    user.answer(rt::Button::Ok);
    user.then([&] {
        ASSERT_EQ(user.messages().size(), 1u);
        EXPECT_EQ(user.messages()[0].caption, "Can't Save Book");
        EXPECT_EQ(user.messages()[0].text, "          File System Error\n" + path + ": " + c.why);
        // The edits stay on screen for the teacher to keep elsewhere.
        EXPECT_EQ(user.fieldText(MainFeq::LDQ_TITLE), "Wonder");
        EXPECT_TRUE(user.isEnabled(rt::buttonOf(MainFeq::BOOKSAVE)));
        LEDGERQUILL.close();  // what the next start would find
    });
    run();
    EXPECT_EQ(liveNames(other), std::vector<std::string>{"Dunn/Coraline"});
    if (c.otherAtItsName) {
        EXPECT_EQ(liveNames(path), std::vector<std::string>{"Dunn/Coraline"});
    } else if (std::filesystem::exists(path + ".moved")) {
        EXPECT_EQ(liveNames(path + ".moved"), std::vector<std::string>{"Adams/Holes"});
    }
}

INSTANTIATE_TEST_SUITE_P(Changes, ChangedWhileOpenTest, ::testing::ValuesIn(kChanged),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
