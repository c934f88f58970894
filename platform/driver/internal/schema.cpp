#include "platform/driver/internal/schema.h"

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <string_view>

#include "platform/driver/internal/guard.h"
#include "platform/driver/internal/key_codec.h"
#include "platform/driver/internal/packed_codec.h"
#include "platform/driver/internal/statement.h"

namespace driver::schema {
namespace {

// The meta table's rows.
constexpr const char* kMetaFormat = "format";
constexpr const char* kMetaVersion = "version";
constexpr const char* kMetaRecordSize = "record_size";
constexpr const char* kMetaLabel = "label";
constexpr const char* kMetaKeys = "keys";
constexpr const char* kMetaFingerprint = "key_fingerprint";
constexpr const char* kMetaLayout = "record_layout";  // second version
constexpr const char* kMetaCollation = "collation";
constexpr const char* kMetaCollationVersion = "collation_version";
constexpr const char* kFormatName = "Scrivelander data file";

constexpr const char* kPutMetaSql = "INSERT OR REPLACE INTO meta(name, value) VALUES(?1, ?2)";

Status putMeta(Statement& st, sqlite3* db, const char* name, const std::string& value) {
    st.reset();
    st.bindText(1, name);
    st.bindText(2, value);
    const int rc = st.step();
    st.reset();
    return rc == SQLITE_DONE ? Status::OK() : fromSqlite(db, rc);
}

// The keys text of the file's version.
std::string keysOf(const FileDeclaration& d, int version, const PackedCodec& packed) {
    return version == kFormatVersion ? keyDescription(d) : packed.keyDescription(d.keys);
}

// The key rows of meta; in the second version also the collator the key values were made by.
Status writeKeyMeta(sqlite3* db, const FileDeclaration& d, const StoredForm& form) {
    Statement st;
    if (int rc = st.prepare(db, kPutMetaSql); rc != SQLITE_OK) return fromSqlite(db, rc);
    const std::string keys = keysOf(d, form.version(), form.packed());
    if (Status s = putMeta(st, db, kMetaKeys, keys); !s.ok()) return s;
    if (Status s = putMeta(st, db, kMetaFingerprint, fingerprint(keys)); !s.ok()) return s;
    if (form.version() == kFormatVersion) return Status::OK();
    if (Status s = putMeta(st, db, kMetaCollation, form.collator().name()); !s.ok()) return s;
    return putMeta(st, db, kMetaCollationVersion, form.collator().version());
}

// "k<n>" with n from 1, written as the driver writes it (no leading zero): the number, else 0.
std::size_t keyColumnNumber(const std::string& name, const char* prefix) {
    const std::size_t p = std::strlen(prefix);
    if (name.size() <= p || name.compare(0, p, prefix) != 0 || name.size() > p + 6 ||
        name[p] == '0')
        return 0;
    std::size_t n = 0;
    for (std::size_t i = p; i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9') return 0;
        n = n * 10 + static_cast<std::size_t>(name[i] - '0');
    }
    return n;
}

Status columnsOfRecords(sqlite3* db, std::vector<std::string>& out) {
    Statement st;
    if (int rc = st.prepare(db, "SELECT name FROM pragma_table_info(?1)"); rc != SQLITE_OK)
        return fromSqlite(db, rc);
    st.bindText(1, "records");
    int rc;
    while ((rc = st.step()) == SQLITE_ROW) out.emplace_back(st.columnBytes(0));
    return rc == SQLITE_DONE ? Status::OK() : fromSqlite(db, rc);
}

constexpr const char* kMetaTableSql =
    "CREATE TABLE meta(name TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID";
constexpr const char* kRecordsTableStart =
    "CREATE TABLE records(pos INTEGER PRIMARY KEY AUTOINCREMENT, data BLOB NOT NULL";
constexpr const char* kSequenceTableSql = "CREATE TABLE sqlite_sequence(name,seq)";

bool startsWith(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

// The records table as the driver writes it: its two columns, then key columns "k<n> BLOB" as
// create() and build() add them.
bool recordsTableAsWritten(std::string_view sql) {
    if (!startsWith(sql, kRecordsTableStart)) return false;
    sql.remove_prefix(std::strlen(kRecordsTableStart));
    while (startsWith(sql, ", k")) {
        sql.remove_prefix(3);
        const std::size_t digits = sql.find_first_not_of("0123456789");
        if (digits == 0 || digits == std::string_view::npos || digits > 6 || sql[0] == '0')
            return false;
        sql.remove_prefix(digits);
        if (!startsWith(sql, " BLOB")) return false;
        sql.remove_prefix(5);
    }
    return sql == ")";
}

// Whether one row of sqlite_schema is an object the driver makes. Key indexes of another shape
// or of a key the declaration does not have count as the driver's: checkLayout() finds that they
// make the keys differ, and build() drops them.
bool objectOfTheDriver(std::string_view type, std::string_view name, std::string_view table,
                       std::string_view sql, bool sqlIsNull) {
    if (type == "table") {
        if (name != table) return false;
        if (name == "meta") return sql == kMetaTableSql;
        if (name == "records") return recordsTableAsWritten(sql);
        if (name == "sqlite_sequence") return sql == kSequenceTableSql;
        return false;
    }
    if (type == "index") {
        if (sqlIsNull)  // made by SQLite for a table's own constraint
            return startsWith(name, "sqlite_autoindex_") && (table == "meta" || table == "records");
        const std::string prefix = "CREATE INDEX " + std::string(name) + " ON records(";
        return table == "records" && keyColumnNumber(std::string(name), "records_k") > 0 &&
               startsWith(sql, prefix);
    }
    return false;  // triggers and views: a data file has none
}

// Every object of the file's schema must be one the driver makes. Read before anything of the
// file is used or changed.
Status onlyObjectsOfTheDriver(sqlite3* db, bool& ours) {
    ours = false;
    Statement st;
    int rc = st.prepare(db, "SELECT type, name, tbl_name, sql FROM sqlite_schema");
    if (rc != SQLITE_OK) return fromSqlite(db, rc);
    bool foreign = false;
    while ((rc = st.step()) == SQLITE_ROW)
        if (!objectOfTheDriver(st.columnBytes(0), st.columnBytes(1), st.columnBytes(2),
                               st.columnBytes(3), st.columnNull(3)))
            foreign = true;
    if (rc != SQLITE_DONE) return fromSqlite(db, rc);
    ours = !foreign;
    return Status::OK();
}

}  // namespace

std::string keyColumn(std::size_t i) {
    return "k" + std::to_string(i + 1);
}
std::string indexName(std::size_t i) {
    return "records_k" + std::to_string(i + 1);
}

std::string createIndexSql(const KeyDeclaration& key, std::size_t i) {
    const std::string k = keyColumn(i);
    std::string sql = "CREATE INDEX " + indexName(i) + " ON records(" + k + ", pos)";
    // Optional keys leave out the records they do not hold. Required keys never hold NULL and
    // get a full index, which count(*) can then walk instead of the table.
    if (key.optional) sql += " WHERE " + k + " IS NOT NULL";
    return sql;
}

std::string insertSql(std::size_t n) {
    std::string cols = "data", vals = "?1";
    for (std::size_t i = 0; i < n; ++i) {
        cols += ", " + keyColumn(i);
        vals += ", ?" + std::to_string(i + 2);
    }
    return "INSERT INTO records(" + cols + ") VALUES(" + vals + ")";
}

std::string insertAtSql(std::size_t n) {
    std::string cols = "data", vals = "?1";
    for (std::size_t i = 0; i < n; ++i) {
        cols += ", " + keyColumn(i);
        vals += ", ?" + std::to_string(i + 2);
    }
    return "INSERT INTO records(" + cols + ", pos) VALUES(" + vals + ", ?" + std::to_string(n + 2) +
           ")";
}

std::string updateSql(std::size_t n) {
    std::string sql = "UPDATE records SET data = ?1";
    for (std::size_t i = 0; i < n; ++i) sql += ", " + keyColumn(i) + " = ?" + std::to_string(i + 2);
    return sql + " WHERE pos = ?" + std::to_string(n + 2);
}

std::string keyOrderSql(std::size_t i) {
    const std::string k = keyColumn(i);
    return "SELECT pos, data, " + k + " FROM records WHERE " + k + " IS NOT NULL ORDER BY " + k +
           ", pos";
}

std::string keyResumeSql(std::size_t i) {
    const std::string k = keyColumn(i);
    return "SELECT pos, data, " + k + " FROM records WHERE " + k + " IS NOT NULL AND (" + k +
           ", pos) > (?1, ?2) ORDER BY " + k + ", pos";
}

std::string keyRecordSql(std::size_t i) {
    return "SELECT data FROM records WHERE pos = ?1 AND " + keyColumn(i) + " = ?2";
}

bool declarationValid(const FileDeclaration& d) {
    if (d.recordSize <= 0 || d.storedRecordSize <= 0) return false;
    const auto inside = [](int offset, int width, int size) {
        return offset >= 0 && width > 0 && offset <= size - width;
    };
    for (const FieldDeclaration& f : d.fields) {
        using Kind = FieldDeclaration::Kind;
        // A text has room for four bytes a character in the buffer.
        const int kindSize = f.kind == Kind::Int32  ? 4
                             : f.kind == Kind::Byte ? 1
                                                    : 4 * f.storedWidth;
        if (f.size != kindSize || (f.kind != Kind::Text && f.storedWidth != f.size)) return false;
        if (!inside(f.offset, f.size, d.recordSize) ||
            !inside(f.storedOffset, f.storedWidth, d.storedRecordSize))
            return false;
    }
    const auto fieldCount = static_cast<int>(d.fields.size());
    for (const KeyDeclaration& key : d.keys) {
        if (key.components.empty()) return false;
        for (const KeyComponent& c : key.components)
            if (c.field < 0 || c.field >= fieldCount) return false;
    }
    return true;
}

namespace {

// What a set of (key value, position) pairs adds up to, in any order.
struct PairSum {
    std::uint64_t count = 0;
    std::uint64_t sum = 0;
    void add(std::string_view key, sqlite3_int64 pos) {
        std::uint64_t h = 1469598103934665603ULL;  // FNV-1a over the key and the position
        for (unsigned char c : key) h = (h ^ c) * 1099511628211ULL;
        for (int i = 0; i < 8; ++i)
            h = (h ^ ((static_cast<std::uint64_t>(pos) >> (8 * i)) & 0xFF)) * 1099511628211ULL;
        ++count;
        sum += h;
    }
    bool operator==(const PairSum&) const = default;
};

}  // namespace

Status checkRecordsAgainstIndexes(sqlite3* db, const FileDeclaration& d, bool& sound) {
    sound = false;
    // Both trees are walked in full: a page SQLite cannot read on the way fails the check with 36.
    // The records' own key values, read off the table.
    std::vector<PairSum> fromRecords(d.keys.size());
    sqlite3_int64 highest = 0;
    {
        std::string sql = "SELECT pos";
        for (std::size_t i = 0; i < d.keys.size(); ++i) sql += ", " + keyColumn(i);
        sql += " FROM records NOT INDEXED";
        Statement st;
        if (int rc = st.prepare(db, sql); rc != SQLITE_OK) return fromSqlite(db, rc);
        int rc;
        while ((rc = st.step()) == SQLITE_ROW) {
            const sqlite3_int64 pos = st.columnInt(0);
            highest = std::max(highest, pos);
            for (std::size_t i = 0; i < d.keys.size(); ++i)
                if (!st.columnNull(static_cast<int>(i + 1)))
                    fromRecords[i].add(st.columnBytes(static_cast<int>(i + 1)), pos);
        }
        if (rc != SQLITE_DONE) return fromSqlite(db, rc);
    }
    // Each index read on its own: only its pages, none of the table's.
    for (std::size_t i = 0; i < d.keys.size(); ++i) {
        const std::string k = keyColumn(i);
        Statement st;
        if (int rc = st.prepare(db, "SELECT " + k + ", pos FROM records INDEXED BY " +
                                        indexName(i) + " WHERE " + k + " IS NOT NULL");
            rc != SQLITE_OK)
            return fromSqlite(db, rc);
        PairSum fromIndex;
        int rc;
        while ((rc = st.step()) == SQLITE_ROW) fromIndex.add(st.columnBytes(0), st.columnInt(1));
        if (rc != SQLITE_DONE) return fromSqlite(db, rc);
        if (!(fromIndex == fromRecords[i])) return Status::OK();
    }
    // A position above the highest one given out would be given again.
    {
        Statement st;
        if (int rc = st.prepare(db,
                                "SELECT coalesce((SELECT seq FROM sqlite_sequence WHERE name = "
                                "'records'), 0)");
            rc != SQLITE_OK)
            return fromSqlite(db, rc);
        const int rc = st.step();
        if (rc != SQLITE_ROW) return fromSqlite(db, rc);
        if (st.columnInt(0) < highest) return Status::OK();
    }
    sound = true;
    return Status::OK();
}

Status fromSqlite(sqlite3* db, int rc) {
    switch (rc & 0xFF) {
        case SQLITE_OK:
        case SQLITE_ROW:
        case SQLITE_DONE:
            return Status::OK();
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return Status::error(rt::FileLocked);
        case SQLITE_NOTADB:
            return Status::error(rt::InvalidRecordDeclaration);
        case SQLITE_CORRUPT:
        // The driver's own fixed statements fail on their own only when the file is not what it
        // was checked to be (or a stored value breaks SQLite's limits): the file is damaged.
        case SQLITE_ERROR:
        case SQLITE_CONSTRAINT:
        case SQLITE_MISMATCH:
        case SQLITE_TOOBIG:
        case SQLITE_SCHEMA:
            return Status::error(rt::InvalidDataFile);
        case SQLITE_READONLY:
            // The file, or the folder where its journal goes, cannot be written.
            if (const int err = db ? sqlite3_system_errno(db) : 0; err != 0)
                return Status::systemErrno(err);
            return Status::systemErrno(EACCES);
        case SQLITE_FULL:
            return Status::systemErrno(ENOSPC);
        case SQLITE_NOMEM:
            return Status::systemErrno(ENOMEM);
        case SQLITE_INTERRUPT:
            // The guard's bound: what the file asked for went far beyond anything a data file
            // needs.
            return Status::system(ECANCELED,
                                  "Stopped: the file asked for far more work than a class file "
                                  "ever needs; it may be damaged");
        default:
            break;
    }
    const int err = db ? sqlite3_system_errno(db) : 0;
    if (err != 0) return Status::systemErrno(err);
    // No system error behind it: report SQLite's own reason under EIO.
    return Status::system(EIO, std::string(std::strerror(EIO)) + " (" + sqlite3_errstr(rc) + ")");
}

Status exec(sqlite3* db, const std::string& sql) {
    guard::startStep();
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    return fromSqlite(db, rc);
}

Status useDurableJournal(sqlite3* db) {
    // FULL alone syncs the journal and the file but not the folder after the journal is
    // deleted: a power cut then can bring the journal back, and the next open plays it back over
    // the commit. EXTRA syncs the folder after the deletion, before the commit returns.
    return exec(db, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=EXTRA");
}

Status createTables(sqlite3* db, const FileDeclaration& d, const StoredForm& form,
                    const std::function<Status()>& fill) {
    // 16 KiB pages hold four records each (one 4 KiB page holds one, with 500 bytes to spare):
    // a front-to-back read of 100,000 records then takes half the time.
    if (Status s = exec(db, "PRAGMA page_size=" + std::to_string(kPageSize)); !s.ok()) return s;
    if (Status s = useDurableJournal(db); !s.ok()) return s;
    std::string ddl = "BEGIN IMMEDIATE;";
    ddl += "PRAGMA application_id=" + std::to_string(kApplicationId) + ";";
    ddl += "CREATE TABLE meta(name TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID;";
    ddl += "CREATE TABLE records(pos INTEGER PRIMARY KEY AUTOINCREMENT, data BLOB NOT NULL";
    for (std::size_t i = 0; i < d.keys.size(); ++i) ddl += ", " + keyColumn(i) + " BLOB";
    ddl += ");";
    for (std::size_t i = 0; i < d.keys.size(); ++i) ddl += createIndexSql(d.keys[i], i) + ";";
    if (Status s = exec(db, ddl); !s.ok()) return s;

    Statement st;
    if (int rc = st.prepare(db, kPutMetaSql); rc != SQLITE_OK) return fromSqlite(db, rc);
    // The first version's record size, the second version's record layout.
    const bool first = form.version() == kFormatVersion;
    const std::pair<const char*, std::string> rows[] = {
        {kMetaFormat, kFormatName},
        {kMetaVersion, std::to_string(form.version())},
        first ? std::pair{kMetaRecordSize, std::to_string(d.storedRecordSize)}
              : std::pair{kMetaLayout, form.packed().layoutDescription()},
        {kMetaLabel, d.label},
    };
    for (const auto& [name, value] : rows)
        if (Status s = putMeta(st, db, name, value); !s.ok()) return s;
    if (Status s = writeKeyMeta(db, d, form); !s.ok()) return s;
    if (fill)
        if (Status s = fill(); !s.ok()) return s;
    return exec(db, "COMMIT");
}

Status setLastPosition(sqlite3* db, long long last) {
    if (last <= 0) return Status::OK();
    Statement st;
    int rc =
        st.prepare(db,
                   "INSERT OR REPLACE INTO sqlite_sequence(rowid, name, seq) VALUES("
                   "(SELECT rowid FROM sqlite_sequence WHERE name = 'records'), 'records', ?1)");
    if (rc == SQLITE_OK) {
        st.bindInt(1, last);
        rc = st.step();
    }
    return rc == SQLITE_DONE ? Status::OK() : fromSqlite(db, rc);
}

Status checkLayout(sqlite3* db, const FileDeclaration& d, const Collator& collator, Layout& layout,
                   int& fileVersion) {
    layout = Layout::Foreign;
    fileVersion = 0;
    bool ours = false;
    if (Status s = onlyObjectsOfTheDriver(db, ours); !s.ok() || !ours) return s;
    {
        Statement st;
        int rc = st.prepare(db, "PRAGMA application_id");
        if (rc == SQLITE_OK) rc = st.step();
        if (rc != SQLITE_ROW) return fromSqlite(db, rc);
        if (st.columnInt(0) != kApplicationId) return Status::OK();
    }
    Statement meta;
    if (meta.prepare(db, "SELECT value FROM meta WHERE name = ?1") != SQLITE_OK)
        return Status::OK();  // no meta table: not one of ours
    auto value = [&](const char* name, std::string& out) -> Status {
        meta.reset();
        meta.bindText(1, name);
        const int rc = meta.step();
        if (rc == SQLITE_ROW) out = std::string(meta.columnBytes(0));
        meta.reset();
        return rc == SQLITE_ROW || rc == SQLITE_DONE ? Status::OK() : fromSqlite(db, rc);
    };
    std::string format, version, recordSize, recordLayout, keysPrint, collation, collationVersion;
    for (auto [name, out] :
         {std::pair{kMetaFormat, &format}, std::pair{kMetaVersion, &version},
          std::pair{kMetaRecordSize, &recordSize}, std::pair{kMetaLayout, &recordLayout},
          std::pair{kMetaFingerprint, &keysPrint}, std::pair{kMetaCollation, &collation},
          std::pair{kMetaCollationVersion, &collationVersion}})
        if (Status s = value(name, *out); !s.ok()) return s;
    if (format != kFormatName) return Status::OK();
    const PackedCodec packed(d);
    if (version == std::to_string(kFormatVersion)) {
        if (recordSize != std::to_string(d.storedRecordSize)) return Status::OK();
        fileVersion = kFormatVersion;
    } else if (version == std::to_string(kPackedVersion)) {
        if (recordLayout != packed.layoutDescription()) return Status::OK();
        fileVersion = kPackedVersion;
    } else {
        return Status::OK();
    }

    std::vector<std::string> columns;
    if (Status s = columnsOfRecords(db, columns); !s.ok()) return s;
    std::set<std::string> keyColumns;
    bool hasPos = false, hasData = false;
    for (const std::string& c : columns) {
        if (c == "pos")
            hasPos = true;
        else if (c == "data")
            hasData = true;
        else if (keyColumnNumber(c, "k") > 0)
            keyColumns.insert(c);
        else
            return Status::OK();  // a column the driver never makes
    }
    if (!hasPos || !hasData) return Status::OK();
    {
        // Positions are positive and fit the program's 32 bits; any other is damage. Each end
        // is read by a query of its own: SQLite finds a lone min() or max() of the key at the
        // end of the tree, but reads every row for the two together.
        Statement range;
        int rc = range.prepare(
            db, "SELECT (SELECT min(pos) FROM records), (SELECT max(pos) FROM records)");
        if (rc == SQLITE_OK) rc = range.step();
        if (rc != SQLITE_ROW) return fromSqlite(db, rc);
        if (!range.columnNull(0) && (range.columnInt(0) < 1 || range.columnInt(1) > kLastPosition))
            return Status::error(rt::InvalidDataFile);
    }

    layout = Layout::KeysDiffer;
    if (keysPrint != fingerprint(keysOf(d, fileVersion, packed)) ||
        keyColumns.size() != d.keys.size())
        return Status::OK();
    // The key indexes must be exactly the ones the driver writes for this declaration, no more:
    // a key index SQLite maintains on every write could refuse saves (a partial index whose
    // condition fails) or grow every record (an index on an expression).
    std::map<std::string, std::string> indexes;  // name -> its CREATE INDEX text
    {
        Statement index;
        int rc = index.prepare(db,
                               "SELECT name, sql FROM sqlite_schema WHERE type = 'index' AND "
                               "tbl_name = 'records' AND sql IS NOT NULL");
        if (rc != SQLITE_OK) return fromSqlite(db, rc);
        while ((rc = index.step()) == SQLITE_ROW)
            indexes.emplace(index.columnBytes(0), index.columnBytes(1));
        if (rc != SQLITE_DONE) return fromSqlite(db, rc);
    }
    if (indexes.size() != d.keys.size()) return Status::OK();
    for (std::size_t i = 0; i < d.keys.size(); ++i) {
        if (!keyColumns.count(keyColumn(i))) return Status::OK();
        const auto it = indexes.find(indexName(i));
        if (it == indexes.end() || it->second != createIndexSql(d.keys[i], i)) return Status::OK();
    }
    // Key values the collator would order otherwise are as good as keys of another declaration.
    layout = fileVersion == kPackedVersion && usesCollator(d) &&
                     (collation != collator.name() || collationVersion != collator.version())
                 ? Layout::OrderDiffers
                 : Layout::Matches;
    return Status::OK();
}

bool usesCollator(const FileDeclaration& d) {
    for (const KeyDeclaration& key : d.keys)
        if (key.caseInsensitive)
            for (const KeyComponent& c : key.components)
                if (d.fields[static_cast<std::size_t>(c.field)].kind ==
                    FieldDeclaration::Kind::Text)
                    return true;
    return false;
}

Status rebuildKeys(sqlite3* db, const FileDeclaration& d, const StoredForm& form) {
    // Drop the key indexes first: the rewrite below then maintains none, and building each index
    // once at the end is faster.
    std::vector<std::string> drop;
    {
        Statement st;
        if (int rc = st.prepare(db,
                                "SELECT name FROM sqlite_schema WHERE type = 'index' AND "
                                "tbl_name = 'records' AND sql IS NOT NULL");
            rc != SQLITE_OK)
            return fromSqlite(db, rc);
        int rc;
        while ((rc = st.step()) == SQLITE_ROW) {
            const std::string name(st.columnBytes(0));
            // Only names of the form the driver makes are spliced into the DROP below.
            if (keyColumnNumber(name, "records_k") > 0) drop.push_back(name);
        }
        if (rc != SQLITE_DONE) return fromSqlite(db, rc);
    }
    for (const std::string& name : drop)
        if (Status s = exec(db, "DROP INDEX " + name); !s.ok()) return s;

    std::vector<std::string> columns;
    if (Status s = columnsOfRecords(db, columns); !s.ok()) return s;
    std::set<std::size_t> present;
    for (const std::string& c : columns) {
        const std::size_t n = keyColumnNumber(c, "k");
        if (n == 0) continue;
        if (n > d.keys.size()) {
            if (Status s = exec(db, "ALTER TABLE records DROP COLUMN " + c); !s.ok()) return s;
        } else {
            present.insert(n);
        }
    }
    for (std::size_t i = 0; i < d.keys.size(); ++i)
        if (!present.count(i + 1))
            if (Status s = exec(db, "ALTER TABLE records ADD COLUMN " + keyColumn(i) + " BLOB");
                !s.ok())
                return s;

    // Recompute the key values in batches: the batch is read completely before it is rewritten,
    // so no statement reads the table while it changes.
    Statement read, write;
    if (int rc = read.prepare(db,
                              "SELECT pos, data FROM records WHERE pos > ?1 ORDER BY pos "
                              "LIMIT 512");
        rc != SQLITE_OK)
        return fromSqlite(db, rc);
    if (int rc = write.prepare(db, updateSql(d.keys.size())); rc != SQLITE_OK)
        return fromSqlite(db, rc);
    std::vector<std::pair<sqlite3_int64, std::string>> batch;
    std::vector<std::optional<std::string>> keys(d.keys.size());
    std::string buffer;
    sqlite3_int64 after = 0;
    for (;;) {
        batch.clear();
        read.reset();
        read.bindInt(1, after);
        int rc;
        while ((rc = read.step()) == SQLITE_ROW)
            batch.emplace_back(read.columnInt(0), std::string(read.columnBytes(1)));
        read.reset();
        if (rc != SQLITE_DONE) return fromSqlite(db, rc);
        if (batch.empty()) break;
        for (const auto& [pos, data] : batch) {
            if (Status s = form.check(data); !s.ok()) return s;
            const unsigned char* bytes = form.keyed(data, buffer);
            write.reset();
            write.bindBlob(1, data.data(), static_cast<int>(data.size()));
            for (std::size_t i = 0; i < d.keys.size(); ++i) {
                keys[i] = form.key(i, bytes);
                write.bindKey(static_cast<int>(i + 2), keys[i]);
            }
            write.bindInt(static_cast<int>(d.keys.size() + 2), pos);
            rc = write.step();
            write.reset();
            if (rc != SQLITE_DONE) return fromSqlite(db, rc);
            after = pos;
        }
    }
    for (std::size_t i = 0; i < d.keys.size(); ++i)
        if (Status s = exec(db, createIndexSql(d.keys[i], i)); !s.ok()) return s;
    // The highest position given out is at least that of the last record, so no position is
    // given again (a stale page of another writer can have set it back).
    if (Status s = exec(db,
                        "UPDATE sqlite_sequence SET seq = (SELECT max(pos) FROM records) "
                        "WHERE name = 'records' AND seq < (SELECT max(pos) FROM records)");
        !s.ok())
        return s;
    if (Status s = exec(db,
                        "INSERT INTO sqlite_sequence(name, seq) SELECT 'records', max(pos) FROM "
                        "records WHERE NOT EXISTS (SELECT 1 FROM sqlite_sequence WHERE name = "
                        "'records') HAVING max(pos) IS NOT NULL");
        !s.ok())
        return s;
    return writeKeyMeta(db, d, form);
}

}  // namespace driver::schema
