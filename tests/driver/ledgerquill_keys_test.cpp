// The eight keys of LEDGERQUILL on a real file: order, duplicates in position order, case and the
// optional attribute. The header record (cleared, only its stamps set) must be held by no report
// key; LDQ:DELETEKEY holds exactly the flagged records; LDQ:CREATEDKEY holds all.

#include <gtest/gtest.h>

#include <cstdio>

#include "tests/driver/driver_test_support.h"

namespace {

using drivertest::Entry;

// Positions: 1 header, then 2..7 in this order.
const Entry kHeader{.createdDate = 80000, .createdTime = 500};
const Entry kEntries[] = {
    /*2*/ {.last = "Miller",
           .title = "Holes",
           .chapter = "Unit 2",
           .author = "Sachar",
           .grade = "B",
           .date = "80123",
           .createdDate = 80100,
           .createdTime = 10},
    /*3*/
    {.last = "adams",
     .title = "holes",
     .chapter = "unit 2",
     .author = "sachar",
     .deleted = 1,
     .grade = "A",
     .date = "80050",
     .createdDate = 80100,
     .createdTime = 5},
    /*4*/
    {.last = "Adams", .title = "Wonder", .deleted = 1, .createdDate = 79999, .createdTime = 900},
    /*5*/
    {.title = "",
     .chapter = "Unit 10",
     .author = "Palacio",
     .grade = "b",
     .date = "9999",
     .createdDate = 80100,
     .createdTime = 5},
    /*6*/
    {.last = "Zimmer",
     .title = "HOLES",
     .chapter = "Unit 2",
     .author = "Sachar",
     .grade = "B",
     .date = "80123",
     .createdDate = -5},
    /*7*/ {},  // cleared, even its stamps
};

struct KeyCase {
    const char* key;
    std::vector<std::int32_t> positions;  // in key order
};
void PrintTo(const KeyCase& c, std::ostream* os) {
    *os << c.key;
}

// Why each order is what it is:
//  CREATEDKEY  dates -5, 0, 79999, 80000, then 80100 with times 5 (deleted 0 before 1) and 10;
//              holds every record, the header and the cleared one too.
//  DELETEKEY   only the flagged 3 and 4, duplicates in position order.
//  TITLEKEYKEY Holes/holes/HOLES are equal: 2, 3, 6 by position; then WONDER.
//  STUDENTKEY  adams = Adams (3, 4), MILLER, ZIMMER; 5 has no last name.
//  DATEKEY     text order: "80050" < "80123" (2, 6) < "9999".
//  AUTHORKEY   PALACIO, then SACHAR 2, 3, 6.
//  GRADEKEY    A, then B = b: 2, 5, 6.
//  CHAPTERKEY  "UNIT 10" < "UNIT 2" as text: 5, then 2, 3, 6.
const KeyCase kCases[] = {
    {LDQ_CREATEDKEY, {6, 7, 4, 1, 5, 3, 2}},
    {LDQ_DELETEKEY, {3, 4}},
    {LDQ_TITLEKEYKEY, {2, 3, 6, 4}},
    {LDQ_STUDENTKEY, {3, 4, 2, 6}},
    {LDQ_DATEKEY, {3, 2, 6, 5}},
    {LDQ_AUTHORKEY, {5, 2, 3, 6}},
    {LDQ_GRADEKEY, {3, 2, 5, 6}},
    {LDQ_CHAPTERKEY, {5, 2, 3, 6}},
};

class DriverLedgerquillKeys : public ::testing::TestWithParam<KeyCase> {
protected:
    static void SetUpTestSuite() {
        dir = new drivertest::TempDir;
        drivertest::EntryFile f(dir->file("keys.svl"));
        f.createOpen();
        EXPECT_EQ(f.add(kHeader), 1);
        for (const Entry& e : kEntries) f.add(e);
        f.file.close();
    }
    static void TearDownTestSuite() {
        delete dir;
        dir = nullptr;
    }
    static drivertest::TempDir* dir;

    std::vector<std::int32_t> positionsInOrder(drivertest::EntryFile& f, const char* key) {
        driver::View view(f.file, {EntryField::DELETED});
        view.setOrder(key);
        view.setFilter("");
        view.open();
        EXPECT_ERROR(0);
        std::vector<std::int32_t> positions;
        for (view.next(); rt::errorCode() == 0; view.next()) positions.push_back(f.file.position());
        EXPECT_ERROR(33);
        return positions;
    }
};
drivertest::TempDir* DriverLedgerquillKeys::dir = nullptr;

TEST_P(DriverLedgerquillKeys, ReadsInKeyOrder) {
    drivertest::EntryFile f(dir->file("keys.svl"));
    f.file.open(driver::kReadOnlyDenyNone);
    ASSERT_ERROR(0);
    EXPECT_EQ(positionsInOrder(f, GetParam().key), GetParam().positions);
}

TEST_P(DriverLedgerquillKeys, ReadsInKeyOrderAfterARebuild) {
    const std::string path = dir->file("rebuilt.svl");
    drivertest::EntryFile source(dir->file("keys.svl"));
    source.file.copy(path);
    ASSERT_ERROR(0);
    // Key values gone wrong behind the driver's back; build() computes them again.
    drivertest::query(path, "UPDATE records SET k1 = NULL, k3 = x'00'");
    drivertest::EntryFile f(path);
    f.file.build();
    ASSERT_ERROR(0);
    EXPECT_EQ(positionsInOrder(f, GetParam().key), GetParam().positions);
    f.file.close();
    std::remove(path.c_str());
}

INSTANTIATE_TEST_SUITE_P(AllEight, DriverLedgerquillKeys, ::testing::ValuesIn(kCases),
                         [](const auto& info) {
                             std::string name = info.param.key + 4;  // without "LDQ:"
                             return name;
                         });

TEST(DriverLedgerquillHeader, TheHeaderRecordIsHeldByNoReportKey) {
    drivertest::TempDir dir;
    drivertest::EntryFile f(dir.file("header.svl"));
    f.createOpen();
    const std::int32_t header = f.add(kHeader);
    for (const KeyCase& c : kCases) {
        driver::View view(f.file, {});
        view.setOrder(c.key);
        view.open();
        view.next();
        const bool holds = std::string(c.key) == LDQ_CREATEDKEY;
        EXPECT_ERROR(holds ? 0 : 33) << c.key;
        if (holds) {
            EXPECT_EQ(f.file.position(), header);
        }
    }
}

}  // namespace
