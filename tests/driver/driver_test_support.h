#pragma once
// Helpers of the driver tests: raw SQLite access to a closed data file, and child processes that
// report through their exit status; folders and entries come from tests/support.

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "data/ledgerquill.h"
#include "platform/driver/collator.h"
#include "platform/driver/file.h"
#include "platform/runtime/error.h"
#include "tests/support/entries.h"
#include "tests/support/temp_dir.h"

namespace drivertest {

// A collator of the tests' own that orders every text the other way round (each byte inverted;
// UTF-8 has no byte 0xFF), so that an order made by the collator is told from code order.
class ReverseCollator final : public driver::Collator {
public:
    std::string name() const override { return "reverse"; }
    std::string version() const override { return "1"; }
    void appendSortKey(std::string_view utf8, std::string& out) const override {
        for (char c : utf8) out += static_cast<char>(~static_cast<unsigned char>(c));
    }
};

using testing_support::Entry;
using testing_support::fill;
using testing_support::TempDir;

// Creates a data file of `version` at `path` holding `entries`, closed.
void makeDataFile(const std::string& path, const std::vector<Entry>& entries, int version = 1);

// The versions of the data file, for tests that hold for both.
inline const int kVersions[] = {1, 2};
// A case's name as a test name: every character but letters and digits turned into '_'.
inline std::string testName(std::string name) {
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

// "V1", "V2": a test name's suffix for a version.
inline std::string versionName(const testing::TestParamInfo<int>& info) {
    return "V" + std::to_string(info.param);
}

// A row of a table of files a test makes and what opening each must give.
struct FileCase {
    const char* name;
    std::function<void(const std::string& path)> make;
    int code;
    const char* systemText = nullptr;  // for code 90
};
inline void PrintTo(const FileCase& c, std::ostream* os) {
    *os << c.name;
}

// The error state as one printable value, e.g. "33 Record Not Available".
std::string errorState();

// Runs `sql` on the (closed) file through a connection of its own (making the file if missing); one
// column of every row as text (column 3 of EXPLAIN QUERY PLAN is its detail). Fails the test on an
// SQL error.
std::vector<std::string> query(const std::string& path, const std::string& sql, int column = 0);

// Forks; the child runs `body` and exits with its result (0..255) without running the parent's
// destructors. Returns the child's pid.
pid_t spawn(const std::function<int()>& body);
// Waits for the child; its exit status, or 128 + signal when a signal ended it.
int waitFor(pid_t child);

std::string readBytes(const std::string& path);
void writeBytes(const std::string& path, const std::string& bytes);

// A File over the real declaration of LEDGERQUILL, bound to its own record buffer and path.
struct EntryFile {
    explicit EntryFile(std::string p, int v = 1) : path(std::move(p)), version(v) {}
    std::string path;
    int version;  // of the file createOpen() makes
    LDQRecord rec;
    driver::File file{ledgerquillDeclaration(), &rec, [this] { return path; }};

    // Creates a file of `version` and opens it.
    void createOpen();
    // Adds the entry; returns its position.
    std::int32_t add(const Entry& e);
};

// Every record of the open file in physical order: its position and every field as the record
// buffer holds it. Expects the walk to end with 33.
std::vector<std::string> recordsOf(EntryFile& f);

}  // namespace drivertest

// Expects the runtime's error code, printing its text on failure.
#define EXPECT_ERROR(code) EXPECT_EQ(rt::errorCode(), (code)) << drivertest::errorState()
#define ASSERT_ERROR(code) ASSERT_EQ(rt::errorCode(), (code)) << drivertest::errorState()
