#pragma once
// The SQL of a data file: its tables, the statements the driver prepares, and the checks of a
// file's layout against a declaration. Every statement text here is built from the declaration's
// key numbers only (column k1 is the first declared key); record bytes and names never reach SQL
// text, they are bound as parameters. doc/data-file.md describes the layout for a maintainer.

#include <functional>
#include <string>
#include <vector>

#include "platform/driver/collator.h"
#include "platform/driver/file.h"
#include "platform/driver/internal/status.h"
#include "platform/driver/internal/stored_form.h"

struct sqlite3;

namespace driver::schema {

// PRAGMA application_id of every data file ("SVL1").
inline constexpr int kApplicationId = 0x53564C31;
inline constexpr int kFormatVersion = 1;
// The second version: packed records of UTF-8 texts, case-insensitive keys by a collator.
inline constexpr int kPackedVersion = 2;
inline constexpr int kPageSize = 16384;
// The highest record position the program can address (its positions are 32-bit).
inline constexpr long long kLastPosition = 2147483647;

// Key i counts from 0 in the declaration; its column is "k<i+1>", its index "records_k<i+1>".
std::string keyColumn(std::size_t i);
std::string indexName(std::size_t i);
std::string createIndexSql(const KeyDeclaration& key, std::size_t i);

// The statements of an open file.
std::string insertSql(std::size_t keyCount);    // ?1 data, ?2.. keys
std::string updateSql(std::size_t keyCount);    // ?1 data, ?2.. keys, last ?: pos
std::string insertAtSql(std::size_t keyCount);  // ?1 data, ?2.. keys, last ?: pos
inline constexpr const char* kDeleteSql = "DELETE FROM records WHERE pos = ?1";
inline constexpr const char* kGetSql = "SELECT data FROM records WHERE pos = ?1";
inline constexpr const char* kScanSql = "SELECT pos, data FROM records WHERE pos > ?1 ORDER BY pos";
inline constexpr const char* kCountSql = "SELECT count(*) FROM records";
// The highest position given so far, the one the next add() would exceed.
inline constexpr const char* kLastPositionSql =
    "SELECT max(coalesce((SELECT seq FROM sqlite_sequence WHERE name = 'records'), 0), "
    "coalesce((SELECT max(pos) FROM records), 0))";
// Reading in the order of key i: from the first record it holds, and resuming after (?1 key, ?2
// pos) once a write interrupted the reading.
std::string keyOrderSql(std::size_t i);
std::string keyResumeSql(std::size_t i);
// A record read again by (?1 pos) while key i still holds it with (?2 key value).
std::string keyRecordSql(std::size_t i);

// Writes the tables, indexes and meta rows of an empty data file of the form's version into `db`,
// in one transaction (the second version records the form's collator). `fill`, when given, runs
// inside that transaction once the tables are made; its failure is returned and nothing commits.
Status createTables(sqlite3* db, const FileDeclaration& declaration, const StoredForm& form,
                    const std::function<Status()>& fill = {});
// Makes the highest position given out so far `last` (inside the caller's transaction), so that
// the next record added gets last + 1 however many records are held.
Status setLastPosition(sqlite3* db, long long last);

// What open() finds out about a file's layout.
enum class Layout { Matches, KeysDiffer, OrderDiffers, Foreign };
// Checks an open database against the declaration, reading only: Foreign (47) for a file that is
// not a data file, of a version the driver does not know, has another record size (first
// version) or record layout (second version), or holds any object the driver does not make (a
// trigger, a view, another table or index); 36 for a record position outside 1..kLastPosition;
// KeysDiffer when the key fingerprint, the key columns or the key indexes differ from the
// declaration (an index missing, of another text than createIndexSql(), or of a key the
// declaration does not have); OrderDiffers for a file of the second version whose keys were
// ordered by a collator of another name or version than `collator`, when a key of the
// declaration ignores case. `version` is the file's (0 until known). A failure to read the file
// comes back as the status.
Status checkLayout(sqlite3* db, const FileDeclaration& declaration, const Collator& collator,
                   Layout& layout, int& version);

// Makes the key columns, indexes and meta fingerprint match the declaration and recomputes every
// record's key values in the form (the second version's with its collator, whose name and version
// it records), inside the caller's transaction. 36 when a record is not of the stored form.
Status rebuildKeys(sqlite3* db, const FileDeclaration& declaration, const StoredForm& form);

// Whether a key of the declaration orders texts by the collator (a case-insensitive key with a
// text component).
bool usesCollator(const FileDeclaration& declaration);

// Reads the whole file for the damage that two writers who see neither each other's locks nor each
// other's writes leave behind (two computers on a share): each key's index against the key values
// of the records (the same records, the same values), and the highest position ever given out
// against the records. `sound` is false when any of them disagrees; a read that fails (a page
// SQLite finds broken: 36) comes back as the status. Cheaper than SQLite's quick check, which reads
// every page too but compares no index with its records, so it passes a page set back by a stale
// cache.
Status checkRecordsAgainstIndexes(sqlite3* db, const FileDeclaration& declaration, bool& sound);

// Whether the declaration itself is sound: positive sizes, every field of its kind's size and
// inside both the record buffer and the stored record, every key component a declared field.
bool declarationValid(const FileDeclaration& declaration);

// Maps a SQLite result code to the driver's status (busy 32, not a database 47, corrupt 36, full
// 90 ENOSPC, other failures 90 with the system's errno).
Status fromSqlite(sqlite3* db, int rc);

// Runs fixed SQL text (DDL and pragmas with constant values) that takes no parameters.
Status exec(sqlite3* db, const std::string& sql);

// Sets the journal of every connection that writes or reads a data file: a rollback journal
// deleted at each commit, and every commit durable before it returns, the journal's deletion
// included (doc/data-file.md gives the order of the syncs).
Status useDurableJournal(sqlite3* db);

}  // namespace driver::schema
