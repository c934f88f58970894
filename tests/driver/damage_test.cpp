// Files the driver must refuse, or repair through build(), with a precise error and no crash.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <tuple>

#include "tests/driver/driver_test_support.h"

namespace {

using drivertest::EntryFile;

// The version of the data files the cases make: each case runs on both.
int madeVersion = 1;

// Makes a data file with two entries at `path`.
void makeDataFile(const std::string& path) {
    drivertest::makeDataFile(
        path, {{.last = "Adams", .title = "Holes"}, {.last = "Baker", .title = "Wonder"}},
        madeVersion);
}

using VersionedCase = std::tuple<drivertest::FileCase, int>;

class DriverOpenRefuses : public ::testing::TestWithParam<VersionedCase> {};

TEST_P(DriverOpenRefuses, WithAPreciseCode) {
    const drivertest::FileCase& c = std::get<0>(GetParam());
    madeVersion = std::get<1>(GetParam());
    drivertest::TempDir dir;
    const std::string path = dir.file("class.svl");
    c.make(path);
    EntryFile f(path);
    for (int attempt = 0; attempt < 2; ++attempt) {  // and again: a refused file stays closed
        f.file.open();
        EXPECT_ERROR(c.code);
        EXPECT_FALSE(f.file.isOpen());
    }
}

const drivertest::FileCase kOpenCases[] = {
    {"MissingFile", [](const std::string&) {}, 2},
    {"TextFile", [](const std::string& p) { drivertest::writeBytes(p, "Adams, Jo (Holes)\n"); },
     47},
    {"EmptyFile", [](const std::string& p) { drivertest::writeBytes(p, ""); }, 47},
    {"OtherDatabase",
     [](const std::string& p) { drivertest::query(p, "CREATE TABLE notes(text)"); }, 47},
    {"OtherRecordSize",
     [](const std::string& p) {
         driver::FileDeclaration d = ledgerquillDeclaration();
         d.recordSize = 3000;
         d.storedRecordSize = 3000;
         d.fields.clear();
         d.keys.clear();
         char buffer[3000];
         driver::File other(d, buffer, [p] { return p; });
         other.create(madeVersion);
     },
     47},
    {"Folder", [](const std::string& p) { ::mkdir(p.c_str(), 0755); }, 90},
    {"AllIndexesDropped",
     [](const std::string& p) {
         makeDataFile(p);
         std::string sql;
         for (int i = 1; i <= 8; ++i) sql += "DROP INDEX records_k" + std::to_string(i) + ";";
         drivertest::query(p, sql);
     },
     46},
    {"OneIndexDropped",
     [](const std::string& p) {
         makeDataFile(p);
         drivertest::query(p, "DROP INDEX records_k5");
     },
     46},
    {"IndexOfAnotherShape",
     [](const std::string& p) {
         makeDataFile(p);
         drivertest::query(p, "DROP INDEX records_k3; CREATE INDEX records_k3 ON records(k3)");
     },
     46},
    {"KeyColumnDropped",
     [](const std::string& p) {
         makeDataFile(p);
         drivertest::query(p, "DROP INDEX records_k8; ALTER TABLE records DROP COLUMN k8");
     },
     46},
    {"KeysOfAnotherDeclaration",
     [](const std::string& p) {
         driver::FileDeclaration d = ledgerquillDeclaration();
         d.keys[4].caseInsensitive = false;
         LDQRecord r;
         driver::File other(d, &r, [p] { return p; });
         other.create(madeVersion);
     },
     46},
};

INSTANTIATE_TEST_SUITE_P(Files, DriverOpenRefuses,
                         ::testing::Combine(::testing::ValuesIn(kOpenCases),
                                            ::testing::ValuesIn(drivertest::kVersions)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "V" +
                                    std::to_string(std::get<1>(info.param));
                         });

TEST(DriverBuild, RepairsAFileWhoseIndexesWereDropped) {
    drivertest::TempDir dir;
    const std::string path = dir.file("class.svl");
    makeDataFile(path);
    drivertest::query(path, "DROP INDEX records_k3; DROP INDEX records_k4");
    EntryFile f(path);
    f.file.open();
    EXPECT_ERROR(46);
    f.file.build();
    ASSERT_ERROR(0);
    EXPECT_TRUE(f.file.isOpen());
    f.file.open();
    EXPECT_ERROR(52);  // open after build, as the file-open check does it
    EXPECT_EQ(f.file.records(), 2);
    f.file.close();
    f.file.open();
    EXPECT_ERROR(0);
    EXPECT_EQ(
        drivertest::query(
            path,
            "SELECT count(*) FROM sqlite_schema WHERE type = 'index' AND name LIKE 'records_k%'"),
        std::vector<std::string>{"8"});
}

TEST(DriverBuild, AdoptsTheKeysOfANewDeclaration) {
    drivertest::TempDir dir;
    const std::string path = dir.file("class.svl");
    makeDataFile(path);
    // The same file read with the title key made case-sensitive and the last key left out.
    driver::FileDeclaration d = ledgerquillDeclaration();
    d.keys[2].caseInsensitive = false;
    d.keys.pop_back();
    LDQRecord r;
    driver::File f(d, &r, [path] { return path; });
    f.open();
    EXPECT_ERROR(46);
    f.build();
    ASSERT_ERROR(0);
    f.close();
    f.open();
    EXPECT_ERROR(0);
    EXPECT_EQ(drivertest::query(path, "SELECT hex(k3) FROM records ORDER BY pos"),
              (std::vector<std::string>{"486F6C6573" + std::string(80, '0'),
                                        "576F6E646572" + std::string(78, '0')}));
    EXPECT_EQ(drivertest::query(
                  path, "SELECT count(*) FROM pragma_table_info('records') WHERE name = 'k8'"),
              std::vector<std::string>{"0"});
    // The old declaration now finds keys that differ from its own.
    f.close();
    EntryFile old(path);
    old.file.open();
    EXPECT_ERROR(46);
}

TEST(DriverBuild, RefusesWhatOpenRefuses) {
    drivertest::TempDir dir;
    EntryFile missing(dir.file("missing.svl"));
    missing.file.build();
    EXPECT_ERROR(2);
    const std::string text = dir.file("notes.svl");
    drivertest::writeBytes(text, std::string(3000, 't'));
    EntryFile notData(text);
    notData.file.build();
    EXPECT_ERROR(47);
    EXPECT_FALSE(notData.file.isOpen());
    EXPECT_EQ(drivertest::readBytes(text), std::string(3000, 't'));
}

// Bytes flipped in the file: the driver answers with an error code of its table, never crashes,
// and never reports a damaged file as fine while reading it.
struct DamageCase {
    const char* name;
    long offset;  // from the start of the file, or of the records' page when negative (-1: its
                  // first byte)
    int openCode;
    int readCode;  // of reading all records when the open succeeds
};
void PrintTo(const DamageCase& c, std::ostream* os) {
    *os << c.name;
}

class DriverDamage : public ::testing::TestWithParam<std::tuple<DamageCase, int>> {};

TEST_P(DriverDamage, GivesAPreciseError) {
    madeVersion = std::get<1>(GetParam());
    drivertest::TempDir dir;
    const std::string path = dir.file("class.svl");
    makeDataFile(path);
    const DamageCase c = std::get<0>(GetParam());
    std::size_t at = static_cast<std::size_t>(c.offset);
    if (c.offset < 0) {
        const auto root =
            drivertest::query(path, "SELECT rootpage FROM sqlite_schema WHERE name = 'records'");
        const auto pageSize = drivertest::query(path, "PRAGMA page_size");
        ASSERT_EQ(root.size(), 1u);
        at = (std::stoul(root[0]) - 1) * std::stoul(pageSize[0]) +
             static_cast<std::size_t>(-c.offset - 1);
    }
    std::string bytes = drivertest::readBytes(path);
    for (std::size_t i = at; i < at + 4; ++i) bytes[i] = static_cast<char>(bytes[i] ^ 0xA5);
    drivertest::writeBytes(path, bytes);

    EntryFile f(path);
    f.file.open();
    ASSERT_ERROR(c.openCode);
    if (c.openCode != 0) return;
    f.file.set();
    do f.file.next();
    while (rt::errorCode() == 0);
    EXPECT_ERROR(c.readCode);
}

// A damaged page between the first and the last is found only by reading through it: the
// entries before it are read, then the reading fails with 36 and does not go on past it.
TEST(DriverDamage, APageInTheMiddleFailsTheReadingWhereItStands) {
    drivertest::TempDir dir;
    const std::string path = dir.file("class.svl");
    std::vector<testing_support::Entry> entries;
    for (int i = 0; i < 24; ++i)
        entries.push_back({.last = (i == 12 ? "Middlemarch" : "Pupil") + std::to_string(i)});
    drivertest::makeDataFile(path, entries);
    std::string bytes = drivertest::readBytes(path);
    const std::size_t pageSize = std::stoul(drivertest::query(path, "PRAGMA page_size")[0]);
    const std::size_t marker = bytes.find("Middlemarch12");
    ASSERT_NE(marker, std::string::npos);
    const std::size_t page = marker / pageSize * pageSize;
    ASSERT_GT(page, 0u);
    for (std::size_t i = page; i < page + 4; ++i) bytes[i] = static_cast<char>(bytes[i] ^ 0xA5);
    drivertest::writeBytes(path, bytes);

    EntryFile f(path);
    f.file.open();
    ASSERT_ERROR(0);
    f.file.set();
    int read = 0;
    for (f.file.next(); rt::errorCode() == 0; f.file.next()) ++read;
    EXPECT_ERROR(36);
    EXPECT_GT(read, 1);   // the header record and the entries on the pages before
    EXPECT_LT(read, 13);  // never the damaged page's entries, nor any after them
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, DriverDamage,
    ::testing::Combine(::testing::Values(DamageCase{"Magic", 0, 47, 0},
                                         DamageCase{"PageSize", 16, 47, 0},
                                         DamageCase{"PayloadFractions", 21, 47, 0},
                                         DamageCase{"ApplicationId", 68, 47, 0},
                                         DamageCase{"SchemaPage", 100, 36, 0},
                                         DamageCase{"RecordsPage", -1, 36, 0}),
                       ::testing::ValuesIn(drivertest::kVersions)),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) + "V" +
               std::to_string(std::get<1>(info.param));
    });

}  // namespace
