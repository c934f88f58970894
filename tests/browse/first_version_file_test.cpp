// A class file as the program has always written it (tests/browse/fixtures/first-version.svl,
// made by the program before the record buffer was laid out apart from the stored record) opens,
// lists and saves as it always did, and keeps the meta data that makes it open without a rebuild.

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/browse/browse_fixture.h"

#ifndef SCRIVELANDER_FIRST_VERSION_FILE
#error "the fixture's path is given by the build"
#endif

namespace {

using testing_support::BrowseTest;

class FirstVersionFileTest : public BrowseTest {
protected:
    FirstVersionFileTest() {
        std::filesystem::copy_file(SCRIVELANDER_FIRST_VERSION_FILE, path);
        original = files_.file("original.svl");
        std::filesystem::copy_file(SCRIVELANDER_FIRST_VERSION_FILE, original);
    }

    // The value of a row of the file's meta table, read with SQLite itself.
    std::string meta(const std::string& name) const {
        sqlite3* db = nullptr;
        std::string value;
        if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* st = nullptr;
            sqlite3_prepare_v2(db, "SELECT value FROM meta WHERE name = ?1", -1, &st, nullptr);
            sqlite3_bind_text(st, 1, name.c_str(), -1, SQLITE_STATIC);
            if (sqlite3_step(st) == SQLITE_ROW)
                value = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            sqlite3_finalize(st);
        }
        sqlite3_close(db);
        return value;
    }

    // Every stored record of `file` by its position: its bytes and its eight key values, as SQLite
    // holds them.
    static std::map<long long, std::string> storedRecords(const std::string& file) {
        sqlite3* db = nullptr;
        std::map<long long, std::string> out;
        if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* st = nullptr;
            sqlite3_prepare_v2(db,
                               "SELECT pos, data, quote(k1) || quote(k2) || quote(k3) || "
                               "quote(k4) || quote(k5) || quote(k6) || quote(k7) || quote(k8) "
                               "FROM records",
                               -1, &st, nullptr);
            while (sqlite3_step(st) == SQLITE_ROW) {
                const auto* data = static_cast<const char*>(sqlite3_column_blob(st, 1));
                std::string row(data, static_cast<std::size_t>(sqlite3_column_bytes(st, 1)));
                row += reinterpret_cast<const char*>(sqlite3_column_text(st, 2));
                out[sqlite3_column_int64(st, 0)] = std::move(row);
            }
            sqlite3_finalize(st);
        }
        sqlite3_close(db);
        return out;
    }

    std::string original;  // an untouched copy of the fixture
};

// The list of the fixture's class, with the title of Adams's entry.
std::vector<std::string> classRows(const std::string& adamsTitle) {
    return {"Adams, Jo (" + adamsTitle + ")", "Garcia, Maria (Matilda)",
            "Müller, René (Emil und die Detektive)"};
}

std::string bytesOf(const LDQRecord& r) {
    return {reinterpret_cast<const char*>(&r), sizeof r};
}

TEST_F(FirstVersionFileTest, OpensListsAndSavesWithoutARebuildAndKeepsItsKeys) {
    const std::string keys = meta("keys");
    ASSERT_EQ(meta("key_fingerprint"), "0fcfbbf728a85c0f");
    remember(path);
    user.then([&] {
        EXPECT_EQ(rows(), classRows("Holes"));
        EXPECT_EQ(user.fieldText(MainFeq::LDQ_TITLE), "Holes");
        user.replace(MainFeq::LDQ_TITLE, "Small Steps");
    });
    user.then([&] { user.click(rt::buttonOf(MainFeq::BOOKSAVE)); });
    user.then([&] { EXPECT_EQ(rows(), classRows("Small Steps")); });
    run();
    EXPECT_TRUE(user.messages().empty()) << user.messages().front().text;

    // The load dropped the superseded version of Garcia's entry and the save added one of
    // Adams's; the entries not edited are the fixture's, byte for byte.
    const std::vector<LDQRecord> before = records(original);
    const std::vector<LDQRecord> after = records();
    ASSERT_EQ(before.size(), 5u);
    ASSERT_EQ(after.size(), 5u);
    EXPECT_EQ(after[1].DELETED, 1);
    EXPECT_EQ(after[1].TITLE.str(), "Holes");
    EXPECT_EQ(after[4].DELETED, 0);
    EXPECT_EQ(after[4].LASTNAME.str(), "Adams");
    EXPECT_EQ(after[4].TITLE.str(), "Small Steps");
    EXPECT_EQ(bytesOf(after[2]), bytesOf(before[3]));  // Garcia's entry
    EXPECT_EQ(bytesOf(after[3]), bytesOf(before[4]));  // the third entry
    // As stored: the records not edited keep every byte, and their key values, at their places.
    const auto storedBefore = storedRecords(original);
    const auto storedAfter = storedRecords(path);
    ASSERT_EQ(storedAfter.size(), 5u);
    int kept = 0;
    for (const auto& [pos, row] : storedAfter) {
        const auto was = storedBefore.find(pos);
        if (was == storedBefore.end()) continue;  // the version the save added
        if (row[0] != was->second[0]) continue;   // Adams's entry, flagged by the save
        EXPECT_EQ(row, was->second) << "the record at " << pos;
        ++kept;
    }
    EXPECT_EQ(kept, 3);  // the header, Garcia's entry and the third
    EXPECT_EQ(meta("key_fingerprint"), "0fcfbbf728a85c0f");
    EXPECT_EQ(meta("keys"), keys);
    EXPECT_EQ(meta("version"), "1");
    EXPECT_EQ(meta("record_size"), "3373");

    // And it opens again as it is.
    restart();
    user.then([&] { EXPECT_EQ(rows(), classRows("Small Steps")); });
    run();
    EXPECT_TRUE(user.messages().empty()) << user.messages().front().text;
    EXPECT_EQ(meta("key_fingerprint"), "0fcfbbf728a85c0f");
}

}  // namespace
