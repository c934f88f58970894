// What SQLite itself reports, met through real conditions rather than the fault environment: a
// commit that another connection's reader holds up, a record removed by another program between
// the read and the rewrite, and a connection's own defences against what a file holds.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cerrno>
#include <string>

#include "platform/driver/internal/guard.h"
#include "tests/driver/driver_test_support.h"

namespace {

using drivertest::EntryFile;

void makeDataFile(const std::string& path) {
    drivertest::makeDataFile(path, {{.last = "Adams", .title = "Holes"},
                                    {.last = "Baker", .title = "Wonder"},
                                    {.last = "Clark", .title = "Matilda"}});
}

// A connection of another program (no driver, no defences), closed when it goes.
struct Other {
    explicit Other(const std::string& path, int flags = SQLITE_OPEN_READWRITE) {
        EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db, flags, nullptr), SQLITE_OK);
    }
    ~Other() { sqlite3_close(db); }
    int exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }
    sqlite3* db = nullptr;
};

// The title stored at `position`, read through a read-only open of the driver's.
std::string storedTitle(const std::string& path, std::int32_t position) {
    EntryFile reader(path);
    reader.file.open(driver::kReadOnlyDenyNone);
    reader.file.get(position);
    const std::string title =
        rt::errorCode() == 0 ? reader.rec.TITLE.str() : drivertest::errorState();
    reader.file.close();
    return title;
}

TEST(SqliteConditions, ACommitHeldUpByAnotherReaderIs32AndStaysOpenUntilItCommits) {
    drivertest::TempDir dir;
    const std::string path = dir.file("class.svl");
    makeDataFile(path);
    EntryFile f(path);
    f.file.open();
    ASSERT_ERROR(0);
    f.file.begin();
    ASSERT_ERROR(0);
    f.file.get(2);
    f.rec.TITLE = "Wonder II";
    f.file.put();
    ASSERT_ERROR(0);
    {
        // Another program reads the file and keeps its read open: SQLite cannot commit over it.
        Other reader(path, SQLITE_OPEN_READONLY);
        ASSERT_EQ(reader.exec("BEGIN; SELECT count(*) FROM records;"), SQLITE_OK);
        f.file.commit();
        EXPECT_ERROR(32);
        EXPECT_TRUE(f.file.inTransaction()) << "the failed commit leaves the transaction open";
        reader.exec("COMMIT");
    }
    f.file.commit();
    EXPECT_ERROR(0);
    EXPECT_FALSE(f.file.inTransaction());
    f.file.close();
    EXPECT_EQ(storedTitle(path, 2), "Wonder II");
}

// Another program removes (or rewrites) the record the teacher has read; the rewrite is refused
// and the record stays as that program left it, never brought back from the buffer.
TEST(SqliteConditions, ARecordChangedBehindTheDriverBetweenReadAndRewriteIsNotOverwritten) {
    const struct {
        const char* name;
        const char* behind;
        std::string after;  // the stored title at position 2 then
    } cases[] = {
        {"removed", "DELETE FROM records WHERE pos = 2", "33 Record Not Available"},
        {"rewritten by a copy of another's",
         "UPDATE records SET data = (SELECT data FROM records "
         "WHERE pos = 3) WHERE pos = 2",
         "Matilda"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        drivertest::TempDir dir;
        const std::string path = dir.file("class.svl");
        makeDataFile(path);
        EntryFile f(path);
        f.file.open();
        ASSERT_ERROR(0);
        f.file.get(2);
        ASSERT_ERROR(0);
        {
            Other other(path);
            ASSERT_EQ(other.exec(c.behind), SQLITE_OK) << sqlite3_errmsg(other.db);
        }
        f.rec.TITLE = "Wonder II";
        f.file.put();
        EXPECT_ERROR(90);
        EXPECT_EQ(rt::fileErrorCode(), std::to_string(ESTALE)) << rt::fileError();
        EXPECT_EQ(f.rec.TITLE.str(), "Wonder II") << "the buffer is kept";
        f.file.close();
        EXPECT_EQ(storedTitle(path, 2), c.after);
        EXPECT_EQ(drivertest::query(path, "SELECT count(*) FROM records WHERE pos <> 2"),
                  std::vector<std::string>{"2"});
    }
}

// A file that got a trigger past the schema check (planted after the check, by another
// connection) still runs none of it on a defended connection: the write does what it says and
// nothing else happens.
TEST(SqliteConditions, ADefendedConnectionRunsNoTriggerThatGotPastTheCheck) {
    const struct {
        const char* name;
        const char* trigger;
        const char* write;
        const char* look;
        const char* want;
    } cases[] = {
        {"AfterUpdateDeletingTheOthers",
         "CREATE TRIGGER wipe AFTER UPDATE ON records BEGIN "
         "DELETE FROM records WHERE pos <> new.pos; END",
         "UPDATE records SET data = data WHERE pos = 1", "SELECT count(*) FROM records", "3"},
        {"BeforeUpdateIgnoringEdits",
         "CREATE TRIGGER keep_old BEFORE UPDATE ON records BEGIN SELECT RAISE(IGNORE); END",
         "UPDATE records SET data = zeroblob(8) WHERE pos = 2",
         "SELECT length(data) FROM records WHERE pos = 2", "8"},
        {"AfterDeleteLogging",
         "CREATE TABLE log(pos); CREATE TRIGGER spy AFTER DELETE ON records BEGIN "
         "INSERT INTO log VALUES(old.pos); END",
         "DELETE FROM records WHERE pos = 3", "SELECT count(*) FROM log", "0"},
        {"BeforeDeleteRefusing",
         "CREATE TRIGGER keep BEFORE DELETE ON records BEGIN SELECT RAISE(ABORT, 'kept'); END",
         "DELETE FROM records WHERE pos = 3", "SELECT count(*) FROM records", "2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        drivertest::TempDir dir;
        const std::string path = dir.file("class.svl");
        makeDataFile(path);
        Other defended(path);
        ASSERT_TRUE(driver::guard::defend(defended.db).ok());
        ASSERT_EQ(defended.exec("SELECT count(*) FROM records"), SQLITE_OK);
        {
            Other planter(path);
            ASSERT_EQ(planter.exec(c.trigger), SQLITE_OK) << sqlite3_errmsg(planter.db);
        }
        ASSERT_EQ(defended.exec(c.write), SQLITE_OK) << sqlite3_errmsg(defended.db);
        EXPECT_EQ(drivertest::query(path, c.look), std::vector<std::string>{c.want});
    }
}

}  // namespace
