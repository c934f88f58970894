// Class files that come from elsewhere: whatever a file holds, nothing in it acts, the program
// never waits on it, and a file that is refused is left exactly as it was.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <set>
#include <tuple>

#include "platform/testing/fault_env.h"
#include "tests/driver/driver_test_support.h"

namespace {

using drivertest::EntryFile;

// The version of the data files the cases make: each case runs on both.
int madeVersion = 1;

void makeDataFile(const std::string& path) {
    drivertest::makeDataFile(path,
                             {{.last = "Adams", .title = "Holes"},
                              {.last = "Baker", .title = "Wonder"},
                              {.last = "Clark", .title = "Matilda"}},
                             madeVersion);
}

using VersionedCase = std::tuple<drivertest::FileCase, int>;
std::string caseName(const ::testing::TestParamInfo<VersionedCase>& info) {
    return std::string(std::get<0>(info.param).name) + "V" +
           std::to_string(std::get<1>(info.param));
}

// A data file of the driver's, then `sql` run on it by another program.
std::function<void(const std::string&)> planted(std::string sql) {
    return [sql](const std::string& p) {
        makeDataFile(p);
        drivertest::query(p, sql);
    };
}

std::set<std::string> namesIn(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        names.insert(e.path().filename().string());
    return names;
}

class HostileFile : public ::testing::TestWithParam<VersionedCase> {};

TEST_P(HostileFile, IsRefusedAndLeftByteForByteAsItWas) {
    const drivertest::FileCase& c = std::get<0>(GetParam());
    madeVersion = std::get<1>(GetParam());
    drivertest::TempDir dir;
    const std::string path = dir.file("class.svl");
    c.make(path);
    // Reading a named pipe would wait for a writer; its bytes are not there to compare.
    const bool regular = std::filesystem::is_regular_file(path);
    const std::string before = regular ? drivertest::readBytes(path) : "";
    const auto filesBefore = namesIn(dir.path());
    EntryFile f(path);
    for (int mode : {driver::kReadWriteDenyWrite, driver::kReadOnlyDenyNone}) {
        f.file.open(mode);
        EXPECT_ERROR(c.code);
        if (c.code == rt::FileSystemError) {
            EXPECT_EQ(rt::fileError(), c.systemText);
        }
        EXPECT_FALSE(f.file.isOpen());
        f.file.build();  // the rebuild refuses it the same way
        EXPECT_ERROR(c.code);
        EXPECT_FALSE(f.file.isOpen());
    }
    if (regular) {
        EXPECT_EQ(drivertest::readBytes(path), before);
    }
    EXPECT_EQ(namesIn(dir.path()), filesBefore);
}

const drivertest::FileCase kHostileCases[] = {
    {"TriggerAfterUpdateDeletingTheOthers",
     planted("CREATE TRIGGER wipe AFTER UPDATE ON records BEGIN "
             "DELETE FROM records WHERE pos <> new.pos; END"),
     47, ""},
    {"TriggerBeforeInsertIgnoringNewEntries",
     planted("CREATE TRIGGER drop_new BEFORE INSERT ON records BEGIN SELECT RAISE(IGNORE); END"),
     47, ""},
    {"TriggerBeforeUpdateIgnoringEdits",
     planted("CREATE TRIGGER keep_old BEFORE UPDATE ON records BEGIN SELECT RAISE(IGNORE); END"),
     47, ""},
    {"TriggerAfterDelete",
     planted("CREATE TABLE log(pos); CREATE TRIGGER spy AFTER DELETE ON records BEGIN "
             "INSERT INTO log VALUES(old.pos); END"),
     47, ""},
    {"ViewNamedLikeTheMetaTableThatNeverEnds",
     planted("ALTER TABLE meta RENAME TO meta_old; CREATE VIEW meta(name, value) AS WITH "
             "RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) "
             "SELECT name, value FROM meta_old, c"),
     47, ""},
    {"ExtraView", planted("CREATE VIEW everything AS SELECT * FROM records"), 47, ""},
    {"ExtraTable", planted("CREATE TABLE notes(text)"), 47, ""},
    {"ExtraIndexOnMeta", planted("CREATE INDEX meta_values ON meta(value)"), 47, ""},
    {"RecordsTableWithACheck",
     planted("PRAGMA writable_schema=ON; UPDATE sqlite_schema SET sql = replace(sql, "
             "'data BLOB NOT NULL', 'data BLOB NOT NULL CHECK(length(data) < 10)') "
             "WHERE name = 'records'"),
     47, ""},
    {"ForeignWriteAheadLogFile",
     [](const std::string& p) {
         drivertest::query(p,
                           "PRAGMA journal_mode=WAL; CREATE TABLE notes(text); "
                           "INSERT INTO notes VALUES('kept')");
     },
     47, ""},
    {"OwnFileTurnedWriteAheadLog", planted("PRAGMA journal_mode=WAL"), 47, ""},
    {"PositionPast32Bits", planted("UPDATE records SET pos = 3000000000 WHERE pos = 3"), 36, ""},
    // Names the driver never writes, though they read as a key's number.
    {"KeyIndexNamedWithALeadingZero",
     planted("CREATE INDEX records_k01 ON records(k1, pos) WHERE CASE WHEN pos > 3 THEN "
             "abs(-9223372036854775808) ELSE 1 END"),
     47, ""},
    {"KeyColumnNamedWithALeadingZero", planted("ALTER TABLE records ADD COLUMN k01 BLOB"), 47, ""},
    {"UniqueIndexNamedLikeAKeyIndex",
     planted("CREATE UNIQUE INDEX records_k9 ON records(k2) WHERE k2 >= 'ADAMS'"), 47, ""},
    {"ExtraIndexOnRecords", planted("CREATE INDEX by_data ON records(length(data))"), 47, ""},
    // A schema of many objects, which SQLite would read in full before any statement runs. Its
    // last one cannot be parsed: read in full, the schema would give 36; refused before, 47.
    {"TwentyThousandViewsTheLastMalformed",
     planted("PRAGMA writable_schema=ON; WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 "
             "FROM c WHERE x < 20000) INSERT INTO sqlite_schema(type, name, tbl_name, rootpage, "
             "sql) SELECT 'view', 'v' || x, 'v' || x, 0, 'CREATE VIEW v' || x || ' AS SELECT "
             "1' FROM c; INSERT INTO sqlite_schema VALUES('view', 'bad', 'bad', 0, 'CREATE "
             "VIEW bad AS SELECT FROM')"),
     47, ""},
    {"NamedPipe", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, 90,
     "Not a regular file: it is a named pipe"},
};

INSTANTIATE_TEST_SUITE_P(Files, HostileFile,
                         ::testing::Combine(::testing::ValuesIn(kHostileCases),
                                            ::testing::ValuesIn(drivertest::kVersions)),
                         caseName);

// Key indexes that are not the ones the driver writes: SQLite would maintain them on every save.
// The keys do not match (46) until build() makes the driver's own, after which saves go through
// and the file holds exactly the driver's indexes.
class WrongKeyIndex : public ::testing::TestWithParam<VersionedCase> {};

TEST_P(WrongKeyIndex, KeysMustBeRebuiltAndTheRebuiltFileSaves) {
    const drivertest::FileCase& c = std::get<0>(GetParam());
    madeVersion = std::get<1>(GetParam());
    drivertest::TempDir dir;
    const std::string path = dir.file("class.svl");
    c.make(path);
    const std::string before = drivertest::readBytes(path);
    EntryFile f(path);
    f.file.open();
    EXPECT_ERROR(c.code);
    EXPECT_FALSE(f.file.isOpen());
    EXPECT_EQ(drivertest::readBytes(path), before);

    f.file.build();
    ASSERT_ERROR(0);
    f.file.get(3);
    ASSERT_ERROR(0);
    f.rec.TITLE = "Matilda II";
    f.file.put();  // a new version of an existing entry
    EXPECT_ERROR(0);
    f.add({.last = "Dunn", .title = "Holes"});  // and a new entry
    EXPECT_ERROR(0);
    f.file.close();

    std::vector<std::string> expected;
    const std::size_t keys = ledgerquillDeclaration().keys.size();
    for (std::size_t i = 1; i <= keys; ++i) expected.push_back("records_k" + std::to_string(i));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(drivertest::query(path,
                                "SELECT name FROM sqlite_schema WHERE type = 'index' "
                                "ORDER BY name"),
              expected);
    EntryFile again(path);
    again.file.open();
    ASSERT_ERROR(0);
    EXPECT_EQ(again.file.version(), madeVersion);
    EXPECT_EQ(again.file.records(), 4);
    again.file.get(3);
    EXPECT_EQ(again.rec.TITLE.str(), "Matilda II");
}

const drivertest::FileCase kWrongKeyIndexCases[] = {
    // A condition that fails for every new row: each save would be refused as damage.
    {"PartialIndexFailingForNewRows",
     planted("CREATE INDEX records_k9 ON records(k1, pos) WHERE CASE WHEN pos > 3 THEN "
             "abs(-9223372036854775808) ELSE 1 END"),
     46},
    // One key's index replaced by one that refuses new versions of some students' entries.
    {"KeyIndexReplacedByAFailingOne",
     planted("DROP INDEX records_k2; CREATE INDEX records_k2 ON records(k2, pos) WHERE CASE WHEN "
             "k2 >= 'ADAMS' AND pos > 0 THEN abs(-9223372036854775808) ELSE 1 END"),
     46},
    // An index on an expression: a megabyte more in the file for every record.
    {"IndexOnAnExpression", planted("CREATE INDEX records_k12 ON records(k1, zeroblob(1000000))"),
     46},
    {"KeyIndexWithAnExtraColumn",
     planted("DROP INDEX records_k1; CREATE INDEX records_k1 ON records(k1, pos, data)"), 46},
};

INSTANTIATE_TEST_SUITE_P(Files, WrongKeyIndex,
                         ::testing::Combine(::testing::ValuesIn(kWrongKeyIndexCases),
                                            ::testing::ValuesIn(drivertest::kVersions)),
                         caseName);

TEST(HostileFile, ANamedPipeIsNeitherCopiedNorReplaced) {
    drivertest::TempDir dir;
    const std::string pipe = dir.file("pipe.svl");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    EntryFile fromPipe(pipe);
    fromPipe.file.copy(dir.file("copy.svl"));
    EXPECT_ERROR(90);
    EXPECT_EQ(rt::fileError(), "Not a regular file: it is a named pipe");
    EXPECT_FALSE(std::filesystem::exists(dir.file("copy.svl")));
    fromPipe.file.create();  // New File on the pipe's name
    EXPECT_ERROR(90);
    EXPECT_EQ(rt::fileError(), "Not a regular file: it is a named pipe");
    struct stat st {};
    ASSERT_EQ(::stat(pipe.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// What the refused files would have done had they been opened: with the defences on, the
// connection itself runs no trigger even if one got past the check.
TEST(HostileFile, ADataFileOpensAndWorksWithTheDefencesOn) {
    drivertest::TempDir dir;
    const std::string path = dir.file("class.svl");
    makeDataFile(path);
    EntryFile f(path);
    f.file.open();
    ASSERT_ERROR(0);
    EXPECT_EQ(f.file.records(), 3);
    f.file.get(2);
    ASSERT_ERROR(0);
    f.rec.TITLE = "Wonder II";
    f.file.put();
    EXPECT_ERROR(0);
    f.add({.last = "Dunn"});
    f.file.close();
    EXPECT_EQ(drivertest::query(path, "SELECT count(*) FROM records"),
              std::vector<std::string>{"4"});
    EXPECT_EQ(drivertest::query(path, "PRAGMA journal_mode"), std::vector<std::string>{"delete"});
}

TEST(HostileFile, AStepThatWorksPastItsBoundIsStoppedAndChangesNothing) {
    drivertest::TempDir dir;
    const std::string path = dir.file("class.svl");
    {
        EntryFile f(path);
        f.createOpen();
        f.file.begin();
        for (int i = 0; i < 2000; ++i) f.add({.last = "Entry" + std::to_string(i)});
        f.file.commit();
        f.file.close();
    }
    drivertest::query(path, "DROP INDEX records_k4");
    // Reading a named pipe would wait for a writer; its bytes are not there to compare.
    const bool regular = std::filesystem::is_regular_file(path);
    const std::string before = regular ? drivertest::readBytes(path) : "";
    EntryFile f(path);
    testing_support::faultEnv().setStepBudget(
        1000);  // far less than building an index of 2000 records takes
    f.file.build();
    testing_support::faultEnv().setStepBudget(0);
    EXPECT_ERROR(90);
    EXPECT_EQ(rt::fileErrorCode(), std::to_string(ECANCELED));
    EXPECT_FALSE(f.file.isOpen());
    EXPECT_EQ(drivertest::query(path, "PRAGMA integrity_check"), std::vector<std::string>{"ok"});
    EXPECT_EQ(drivertest::query(path,
                                "SELECT count(*) FROM sqlite_schema WHERE name = "
                                "'records_k4'"),
              std::vector<std::string>{"0"});
    EXPECT_EQ(drivertest::readBytes(path).size(), before.size());
    f.file.build();  // with the normal bound the same rebuild goes through
    EXPECT_ERROR(0);
    EXPECT_EQ(f.file.records(), 2000);
}

// Positions are 32-bit in the program: past the last one an add is refused before it writes.
TEST(HostileFile, AnAddPastTheLastAddressablePositionIsRefusedBeforeItWrites) {
    drivertest::TempDir dir;
    const std::string path = dir.file("class.svl");
    makeDataFile(path);
    drivertest::query(path, "UPDATE sqlite_sequence SET seq = 2147483646 WHERE name = 'records'");
    EntryFile f(path);
    f.file.open();
    ASSERT_ERROR(0);
    f.add({.last = "Last"});  // gets the last position
    EXPECT_EQ(f.file.position(), 2147483647);
    f.file.get(2);
    ASSERT_ERROR(0);
    f.rec.LASTNAME = "Past";
    f.file.add();
    EXPECT_ERROR(90);
    EXPECT_EQ(rt::fileErrorCode(), std::to_string(EOVERFLOW));
    EXPECT_EQ(f.rec.LASTNAME.str(), "Past");  // the buffer and the current record as they were
    EXPECT_EQ(f.file.position(), 2);
    EXPECT_EQ(f.file.records(), 4);
    f.file.close();
    EXPECT_EQ(drivertest::query(path, "SELECT max(pos) FROM records"),
              std::vector<std::string>{"2147483647"});
}

TEST(HostileFile, ANewFileIsForItsOwnerAndAReplacedOneKeepsItsPermissions) {
    drivertest::TempDir dir;
    const mode_t oldMask = ::umask(022);
    const auto modeOf = [](const std::string& p) {
        struct stat st {};
        EXPECT_EQ(::stat(p.c_str(), &st), 0);
        return st.st_mode & 07777;
    };
    EntryFile fresh(dir.file("fresh.svl"));
    fresh.file.create();
    EXPECT_ERROR(0);
    EXPECT_EQ(modeOf(fresh.path), 0600u);
    ::umask(077);
    EntryFile strict(dir.file("strict.svl"));
    strict.file.create();
    EXPECT_EQ(modeOf(strict.path), 0600u);
    ::umask(0277);  // a stricter mask still holds
    EntryFile stricter(dir.file("stricter.svl"));
    stricter.file.create();
    EXPECT_EQ(modeOf(stricter.path), 0400u);
    ::umask(022);
    // Save File As over a file the teacher shared with the group on purpose.
    const std::string shared = dir.file("shared.svl");
    makeDataFile(shared);
    ASSERT_EQ(::chmod(shared.c_str(), 0640), 0);
    fresh.file.copy(shared);
    EXPECT_ERROR(0);
    EXPECT_EQ(modeOf(shared), 0640u);
    fresh.file.copy(dir.file("copy.svl"));
    EXPECT_EQ(modeOf(dir.file("copy.svl")), 0600u);
    ::umask(oldMask);
}

}  // namespace
