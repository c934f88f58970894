/*
 * Helpers that reach a data file from outside the driver, drive it through an EntryFile, and run
 * test code in child processes. query() and the byte helpers open the path on their own, so what
 * they see is the file on disk and not the state of an open driver::File. spawn() and waitFor()
 * are a pair: each child started is to be waited for once. The EntryFile helpers share one record
 * buffer, and each add() or walk writes over it.
 */
#include "tests/driver/driver_test_support.h"

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace drivertest {

std::string errorState() {
    std::string s = std::to_string(rt::errorCode()) + " " + rt::error();
    if (!rt::fileErrorCode().empty()) s += " (" + rt::fileErrorCode() + " " + rt::fileError() + ")";
    return s;
}

std::vector<std::string> query(const std::string& path, const std::string& sql, int column) {
    std::vector<std::string> rows;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        // SQLite can hand back a handle even when the open fails; it holds the message and still
        // has to be closed.
        ADD_FAILURE() << "cannot open " << path << ": " << sqlite3_errmsg(db);
        sqlite3_close(db);
        return rows;
    }
    const char* tail = sql.c_str();
    // Each prepare compiles one statement and moves tail past it, so a string such as "DROP INDEX
    // a; DROP INDEX b" runs as two statements, their rows gathered in one list.
    while (*tail) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, tail, -1, &st, &tail) != SQLITE_OK) {
            ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db);
            break;
        }
        if (!st) break;  // trailing blanks
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            const auto* text = sqlite3_column_text(st, column);
            rows.emplace_back(text ? reinterpret_cast<const char*>(text) : "NULL");
        }
        if (rc != SQLITE_DONE) ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db);
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return rows;
}

pid_t spawn(const std::function<int()>& body) {
    // Text still buffered at the fork would exist in both processes and could be printed twice.
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(body() & 0xFF);
    if (pid < 0) ADD_FAILURE() << "fork failed";
    return pid;
}

int waitFor(pid_t child) {
    int status = 0;
    if (::waitpid(child, &status, 0) != child) return -1;
    // A child ended by SIGKILL (9) gives 137, which its own exit status could also be; -1 means
    // that the wait itself failed.
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return WEXITSTATUS(status);
}

std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

void EntryFile::createOpen() {
    // A failed ASSERT_ERROR returns from this function only; the caller runs on unless it checks
    // for the failure.
    file.create(version);
    ASSERT_ERROR(0);
    file.open(driver::kReadWriteDenyWrite);
    ASSERT_ERROR(0);
}

void makeDataFile(const std::string& path, const std::vector<Entry>& entries, int version) {
    EntryFile f(path, version);
    f.createOpen();
    for (const Entry& e : entries) f.add(e);
    f.file.close();
}

std::int32_t EntryFile::add(const Entry& e) {
    fill(rec, e);
    file.add();
    EXPECT_ERROR(0);
    return file.position();
}

std::vector<std::string> recordsOf(EntryFile& f) {
    std::vector<std::string> all;
    f.file.set();
    const auto* buffer = reinterpret_cast<const char*>(&f.rec);
    for (f.file.next(); rt::errorCode() == 0; f.file.next()) {
        std::string r = std::to_string(f.file.position());
        // The whole width of each field is taken, padding included, so two walks compare equal
        // only when the buffers match to the last blank.
        for (const driver::FieldDeclaration& field : f.file.declaration().fields)
            r.append(":").append(buffer + field.offset, static_cast<std::size_t>(field.size));
        all.push_back(std::move(r));
    }
    EXPECT_ERROR(33);
    return all;
}

}  // namespace drivertest
