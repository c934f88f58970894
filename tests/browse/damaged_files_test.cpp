// What the teacher is told about a class file that is not what it should be: a file another
// program changed, something that is not a file, a name the settings cannot keep, a file damaged
// part of the way. Each message names the file once and says why; nothing is changed.

#include <sqlite3.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <iterator>

#include "tests/browse/browse_fixture.h"

namespace {

// Reads in binary, so two results are equal just when the files match byte for byte. A file that
// cannot be opened gives an empty string.
std::string bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs `sql` on the closed file as another program would; the first column of the last row.
std::string sqlOn(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    std::string last;
    if (sqlite3_open(path.c_str(), &db) == SQLITE_OK) {
        // The callback runs once for each row and overwrites `last`, so the last row wins. A NULL
        // in it, or a statement without rows, gives an empty string.
        sqlite3_exec(
            db, sql.c_str(),
            [](void* out, int, char** values, char**) {
                *static_cast<std::string*>(out) = values[0] ? values[0] : "";
                return 0;
            },
            &last, nullptr);
    }
    // Closed after a failed open too, since sqlite3_open can hand back a handle even then.
    sqlite3_close(db);
    return last;
}

const std::vector<testing_support::Entry> kFive = {{"Adams", "Jo", "Holes"},
                                                   {"Baker", "Al", "Wonder"},
                                                   {"Clark", "Di", "Matilda"},
                                                   {"Dunn", "Ed", "Coraline"},
                                                   {"Evans", "Flo", "Frindle"}};

struct Refused {
    const char* name;
    // Runs on the file makeFile has just written, before the program opens it.
    std::function<void(const std::string& path)> spoil;
    const char* why;
};
// GoogleTest finds this by the argument's type and prints the name when a case fails, instead of
// the raw bytes of the struct.
void PrintTo(const Refused& c, std::ostream* os) {
    *os << c.name;
}

class RefusedFileTest : public testing_support::BrowseTest,
                        public ::testing::WithParamInterface<Refused> {
protected:
    // The bar in the name has to come out unchanged in the message, which the test compares whole.
    RefusedFileTest() { path = files_.file("class|4b.svl"); }
};

TEST_P(RefusedFileTest, IsExplainedAndLeftAsItWas) {
    makeFile(kFive);
    GetParam().spoil(path);
    // Opening a named pipe to read would wait for a writer and hang the test, so bytes are
    // compared for regular files only.
    const bool regular = std::filesystem::is_regular_file(path);
    const std::string before = regular ? bytesOf(path) : "";
    remember(path);
    // The answers are queued before run() and used up in order: OK for the message, then Cancel
    // for the file dialog that follows it.
    user.answer(rt::Button::Ok);
    user.cancelFile();
    user.then([&] { EXPECT_TRUE(rows().empty()); });
    run();
    ASSERT_EQ(user.messages().size(), 1u);
    EXPECT_EQ(user.messages()[0].text,
              path + " cannot be opened.\n" + GetParam().why + "\nChoose another file.");
    if (regular) {
        EXPECT_EQ(bytesOf(path), before);
    }
}

const Refused kRefused[] = {
    {"TriggerDeletingOnSave",
     [](const std::string& p) {
         // With this trigger, saving one entry would delete all the others.
         sqlOn(p,
               "CREATE TRIGGER wipe AFTER UPDATE ON records BEGIN "
               "DELETE FROM records WHERE pos <> new.pos; END");
     },
     "It is not a Scrivelander class file."},
    {"TriggerIgnoringNewEntries",
     [](const std::string& p) {
         // RAISE(IGNORE) skips the insert without an error, so a new entry would be lost while its
         // save seemed to succeed.
         sqlOn(p,
               "CREATE TRIGGER drop_new BEFORE INSERT ON records BEGIN SELECT RAISE(IGNORE); "
               "END");
     },
     "It is not a Scrivelander class file."},
    {"ViewInsteadOfTheMetaTable",
     [](const std::string& p) {
         // The recursion has no end, so a query reading all of this view would not return. The
         // refusal has to come without doing that.
         sqlOn(p,
               "ALTER TABLE meta RENAME TO m; CREATE VIEW meta(name, value) AS WITH "
               "RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) "
               "SELECT name, value FROM m, c");
     },
     "It is not a Scrivelander class file."},
    {"ZeroedPageOfTheRecords",
     [](const std::string& p) {
         // SQLite numbers pages from 1, so with pages of 16384 bytes a root page 3 would start at
         // byte 2 * 16384 = 32768. stol throws if the query finds no table.
         const long root = std::stol(sqlOn(p,
                                           "SELECT rootpage FROM sqlite_schema WHERE name = "
                                           "'records'"));
         // Opened for both reading and writing, because writing alone would empty the file instead
         // of overwriting one page.
         std::fstream f(p, std::ios::binary | std::ios::in | std::ios::out);
         f.seekp((root - 1) * 16384);
         f.write(std::string(16384, '\0').data(), 16384);
     },
     "The file is damaged."},
    {"TurnedWriteAheadLog", [](const std::string& p) { sqlOn(p, "PRAGMA journal_mode=WAL"); },
     "It is not a Scrivelander class file."},
    {"NamedPipe",
     [](const std::string& p) {
         // mkfifo fails when the name is already taken, so the class file goes first.
         std::filesystem::remove(p);
         ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0);
     },
     "Not a regular file: it is a named pipe."},
};

