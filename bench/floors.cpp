/*
 * Measures a full walk over the records table and a two-statement save made through SQLite
 * directly. ScanConnection keeps one read-only connection and one prepared SELECT, which both of
 * its walks rewind and step in position order. SaveConnection does its preparation in the
 * constructor: it builds the SQL, reads one record, and works out both versions of it with their
 * keys. Each save then only binds and steps, and leaves behind the position that the next save
 * rewrites. SQLite failures that are checked here end the process with status 2.
 */
#include "bench/floors.h"

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "data/ledgerquill.h"
#include "platform/driver/internal/key_codec.h"
#include "platform/driver/internal/schema.h"
#include "platform/runtime/text.h"

namespace bench {
namespace {

constexpr const char* kScanSql = "SELECT data FROM records ORDER BY pos";

// The message must be taken from the connection before anything else is called on it. A null
// handle, which SQLite leaves when it cannot allocate a connection, gets a fixed text instead.
[[noreturn]] void fail(sqlite3* db, const char* what) {
    std::fprintf(stderr, "floor: %s: %s\n", what, db ? sqlite3_errmsg(db) : "no connection");
    std::exit(2);
}

sqlite3* openDb(const std::string& path, bool writable) {
    sqlite3* db = nullptr;
    // Neither mode includes SQLITE_OPEN_CREATE, so a wrong path fails here instead of producing an
    // empty database.
    const int flags = writable ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY;
    if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) fail(db, "open");
    return db;
}

sqlite3_stmt* prepare(sqlite3* db, const char* sql) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) fail(db, sql);
    return st;
}

void copyBlob(sqlite3_stmt* st, int column, unsigned char* to) {
    const int n = sqlite3_column_bytes(st, column);
    // The copy is capped at the buffer's size: a blob of 4000 bytes gives its first 3373.
    std::memcpy(to, sqlite3_column_blob(st, column),
                static_cast<std::size_t>(n) < kRecordSize ? n : kRecordSize);
}

}  // namespace

ScanConnection::ScanConnection(const std::string& path)
    : db_(openDb(path, false)), scan_(prepare(db_, kScanSql)) {}

ScanConnection::~ScanConnection() {
    // Statements go before the connection, since sqlite3_close refuses to close while one is still
    // unfinalized.
    sqlite3_finalize(scan_);
    sqlite3_close(db_);
}

std::size_t ScanConnection::scan() {
    std::size_t n = 0;
    sqlite3_reset(scan_);
    while (sqlite3_step(scan_) == SQLITE_ROW) {
        copyBlob(scan_, 0, record_);
        ++n;
    }
    sqlite3_reset(scan_);
    return n;
}

std::size_t ScanConnection::find(const std::string& needle, bool ignoreCase) {
    std::size_t matches = 0;
    sqlite3_reset(scan_);
    bool header = true;
    while (sqlite3_step(scan_) == SQLITE_ROW) {
        // The first row in position order is the header, so it is passed over whatever its bytes
        // hold.
        if (header) {
            header = false;
            continue;
        }
        const auto* blob = static_cast<const unsigned char*>(sqlite3_column_blob(scan_, 0));
        // The size is tested before the first byte is read, because SQLite returns a null pointer
        // for an empty blob.
        if (static_cast<std::size_t>(sqlite3_column_bytes(scan_, 0)) != kRecordSize) continue;
        if (blob[0] == 1) continue;
        // Searched where SQLite holds it. libstdc++'s find (memchr for the first byte, then a
        // compare) beats glibc's memmem on these records; ignoring case, the same with both
        // cases of the first letter.
        const std::string_view bytes(reinterpret_cast<const char*>(blob), kRecordSize);
        // The whole record is one run of bytes here, so a record counts once however often the
        // needle occurs in it.
        const std::size_t at =
            ignoreCase ? rt::findIgnoringCase(bytes, needle) : bytes.find(needle);
        if (at != std::string_view::npos) ++matches;
    }
    sqlite3_reset(scan_);
    return matches;
}

