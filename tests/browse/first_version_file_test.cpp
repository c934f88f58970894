// A class file as the program has always written it (tests/browse/fixtures/first-version.svl,
// made by the program before the record buffer was laid out apart from the stored record) opens,
// lists and saves as it always did, and keeps the meta data that makes it open without a rebuild.

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>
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

    std::string original;  // an untouched copy of the fixture
};

// The list of the fixture's class, with the title of Adams's entry.
std::vector<std::string> classRows(const std::string& adamsTitle) {
    return {"Adams, Jo (" + adamsTitle + ")", "Garcia, Maria (Matilda)",
            "M\xC3\xBCller, Ren\xC3\xA9 (Emil und die Detektive)"};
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
