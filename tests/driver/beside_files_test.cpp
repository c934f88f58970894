// Files beside a class file that SQLite would read with it, and a class file that changes on the
// disk while it is open: neither ever brings another database's pages into a class, and nothing is
// written into a file other than the one that was opened.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <set>

#include "tests/driver/driver_test_support.h"

namespace {

using drivertest::EntryFile;

const std::vector<testing_support::Entry> kEntries = {{.last = "Adams", .title = "Holes"},
                                                      {.last = "Baker", .title = "Wonder"},
                                                      {.last = "Clark", .title = "Matilda"}};

std::set<std::string> namesIn(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        names.insert(e.path().filename().string());
    return names;
}

// The titles of the records of a closed data file, in position order, read by the driver.
std::vector<std::string> titlesIn(const std::string& path) {
    EntryFile f(path);
    f.file.open(driver::kReadOnlyDenyNone);
    EXPECT_ERROR(0);
    std::vector<std::string> titles;
    for (f.file.next(); rt::errorCode() == 0; f.file.next()) titles.push_back(f.rec.TITLE.str());
    f.file.close();
    return titles;
}

// The log of another database in write-ahead-log mode, as it lies beside that database while a
// connection has it open (with commits not yet checkpointed), copied to `walPath`.
void foreignLog(const std::string& walPath) {
    drivertest::TempDir other;
    const std::string db = other.file("other.db");
    sqlite3* c = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &c), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(c,
                           "PRAGMA page_size=16384; PRAGMA journal_mode=WAL; "
                           "PRAGMA wal_autocheckpoint=0; CREATE TABLE notes(text); "
                           "INSERT INTO notes VALUES('from elsewhere')",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    const std::string log = drivertest::readBytes(db + "-wal");
    ASSERT_GT(log.size(), 32u);
    drivertest::writeBytes(walPath, log);
    sqlite3_close(c);
}

struct Beside {
    const char* name;
    const char* suffix;
    std::function<void(const std::string& besidePath)> make;
    const char* text;  // the refusal, with "class.svl" for the file's name
};
void PrintTo(const Beside& c, std::ostream* os) {
    *os << c.name;
}

const Beside kBeside[] = {
    {"ForeignWriteAheadLog", "-wal", foreignLog,
     "Beside it lies \"class.svl-wal\", a log that Scrivelander did not write and that would "
     "change the class file: move that file to another folder and try again"},
    {"EmptyWriteAheadLog", "-wal", [](const std::string& p) { drivertest::writeBytes(p, ""); },
     "Beside it lies \"class.svl-wal\", a log that Scrivelander did not write and that would "
     "change the class file: move that file to another folder and try again"},
    {"SharedMemoryFile", "-shm",
     [](const std::string& p) { drivertest::writeBytes(p, std::string(32768, '\x01')); },
     "Beside it lies \"class.svl-shm\", a shared-memory file that Scrivelander did not write and "
     "that would change how the class file is read: move that file to another folder and try "
     "again"},
    {"NamedPipeAsJournal", "-journal",
     [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
     "Beside it lies \"class.svl-journal\", which has the name of the class file's journal but is "
     "a named pipe: move that file to another folder and try again"},
    {"SymbolicLinkAsJournal", "-journal",
     [](const std::string& p) {
         // To a journal of another file: SQLite would play it into this one.
         drivertest::writeBytes(p + ".elsewhere", std::string(512, '\x07'));
         ASSERT_EQ(::symlink((p + ".elsewhere").c_str(), p.c_str()), 0);
     },
     "Beside it lies \"class.svl-journal\", which has the name of the class file's journal but is "
     "a symbolic link: move that file to another folder and try again"},
    {"FolderAsJournal", "-journal",
     [](const std::string& p) { ASSERT_EQ(::mkdir(p.c_str(), 0700), 0); },
     "Beside it lies \"class.svl-journal\", which has the name of the class file's journal but is "
     "a folder: move that file to another folder and try again"},
};

// Each way a class file is read or replaced by SQLite: `classPath` names the file with the
// stray file beside it, `elsewhere` another class file in the folder.
struct Operation {
    const char* name;
    std::function<void(const std::string& classPath, const std::string& elsewhere)> run;
};
void PrintTo(const Operation& o, std::ostream* os) {
    *os << o.name;
}
const Operation kOperations[] = {
    {"OpenForWriting",
     [](const std::string& p, const std::string&) {
         EntryFile f(p);
         f.file.open();
         EXPECT_FALSE(f.file.isOpen());
     }},
    {"OpenForReading",
     [](const std::string& p, const std::string&) {
         EntryFile f(p);
         f.file.open(driver::kReadOnlyDenyNone);
         EXPECT_FALSE(f.file.isOpen());
     }},
    {"Rebuild",
     [](const std::string& p, const std::string&) {
         EntryFile f(p);
         f.file.build();
         EXPECT_FALSE(f.file.isOpen());
     }},
    {"NewFileOnItsName",
     [](const std::string& p, const std::string&) { EntryFile(p).file.create(); }},
    {"SaveAsOntoIt",
     [](const std::string& p, const std::string& elsewhere) { EntryFile(elsewhere).file.copy(p); }},
    {"SaveAsFromIt",
     [](const std::string& p, const std::string& elsewhere) {
         EntryFile(p).file.copy(elsewhere + ".copy");
     }},
};

class BesideTheClassFile : public ::testing::TestWithParam<std::tuple<Beside, Operation>> {};

TEST_P(BesideTheClassFile, IsNamedInTheRefusalAndNeitherFileIsTouched) {
    const auto& [beside, operation] = GetParam();
    drivertest::TempDir dir;
    const std::string path = dir.file("class.svl");
    const std::string elsewhere = dir.file("elsewhere.svl");
    drivertest::makeDataFile(path, kEntries);
    drivertest::makeDataFile(elsewhere, {{.last = "Dunn", .title = "Heidi"}});
    const std::string stray = path + beside.suffix;
    beside.make(stray);
    const bool regular = std::filesystem::is_regular_file(stray);
    const std::string strayBefore = regular ? drivertest::readBytes(stray) : "";
    const std::string before = drivertest::readBytes(path);
    const std::string elsewhereBefore = drivertest::readBytes(elsewhere);
    const auto filesBefore = namesIn(dir.path());

    operation.run(path, elsewhere);
    EXPECT_ERROR(rt::FileSystemError);
    EXPECT_EQ(rt::fileErrorCode(), std::to_string(EEXIST));
    EXPECT_EQ(rt::fileError(), beside.text);

    EXPECT_EQ(drivertest::readBytes(path), before);
    EXPECT_EQ(drivertest::readBytes(elsewhere), elsewhereBefore);
    if (regular) {
        EXPECT_EQ(drivertest::readBytes(stray), strayBefore);
    }
    EXPECT_EQ(namesIn(dir.path()), filesBefore);
    // With the stray file moved away, the class opens with every entry.
    std::filesystem::remove_all(stray);
    EXPECT_EQ(titlesIn(path), (std::vector<std::string>{"Holes", "Wonder", "Matilda"}));
}

INSTANTIATE_TEST_SUITE_P(Files, BesideTheClassFile,
                         ::testing::Combine(::testing::ValuesIn(kBeside),
                                            ::testing::ValuesIn(kOperations)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::get<1>(info.param).name;
                         });

// A journal that is a regular file is SQLite's business: a hot one is played back, so the class
// keeps its last commit.
TEST(BesideTheClassFile, AnEmptyRegularJournalIsNoReasonToRefuse) {
    drivertest::TempDir dir;
    const std::string path = dir.file("class.svl");
    drivertest::makeDataFile(path, kEntries);
    drivertest::writeBytes(path + "-journal", "");
    EntryFile f(path);
    f.file.open();
    EXPECT_ERROR(0);
    EXPECT_EQ(f.file.records(), 3);
}

// ---- a hot journal beside the class file
// ---------------------------------------------------------

// The journal of `db` while a transaction that wrote pages out before its commit is open, as a
// writer killed at that moment leaves it. With `schemaChange` the transaction also changes the
// first page, so the journal holds its image.
std::string hotJournalOf(const std::string& db, bool schemaChange) {
    sqlite3* c = nullptr;
    EXPECT_EQ(sqlite3_open(db.c_str(), &c), SQLITE_OK);
    // A cache of one page makes SQLite write pages into the file, and so sync its journal, before
    // the commit.
    const std::string change = std::string("PRAGMA cache_size=1; BEGIN; ") +
                               (schemaChange ? "CREATE TABLE later(x); " : "") +
                               "UPDATE records SET data = zeroblob(length(data));";
    const std::string other = std::string("PRAGMA cache_size=1; BEGIN; ") +
                              (schemaChange ? "CREATE TABLE later(x); " : "") +
                              "UPDATE notes SET text = upper(text);";
    const bool ours =
        sqlite3_exec(c, "SELECT 1 FROM records LIMIT 1", nullptr, nullptr, nullptr) == SQLITE_OK;
    EXPECT_EQ(sqlite3_exec(c, (ours ? change : other).c_str(), nullptr, nullptr, nullptr),
              SQLITE_OK);
    const std::string journal = drivertest::readBytes(db + "-journal");
    EXPECT_GT(journal.size(), 512u);
    sqlite3_exec(c, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(c);
    return journal;
}

// Another database, of the page size given, with enough rows to fill a few pages.
std::string otherDatabase(const drivertest::TempDir& dir, int pageSize) {
    const std::string db = dir.file("other-" + std::to_string(pageSize) + ".db");
    sqlite3* c = nullptr;
    EXPECT_EQ(sqlite3_open(db.c_str(), &c), SQLITE_OK);
    const std::string sql = "PRAGMA page_size=" + std::to_string(pageSize) +
                            "; CREATE TABLE notes(text); WITH RECURSIVE n(i) AS (SELECT 1 UNION "
                            "ALL SELECT i + 1 FROM n WHERE i < 400) INSERT INTO notes SELECT "
                            "printf('note %d from elsewhere, long enough to fill pages', i) FROM n";
    EXPECT_EQ(sqlite3_exec(c, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(c);
    return db;
}

// A journal that another database left, planted beside a class file, would be played back into
// the class at its first read: it is refused by every operation that reads the class through
// SQLite, and neither file changes.
TEST(HotJournal, OfAnotherDatabaseIsRefusedAndTheClassIsLeftAsItWas) {
    struct Kind {
        const char* name;
        int pageSize;
    };
    for (const Kind& kind : {Kind{"another page size", 4096}, Kind{"the same page size", 16384}}) {
        for (const Operation& operation : kOperations) {
            const std::string op = operation.name;
            if (op == "NewFileOnItsName" || op == "SaveAsOntoIt") continue;  // replaced, not read
            SCOPED_TRACE(std::string(kind.name) + " / " + op);
            drivertest::TempDir dir;
            const std::string path = dir.file("class.svl");
            const std::string elsewhere = dir.file("elsewhere.svl");
            drivertest::makeDataFile(path, kEntries);
            drivertest::makeDataFile(elsewhere, {{.last = "Dunn", .title = "Heidi"}});
            const std::string journal = hotJournalOf(otherDatabase(dir, kind.pageSize), true);
            drivertest::writeBytes(path + "-journal", journal);
            const std::string before = drivertest::readBytes(path);

            operation.run(path, elsewhere);
            EXPECT_ERROR(rt::FileSystemError);
            EXPECT_EQ(rt::fileErrorCode(), std::to_string(EEXIST));
            EXPECT_EQ(rt::fileError(),
                      "Beside it lies \"class.svl-journal\", the journal of another database, "
                      "which would change the class file: move that file to another folder and "
                      "try again");
            EXPECT_EQ(drivertest::readBytes(path), before);
            EXPECT_EQ(drivertest::readBytes(path + "-journal"), journal);
            std::filesystem::remove(path + "-journal");
            EXPECT_EQ(titlesIn(path), (std::vector<std::string>{"Holes", "Wonder", "Matilda"}));
        }
    }
}

// The class file's own journal, as a writer killed in the middle of a save leaves it, is played
// back when the class is opened: the class opens and keeps its last commit.
TEST(HotJournal, OfTheClassItselfIsPlayedBack) {
    for (const bool schemaChange : {false, true}) {
        SCOPED_TRACE(schemaChange ? "with its first page" : "without its first page");
        drivertest::TempDir dir;
        const std::string path = dir.file("class.svl");
        drivertest::makeDataFile(path, kEntries);
        drivertest::writeBytes(path + "-journal", hotJournalOf(path, schemaChange));
        {
            EntryFile f(path);
            f.file.open();
            EXPECT_ERROR(0);
            EXPECT_EQ(f.file.records(), 3);
            f.file.close();
        }
        EXPECT_EQ(titlesIn(path), (std::vector<std::string>{"Holes", "Wonder", "Matilda"}));
    }
}

// ---- the class file changed on the disk while it is open --------------------------------------

struct Change {
    const char* name;
    std::function<void(const std::string& path, const std::string& other)> make;
    int systemError;
    const char* text;
    bool otherKeptAtPath;  // the other class file now lies at the class file's name
};
void PrintTo(const Change& c, std::ostream* os) {
    *os << c.name;
}

constexpr const char* kGone =
    "The class file is no longer where it was opened: another program moved, renamed or deleted "
    "it, and nothing was saved. Open it again from where it is now";
constexpr const char* kReplaced =
    "The class file on the disk is no longer the one that was opened: another program replaced "
    "it or wrote into it, and nothing was saved. Open the file again to see what it holds now";

const Change kChanges[] = {
    {"Deleted", [](const std::string& p, const std::string&) { std::filesystem::remove(p); },
     ENOENT, kGone, false},
    {"MovedToAnotherName",
     [](const std::string& p, const std::string&) { std::filesystem::rename(p, p + ".moved"); },
     ENOENT, kGone, false},
    {"ReplacedByRenamingAnotherClassOverIt",
     [](const std::string& p, const std::string& other) {
         std::filesystem::copy_file(other, other + ".copy");
         std::filesystem::rename(other + ".copy", p);
     },
     ESTALE, kReplaced, true},
    {"AnotherClassCopiedOverItInPlace",
     [](const std::string& p, const std::string& other) {
         // As `cp other class.svl` does: the same file, truncated and written again.
         const std::string bytes = drivertest::readBytes(other);
         FILE* out = std::fopen(p.c_str(), "r+b");
         ASSERT_NE(out, nullptr);
         ASSERT_EQ(::ftruncate(::fileno(out), 0), 0);
         ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), out), bytes.size());
         std::fclose(out);
     },
     ESTALE, kReplaced, true},
};

// A save of the program: a transaction that rewrites one record and appends another, or a
// single write on its own.
struct Save {
    const char* name;
    std::function<void(EntryFile&)> run;
};
const Save kSaves[] = {
    {"Transaction",
     [](EntryFile& f) {
         f.file.begin();
         if (rt::errorCode() != 0) return;
         f.file.get(1);
         f.rec.TITLE = "Edited";
         f.file.put();
         f.file.commit();
     }},
    {"SingleRewrite",
     [](EntryFile& f) {
         f.file.get(1);
         ASSERT_ERROR(0);
         f.rec.TITLE = "Edited";
         f.file.put();
     }},
    {"SingleAdd",
     [](EntryFile& f) {
         drivertest::fill(f.rec, {.last = "Evans", .title = "Edited"});
         f.file.add();
     }},
    {"SingleDelete",
     [](EntryFile& f) {
         f.file.get(1);
         ASSERT_ERROR(0);
         f.file.remove();
     }},
};

void PrintTo(const Save& c, std::ostream* os) {
    *os << c.name;
}

class ChangedWhileOpen : public ::testing::TestWithParam<std::tuple<Change, Save>> {};

TEST_P(ChangedWhileOpen, TheSaveIsRefusedInPlainWordsAndGoesIntoNoOtherFile) {
    const auto& [change, save] = GetParam();
    drivertest::TempDir dir;
    const std::string path = dir.file("class.svl");
    const std::string other = dir.file("other.svl");
    drivertest::makeDataFile(path, kEntries);
    drivertest::makeDataFile(other, {{.last = "Dunn", .title = "Heidi"}});
    EntryFile f(path);
    f.file.open();
    ASSERT_ERROR(0);
    f.file.get(2);  // a save of the open file's own works before
    f.rec.TITLE = "Wonder II";
    f.file.put();
    ASSERT_ERROR(0);

    change.make(path, other);
    save.run(f);
    EXPECT_ERROR(rt::FileSystemError);
    EXPECT_EQ(rt::fileErrorCode(), std::to_string(change.systemError));
    EXPECT_EQ(rt::fileError(), change.text);
    EXPECT_FALSE(f.file.inTransaction());
    f.file.close();

    EXPECT_EQ(titlesIn(other), std::vector<std::string>{"Heidi"});
    if (change.otherKeptAtPath) {
        EXPECT_EQ(titlesIn(path), std::vector<std::string>{"Heidi"});
    }
}

INSTANTIATE_TEST_SUITE_P(Changes, ChangedWhileOpen,
                         ::testing::Combine(::testing::ValuesIn(kChanges),
                                            ::testing::ValuesIn(kSaves)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::get<1>(info.param).name;
                         });

// What the check must not take for a change: the driver's own saves, one after another, and a
// reader in another File of the same file.
TEST(ChangedWhileOpen, TheFilesOwnSavesAndItsReadersAreNoChange) {
    drivertest::TempDir dir;
    const std::string path = dir.file("class.svl");
    drivertest::makeDataFile(path, kEntries);
    EntryFile f(path);
    f.file.open();
    ASSERT_ERROR(0);
    EntryFile reader(path);
    reader.file.open(driver::kReadOnlyDenyNone);
    ASSERT_ERROR(0);
    for (int i = 0; i < 20; ++i) {
        f.file.begin();
        ASSERT_ERROR(0);
        f.add({.last = "Pupil" + std::to_string(i), .title = "Book"});
        f.file.commit();
        ASSERT_ERROR(0);
        reader.file.get(1);
        ASSERT_ERROR(0);
        f.file.get(1);
        f.rec.TITLE = "Holes " + std::to_string(i);
        f.file.put();
        ASSERT_ERROR(0);
        f.file.begin();
        f.file.get(1);
        f.file.remove();
        f.file.rollback();
        ASSERT_ERROR(0);
    }
    EXPECT_EQ(f.file.records(), 23);
}

// Writers that let each other in see each other's commits: those are no change of the file.
TEST(ChangedWhileOpen, WritersThatShareTheFileTakeTurns) {
    drivertest::TempDir dir;
    const std::string path = dir.file("class.svl");
    drivertest::makeDataFile(path, kEntries);
    constexpr int kReadWriteDenyNone = 0x42;
    EntryFile one(path);
    EntryFile two(path);
    one.file.open(kReadWriteDenyNone);
    ASSERT_ERROR(0);
    two.file.open(kReadWriteDenyNone);
    ASSERT_ERROR(0);
    for (int i = 0; i < 5; ++i)
        for (EntryFile* f : {&one, &two}) {
            f->file.begin();
            ASSERT_ERROR(0);
            f->add({.last = "Pupil" + std::to_string(i), .title = "Book"});
            f->file.commit();
            ASSERT_ERROR(0);
        }
    EXPECT_EQ(two.file.records(), 13);
}

}  // namespace