// Holds one encoded value per declared key, in declaration order; an empty optional becomes NULL
// in its column.
struct SaveConnection::Keys {
    std::vector<std::optional<std::string>> values;
    void compute(const unsigned char* record) {
        const driver::FileDeclaration& declaration = ledgerquillDeclaration();
        values.clear();
        for (const auto& k : declaration.keys)
            values.push_back(driver::encodeKey(k, declaration.fields, record));
    }
    void bind(sqlite3_stmt* st) const {
        for (std::size_t i = 0; i < values.size(); ++i) {
            // Parameter 1 is the record itself, so key 0 goes to ?2 and key 1 to ?3. SQLITE_STATIC
            // makes SQLite keep only the pointers, so the values must stay unchanged until the
            // statement has run.
            const int at = static_cast<int>(i) + 2;
            if (values[i])
                sqlite3_bind_blob(st, at, values[i]->data(), static_cast<int>(values[i]->size()),
                                  SQLITE_STATIC);
            else
                sqlite3_bind_null(st, at);
        }
    }
};

SaveConnection::SaveConnection(const std::string& path, std::int64_t position)
    : db_(openDb(path, true)),
      position_(position),
      previousKeys_(std::make_unique<Keys>()),
      nextKeys_(std::make_unique<Keys>()) {
    sqlite3_busy_timeout(db_, 1000);
    // The same journal and syncs as the driver's connections, so the floor pays for the same
    // durability.
    if (!driver::schema::useDurableJournal(db_).ok()) fail(db_, "pragmas");
    std::string update = "UPDATE records SET data = ?1";
    std::string insertCols = "data", insertVals = "?1";
    const std::size_t keyCount = ledgerquillDeclaration().keys.size();
    // With two keys the texts become "UPDATE records SET data = ?1, k1 = ?2, k2 = ?3 WHERE pos =
    // ?4" and "INSERT INTO records(data, k1, k2) VALUES(?1, ?2, ?3)".
    for (std::size_t i = 0; i < keyCount; ++i) {
        const std::string col = "k" + std::to_string(i + 1), arg = "?" + std::to_string(i + 2);
        update += ", " + col + " = " + arg;
        insertCols += ", " + col;
        insertVals += ", " + arg;
    }
    update += " WHERE pos = ?" + std::to_string(keyCount + 2);
    const std::string insert = "INSERT INTO records(" + insertCols + ") VALUES(" + insertVals + ")";
    // IMMEDIATE takes the write lock at the start, so waiting for another writer happens here and
    // not midway through the transaction.
    begin_ = prepare(db_, "BEGIN IMMEDIATE");
    update_ = prepare(db_, update.c_str());
    insert_ = prepare(db_, insert.c_str());
    commit_ = prepare(db_, "COMMIT");

    // The record as it was read, flagged, and the edited one; their keys computed once.
    sqlite3_stmt* get = prepare(db_, "SELECT data FROM records WHERE pos = ?1");
    sqlite3_bind_int64(get, 1, position_);
    if (sqlite3_step(get) != SQLITE_ROW) fail(db_, "read the record to save");
    copyBlob(get, 0, previous_);
    sqlite3_finalize(get);
    std::memcpy(next_, previous_, kRecordSize);
    previous_[0] = 1;
    next_[0] = 0;
    // Switching between two letters guarantees that the new version differs from the stored one,
    // whatever that byte held. The keys are computed after this, from the final bytes of both
    // versions.
    next_[2373] = next_[2373] == 'X' ? 'Y' : 'X';  // an edited comment
    previousKeys_->compute(previous_);
    nextKeys_->compute(next_);
}

SaveConnection::~SaveConnection() {
    for (sqlite3_stmt* st : {begin_, update_, insert_, commit_}) sqlite3_finalize(st);
    sqlite3_close(db_);
}

void SaveConnection::save() {
    auto run = [this](sqlite3_stmt* st, const char* what) {
        if (sqlite3_step(st) != SQLITE_DONE) fail(db_, what);
        // A statement must be reset before it can be bound again for the next save.
        sqlite3_reset(st);
    };
    run(begin_, "begin");
    sqlite3_bind_blob(update_, 1, previous_, static_cast<int>(kRecordSize), SQLITE_STATIC);
    previousKeys_->bind(update_);
    sqlite3_bind_int64(update_, static_cast<int>(previousKeys_->values.size()) + 2, position_);
    run(update_, "rewrite");
    sqlite3_bind_blob(insert_, 1, next_, static_cast<int>(kRecordSize), SQLITE_STATIC);
    nextKeys_->bind(insert_);
    run(insert_, "append");
    run(commit_, "commit");
    // The next save rewrites the row just appended, so saves form a chain: if the first rewrites 5
    // and appends 9, the second rewrites 9. This relies on pos being the table's rowid.
    position_ = sqlite3_last_insert_rowid(db_);
}

}  // namespace bench