INSTANTIATE_TEST_SUITE_P(Files, RefusedFileTest, ::testing::ValuesIn(kRefused),
                         [](const auto& info) { return std::string(info.param.name); });

struct Damaged {
    const char* name;
    std::function<void(const std::string& path)> spoil;
    std::vector<std::string> rows;
    // All the text after the path, unlike Refused::why, which is one line of it.
    const char* message;
};
void PrintTo(const Damaged& c, std::ostream* os) {
    *os << c.name;
}

class DamagedFileTest : public testing_support::BrowseTest,
                        public ::testing::WithParamInterface<Damaged> {};

TEST_P(DamagedFileTest, ListsWhatCouldBeReadAndSaysFromWhichEntryOnNothingCould) {
    makeFile(kFive);
    // A superseded version that a load would purge: a damaged load purges nothing.
    sqlOn(path, "UPDATE records SET data = x'01' || substr(data, 2) WHERE pos = 2");
    GetParam().spoil(path);
    // Taken after both changes made here, so a difference at the end can come only from the
    // program.
    const std::string before = bytesOf(path);
    remember(path);
    user.answer(rt::Button::Ok);
    user.then([&] { EXPECT_EQ(rows(), GetParam().rows); });
    run();
    ASSERT_EQ(user.messages().size(), 1u);
    EXPECT_EQ(user.messages()[0].text, path + GetParam().message);
    EXPECT_EQ(bytesOf(path), before);
}

// Positions run one ahead of entry numbers: position 4 is entry 3, Clark. Adams, at position 2,
// was marked superseded by the test and is not listed, which leaves Baker alone before the damage.
const Damaged kDamaged[] = {
    {"RecordOfTheWrongSize",
     [](const std::string& p) { sqlOn(p, "UPDATE records SET data = x'00' WHERE pos = 4"); },
     {"Baker, Al (Wonder)"},
     " is damaged: from entry 3 on, its entries could not be read (Invalid Data File).\n"
     "Only the entries before it are listed. Nothing in the file has been changed or removed."},
};

INSTANTIATE_TEST_SUITE_P(Files, DamagedFileTest, ::testing::ValuesIn(kDamaged),
                         [](const auto& info) { return std::string(info.param.name); });

// A plain test on the parameterized fixture: it has no parameter, so GetParam() must not be called
// here.
TEST_F(RefusedFileTest, ANameWithALineBreakIsRefusedBeforeItIsUsedAndNeverRemembered) {
    const std::string broken = files_.file("class\n2b.svl");
    makeFile(kFive, broken);
    const std::string before = bytesOf(broken);
    // Nothing remembered: Open File is chosen over New File, and the dialog comes.
    user.answer(rt::Button::No);
    user.chooseFile(broken);
    user.answer(rt::Button::Ok);
    user.cancelFile();
    run();
    EXPECT_EQ(rt::getIni("CurrentFile", "LedgerquillFile", "", "Scrivelander.INI"), "");
    // The first message is the question answered with No; the second is the refusal.
    ASSERT_EQ(user.messages().size(), 2u);
    EXPECT_EQ(user.messages()[1].text,
              broken +
                  " cannot be opened.\nIts name holds a line break, which Scrivelander "
                  "cannot remember for the next start.\nRename the file, or choose "
                  "another file.");
    EXPECT_EQ(bytesOf(broken), before);
}

}  // namespace
