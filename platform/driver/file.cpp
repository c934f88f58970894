#include "platform/driver/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/driver/internal/file_impl.h"
#include "platform/driver/internal/file_system.h"
#include "platform/driver/internal/guard.h"
#include "platform/driver/internal/key_codec.h"
#include "platform/driver/internal/litter.h"
#include "platform/driver/internal/schema.h"
#include "platform/runtime/error.h"

namespace driver {
namespace {

constexpr int kBusyTimeoutMs = 1000;  // the wait for the file lock, in transactions and writes

Status notOpen() {
    return Status::error(rt::FileNotOpen);
}

std::string trimmed(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return std::string(s);
}

std::string upperAscii(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return s;
}

// What the first 100 bytes of the file must be before SQLite reads it: a database of the
// driver's application id in rollback-journal mode. A database in another mode (write-ahead log)
// would have files made beside it and its log played into it by merely reading it. 47 otherwise.
// A file with a hot journal beside it is left to SQLite, which first puts back the state of its
// last commit (a writer died in a transaction, so the header may be half written).
Status headerOfADataFile(const FileLock& lock, const std::string& path) {
    unsigned char header[100];
    std::size_t got = 0;
    if (Status s = lock.readStart(reinterpret_cast<char*>(header), sizeof header, got); !s.ok())
        return s;
    // With a journal to play back, the header is checked once SQLite has played it; a journal
    // another database left is never played into the file.
    struct stat journal {};
    if (::stat((path + "-journal").c_str(), &journal) == 0 && S_ISREG(journal.st_mode) &&
        journal.st_size > 0)
        return journalOfAnotherDatabase(path, header, got);
    constexpr char kMagic[] = "SQLite format 3";  // with its terminating zero: 16 bytes
    if (got < sizeof header || std::memcmp(header, kMagic, sizeof kMagic) != 0)
        return Status::error(rt::InvalidRecordDeclaration);
    const auto id = static_cast<std::uint32_t>(header[68] << 24 | header[69] << 16 |
                                               header[70] << 8 | header[71]);
    if (id != static_cast<std::uint32_t>(schema::kApplicationId))
        return Status::error(rt::InvalidRecordDeclaration);
    if (header[18] != 1 || header[19] != 1)
        return Status::error(rt::InvalidRecordDeclaration);  // 2: write-ahead log
    return Status::OK();
}

// The schema of a data file (its tables and one index per key) fits in the first page, which
// SQLite keeps as a single leaf page until the schema outgrows it. SQLite reads the whole schema
// before the first statement runs, a work no step bound covers: a file with a schema of
// thousands of objects would hold the open up for a minute only to be refused. It is refused
// before, on its first page: 47 (36 for a first page that is no page of a table at all). The
// header pragma, which needs no schema, first lets SQLite play back a hot journal, so the page
// read is the one of the last commit.
Status schemaFitsTheFirstPage(sqlite3* db, const FileLock& lock) {
    if (Status s = schema::exec(db, "PRAGMA schema_version"); !s.ok()) return s;
    constexpr std::size_t kTreeHeader = 100;  // where page 1's b-tree header begins
    constexpr unsigned char kLeafTablePage = 0x0D, kInteriorTablePage = 0x05;
    char start[kTreeHeader + 1];
    std::size_t got = 0;
    if (Status s = lock.readStart(start, sizeof start, got); !s.ok()) return s;
    const auto kind = got < sizeof start ? 0 : static_cast<unsigned char>(start[kTreeHeader]);
    if (kind == kLeafTablePage) return Status::OK();
    // A first page of no kind at all is damage, which SQLite would report as well.
    return Status::error(kind == kInteriorTablePage ? rt::InvalidRecordDeclaration
                                                    : rt::InvalidDataFile);
}

bool refusedWriting(int error) {
    return error == EACCES || error == EPERM || error == EROFS;
}

}  // namespace

// The effective rights (AT_EACCESS): plain access() answers with the real user's, and for root
// with every power it was born with, even after the program gave them up.
WriteBar writeBar(const std::string& path) {
    const std::string::size_type slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string(".")
                               : slash == 0               ? std::string("/")
                                                          : path.substr(0, slash);
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) {
        if (errno == EROFS) return WriteBar::Folder;
        if (errno == EACCES || errno == EPERM) return WriteBar::File;
        return WriteBar::None;
    }
    if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0 &&
        refusedWriting(errno))
        return WriteBar::Folder;
    return WriteBar::None;
}

// ---- connection -------------------------------------------------------------------------------

Status File::Impl::open(int openMode, bool forBuild, bool lockHeld) {
    if (!schema::declarationValid(decl)) return Status::error(rt::InvalidRecordDeclaration);
    if (!FileLock::validMode(openMode)) return Status::error(rt::BadValue);
    mode = openMode;
    const std::string path = name();
    if (path.empty()) return Status::error(rt::FileNotFound);
    if (!lockHeld)
        if (Status s = lock.acquire(path, openMode); !s.ok()) return s;
    writable = FileLock::writes(openMode);
    openedPath = path;
    share = sharedFileSystemOf(path);
    Status ready = strayFilesBeside(path);
    if (ready.ok()) ready = headerOfADataFile(lock, path);
    if (Status s = ready; !s.ok()) {
        lock.release();
        return s;
    }

    const int flags =
        (writable ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY) | SQLITE_OPEN_EXRESCODE;
    int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
    Status s = rc == SQLITE_OK ? Status::OK() : schema::fromSqlite(db, rc);
    if (s.ok()) s = guard::defend(db);
    if (s.ok() && writable && sqlite3_db_readonly(db, "main") == 1)
        s = Status::systemErrno(EACCES);  // the file itself is write-protected
    if (s.ok()) sqlite3_busy_timeout(db, kBusyTimeoutMs);
    if (s.ok()) s = schemaFitsTheFirstPage(db, lock);
    // The layout is checked before anything is set: a file that is refused is left as it was.
    schema::Layout layout = schema::Layout::Foreign;
    int version = 0;
    if (s.ok()) s = schema::checkLayout(db, decl, *collator, layout, version);
    if (s.ok() && layout == schema::Layout::Foreign)
        s = Status::error(rt::InvalidRecordDeclaration);
    if (s.ok()) form = StoredForm(decl, version, *collator);
    if (s.ok() && version == schema::kPackedVersion && !form.packed().storable())
        s = Status::error(rt::InvalidRecordDeclaration);
    if (s.ok() && layout == schema::Layout::KeysDiffer && !forBuild)
        s = Status::error(rt::KeyFileMustBeRebuilt);
    // Key values of another collator: a file opened to be written has them rebuilt first, so
    // that what is written is ordered as what is there; a reader reads them in their order.
    if (s.ok() && layout == schema::Layout::OrderDiffers && !forBuild)
        s = writable ? Status::error(rt::KeyFileMustBeRebuilt) : Status::OK();
    if (s.ok() && layout == schema::Layout::OrderDiffers && !forBuild)
        layout = schema::Layout::Matches;
    // A file build() is about to rebuild is checked after the rebuild.
    if (s.ok() && layout == schema::Layout::Matches && !forBuild) s = soundOnAShare();
    if (s.ok()) s = schema::useDurableJournal(db);
    if (s.ok()) s = applyCacheSize();

    const std::pair<Statement*, std::string> statements[] = {
        {&insert, schema::insertSql(decl.keys.size())},
        {&update, schema::updateSql(decl.keys.size())},
        {&erase, schema::kDeleteSql},
        {&get, schema::kGetSql},
        {&scan, schema::kScanSql},
        {&count, schema::kCountSql},
        {&lastPosition, schema::kLastPositionSql},
        {&begin, writable ? "BEGIN IMMEDIATE" : "BEGIN DEFERRED"},
        {&commit, "COMMIT"},
        {&rollback, "ROLLBACK"},
    };
    // A file opened for build() prepares its statements after the keys are rebuilt.
    if (s.ok() && layout == schema::Layout::Matches)
        for (const auto& [st, sql] : statements)
            if (rc = st->prepare(db, sql); rc != SQLITE_OK) {
                s = schema::fromSqlite(db, rc);
                break;
            }
    if (!s.ok()) {
        closeConnection();
        return s;
    }
    current = 0;
    scanAfter = 0;
    scanning = false;
    inTransaction = false;
    lock.noteContents();
    return Status::OK();
}

void File::Impl::closeConnection() {
    closeKeepingLock();
    // Only now: closing the lock's descriptor earlier would drop SQLite's locks.
    lock.release();
}

void File::Impl::closeKeepingLock() {
    for (View::Impl* v : views) v->closeStatements();
    for (Statement* st :
         {&insert, &update, &erase, &get, &scan, &count, &lastPosition, &begin, &commit, &rollback})
        st->finalize();
    if (db) sqlite3_close_v2(db);
    db = nullptr;
    inTransaction = false;
    scanning = false;
    current = 0;
}

void File::Impl::interruptReads() {
    if (scanning) scan.reset();
    scanning = false;
    for (View::Impl* v : views) v->interrupt();
}

void File::Impl::syncTransactionState() {
    if (inTransaction && sqlite3_get_autocommit(db)) {
        inTransaction = false;
        lock.noteContents();
    }
}

Status File::Impl::stillTheFileOpened() const {
    return writable ? lock.stillTheFileAt(openedPath) : Status::OK();
}

Status File::Impl::soundOnAShare() {
    if (share.empty()) return Status::OK();
    env().beforeOperation(*self, "check");
    bool sound = false;
    if (Status s = schema::checkRecordsAgainstIndexes(db, decl, sound); !s.ok()) return s;
    return sound ? Status::OK() : Status::error(rt::KeyFileMustBeRebuilt);
}

Status File::Impl::explained(Status s) const {
    if (s.code() != rt::FileSystemError) return s;
    const int err = s.systemCode();
    bool unreachable = err == ENOTCONN;  // a connection to a server, whatever the file system
    if (!share.empty())
        for (int e : {ESTALE, EIO, EACCES, ENOENT, EHOSTDOWN, EHOSTUNREACH, ENETDOWN, ENETUNREACH,
                      ENETRESET, ECONNABORTED, ECONNRESET, ETIMEDOUT})
            unreachable = unreachable || err == e;
    // ESTALE with a text of its own is another file found at the name, not a lost connection.
    if (err == ESTALE && s.systemText() != std::strerror(err)) unreachable = false;
    if (!unreachable) return s;
    const std::string where =
        share.empty() ? "on the server" : "on the shared drive (" + share + ")";
    if (err == ENOTCONN || err == EHOSTDOWN || err == EHOSTUNREACH || err == ENETDOWN ||
        err == ENETUNREACH || err == ENETRESET || err == ECONNABORTED || err == ECONNRESET ||
        err == ETIMEDOUT || err == ESTALE || err == EIO)
        return Status::system(
            err, "The connection to the class file " + where + " was lost (" + std::strerror(err) +
                     "), and nothing was saved. What you typed is still on screen: when the "
                     "server is back, open the class again and save it again");
    return Status::system(
        err, "The class file " + where + " can no longer be reached (" + std::strerror(err) +
                 "): the drive was disconnected or the file was moved, and nothing was saved. "
                 "What you typed is still on screen: when the drive is back, open the class "
                 "again and save it again");
}

Status File::Impl::applyCacheSize() {
    if (!db) return Status::OK();
    // Negative sizes are KiB: 16 MiB while a report reads the file front to back.
    return schema::exec(db, quickScan ? "PRAGMA cache_size=-16384" : "PRAGMA cache_size=-2000");
}

Status File::Impl::checkWritable() const {
    if (!db) return notOpen();
    return writable ? Status::OK() : Status::error(rt::AccessDenied);
}

// ---- writes -----------------------------------------------------------------------------------

Status File::Impl::bindRecord(Statement& st, std::vector<std::optional<std::string>>& keys) {
    st.reset();
    std::string_view data;
    if (Status s = form.encode(record, stored, data); !s.ok()) return s;
    st.bindBlob(1, data.data(), static_cast<int>(data.size()));
    keys.resize(decl.keys.size());
    const unsigned char* keyed = form.keyed(data, record);
    for (std::size_t i = 0; i < decl.keys.size(); ++i) {
        keys[i] = form.key(i, keyed);
        st.bindKey(static_cast<int>(i + 2), keys[i]);
    }
    return Status::OK();
}

Status File::Impl::allowed(Env::Step step) const {
    const int refusal = env().beforeStep(*self, step);
    return refusal == 0 ? Status::OK() : Status::systemErrno(refusal);
}

Status File::Impl::write(Statement& st) {
    interruptReads();
    // The environment may refuse the write where the system would, before SQLite changed
    // anything.
    if (Status s = allowed(Env::Step::Write); !s.ok()) return s;
    // A write of its own transaction, like a transaction, goes only into the file that was opened.
    if (!inTransaction)
        if (Status s = stillTheFileOpened(); !s.ok()) return s;
    const int rc = st.step();
    st.reset();
    if (!inTransaction) lock.noteContents();
    if (rc == SQLITE_DONE) return Status::OK();
    syncTransactionState();
    return schema::fromSqlite(db, rc);
}

// ---- File -------------------------------------------------------------------------------------

File::File(FileDeclaration declaration, void* record, std::function<std::string()> name)
    : impl_(std::make_unique<Impl>()) {
    impl_->decl = std::move(declaration);
    impl_->form = StoredForm(impl_->decl, schema::kFormatVersion, *impl_->collator);
    impl_->record = static_cast<unsigned char*>(record);
    impl_->name = std::move(name);
    impl_->self = this;
}

File::~File() {
    impl_->closeConnection();
    for (View::Impl* v : impl_->views) v->file = nullptr;
}

const FileDeclaration& File::declaration() const {
    return impl_->decl;
}
std::string File::name() const {
    return impl_->name();
}
std::string File::sharedFileSystem() const {
    return sharedFileSystemOf(impl_->name());
}
bool File::isOpen() const {
    return impl_->db != nullptr;
}
bool File::inTransaction() const {
    return impl_->inTransaction;
}
std::int32_t File::position() const {
    return impl_->current;
}
int File::version() const {
    return impl_->db ? impl_->form.version() : 0;
}
void File::setCollator(const Collator& collator) {
    impl_->collator = &collator;
}
std::string_view File::storedText(std::string_view stored, int field) const {
    if (field < 0 || field >= static_cast<int>(impl_->decl.fields.size())) return {};
    return impl_->form.field(stored, field);
}

void File::open(int mode) {
    env().beforeOperation(*this, "open");
    (impl_->db ? Status::error(rt::FileAlreadyOpen) : impl_->open(mode, false)).report();
    // What a run killed during create() or copy() onto this file left beside it goes once the
    // file is open for writing here.
    if (rt::errorCode() == 0 && impl_->writable) litter::removeLeftReplacements(impl_->name());
}

void File::close() {
    Impl& f = *impl_;
    if (!f.db) return notOpen().report();
    if (f.inTransaction) {
        f.interruptReads();
        f.rollback.step();
        f.rollback.reset();
    }
    f.closeConnection();
    rt::clearError();
}

void File::build() {
    env().beforeOperation(*this, "build");
    Impl& f = *impl_;
    const bool wasOpen = f.db != nullptr;
    Status s = Status::OK();
    if (!wasOpen) {
        s = f.open(f.mode, true);
        if (s.ok()) s = f.checkWritable();
    } else if (f.inTransaction)
        s = Status::error(rt::TransactionAlreadyActive);
    else
        s = f.checkWritable();
    if (s.ok()) s = f.stillTheFileOpened();
    if (s.ok()) {
        f.interruptReads();
        s = schema::exec(f.db, "BEGIN IMMEDIATE");
        // In the order of the collator the File has now, which writes then follow.
        const StoredForm form(f.decl, f.form.version(), *f.collator);
        if (s.ok()) {
            s = schema::rebuildKeys(f.db, f.decl, form);
            // On a share the rebuilt file is checked before it is committed: damage beyond the
            // keys is not repaired by them.
            if (s.ok()) s = f.soundOnAShare();
            if (s.code() == rt::KeyFileMustBeRebuilt) s = Status::error(rt::InvalidDataFile);
            if (s.ok()) s = schema::exec(f.db, "COMMIT");
            if (!s.ok() && !sqlite3_get_autocommit(f.db)) schema::exec(f.db, "ROLLBACK");
            f.lock.noteContents();
            if (s.ok()) f.form = form;
        }
    }
    if (s.ok()) {
        // The statements of a file opened for the rebuild are made now that the columns exist.
        const std::string insertSql = schema::insertSql(f.decl.keys.size());
        const std::string updateSql = schema::updateSql(f.decl.keys.size());
        const std::pair<Statement*, const char*> statements[] = {
            {&f.insert, insertSql.c_str()},
            {&f.update, updateSql.c_str()},
            {&f.erase, schema::kDeleteSql},
            {&f.get, schema::kGetSql},
            {&f.scan, schema::kScanSql},
            {&f.count, schema::kCountSql},
            {&f.lastPosition, schema::kLastPositionSql},
            {&f.begin, "BEGIN IMMEDIATE"},
            {&f.commit, "COMMIT"},
            {&f.rollback, "ROLLBACK"},
        };
        for (const auto& [st, sql] : statements) {
            if (wasOpen && st->prepared()) continue;  // SQLite re-prepares after a schema change
            if (int rc = st->prepare(f.db, sql); rc != SQLITE_OK) {
                s = schema::fromSqlite(f.db, rc);
                break;
            }
        }
    }
    if (!s.ok() && !wasOpen && f.db) f.closeConnection();
    f.explained(s).report();
}

std::string File::send(const std::string& option) {
    env().beforeOperation(*this, "send " + option);
    const std::size_t eq = option.find('=');
    const std::string key = upperAscii(trimmed(std::string_view(option).substr(0, eq)));
    const std::string value =
        eq == std::string::npos ? "" : trimmed(std::string_view(option).substr(eq + 1));
    if (key == "QUICKSCAN") {
        const std::string v = upperAscii(value);
        if (v != "ON" && v != "OFF") {
            Status::error(rt::BadValue).report();
            return "";
        }
        impl_->quickScan = v == "ON";
        Status s = impl_->applyCacheSize();
        s.report();
        return s.ok() ? (impl_->quickScan ? "on" : "off") : "";
    }
    if (key == "RECOVER") {
        // A dead process's locks die with it and SQLite rolls back what it left half written the
        // next time the file is read: there is nothing to reclaim.
        const bool number =
            !value.empty() && value.find_first_not_of("0123456789") == std::string::npos;
        (number ? Status::OK() : Status::error(rt::BadValue)).report();
        return number ? value : "";
    }
    Status::error(rt::BadValue).report();
    return "";
}

// ---- reading ----------------------------------------------------------------------------------

void File::set() {
    Impl& f = *impl_;
    if (!f.db) return notOpen().report();
    if (f.scanning) f.scan.reset();
    f.scanning = false;
    f.scanAfter = 0;
    rt::clearError();
}

void File::next() {
    impl_->walk({}, {});
}

void File::next(const std::vector<int>& fields) {
    for (int n : fields)
        if (n < 0 || n >= static_cast<int>(impl_->decl.fields.size()))
            return Status::error(rt::BadValue).report();
    impl_->walk({}, fields);
}

void File::nextWhere(const std::function<bool(std::string_view record)>& wanted) {
    impl_->walk(wanted, {});
}

void File::Impl::walk(const std::function<bool(std::string_view record)>& wanted,
                      const std::vector<int>& fields) {
    Impl& f = *this;
    if (!f.db) return notOpen().report();
    if (!f.scanning) {
        f.scan.reset();
        f.scan.bindInt(1, f.scanAfter);
        f.scanning = true;
    }
    int rc;
    while ((rc = f.scan.step()) == SQLITE_ROW) {
        const std::string_view data = f.scan.columnBytes(1);
        f.scanAfter = f.scan.columnInt(0);
        // Checked before any byte of it is shown or read into the buffer.
        if (Status s = f.form.check(data); !s.ok()) {
            f.scan.reset();
            f.scanning = false;
            return s.report();
        }
        if (wanted && !wanted(data)) continue;
        f.form.decode(data, f.record, fields);
        f.current = static_cast<std::int32_t>(f.scanAfter);
        return rt::clearError();
    }
    // At the end (or on failure) the statement lets go of its read lock.
    f.scan.reset();
    f.scanning = false;
    f.explained(rc == SQLITE_DONE ? Status::error(rt::RecordNotAvailable)
                                  : schema::fromSqlite(f.db, rc))
        .report();
}

void File::get(std::int32_t position) {
    Impl& f = *impl_;
    if (!f.db) return notOpen().report();
    if (position <= 0) return Status::error(rt::RecordNotAvailable).report();
    f.get.reset();
    f.get.bindInt(1, position);
    const int rc = f.get.step();
    Status s = Status::OK();
    if (rc == SQLITE_ROW) {
        const std::string_view data = f.get.columnBytes(0);
        s = f.form.check(data);
        if (s.ok()) {
            f.form.decode(data, f.record);
            f.current = position;
        }
    } else {
        s = rc == SQLITE_DONE ? Status::error(rt::RecordNotAvailable)
                              : schema::fromSqlite(f.db, rc);
    }
    f.get.reset();
    f.explained(s).report();
}

std::int64_t File::records() {
    Impl& f = *impl_;
    if (!f.db) {
        notOpen().report();
        return 0;
    }
    f.count.reset();
    const int rc = f.count.step();
    const std::int64_t n = rc == SQLITE_ROW ? f.count.columnInt(0) : 0;
    f.count.reset();
    f.explained(rc == SQLITE_ROW ? Status::OK() : schema::fromSqlite(f.db, rc)).report();
    return n;
}

// ---- writing ----------------------------------------------------------------------------------

Status File::Impl::roomForAnotherPosition() {
    lastPosition.reset();
    const int rc = lastPosition.step();
    const sqlite3_int64 last = rc == SQLITE_ROW ? lastPosition.columnInt(0) : 0;
    lastPosition.reset();
    if (rc != SQLITE_ROW) return schema::fromSqlite(db, rc);
    if (last >= schema::kLastPosition)
        return Status::system(EOVERFLOW,
                              "The file has given out every record position the program can "
                              "address; no entry can be added to it");
    return Status::OK();
}

void File::add() {
    Impl& f = *impl_;
    if (Status s = f.checkWritable(); !s.ok()) return s.report();
    // Refused before anything is written: a position past 32 bits would name another record.
    if (Status s = f.roomForAnotherPosition(); !s.ok()) return f.explained(s).report();
    std::vector<std::optional<std::string>> keys;
    if (Status s = f.bindRecord(f.insert, keys); !s.ok()) return f.explained(s).report();
    Status s = f.write(f.insert);
    if (s.ok()) f.current = static_cast<std::int32_t>(sqlite3_last_insert_rowid(f.db));
    f.explained(s).report();
}

void File::put() {
    Impl& f = *impl_;
    if (Status s = f.checkWritable(); !s.ok()) return s.report();
    if (f.current == 0) return Status::error(rt::RecordNotAvailable).report();
    std::vector<std::optional<std::string>> keys;
    if (Status s = f.bindRecord(f.update, keys); !s.ok()) return f.explained(s).report();
    f.update.bindInt(static_cast<int>(f.decl.keys.size() + 2), f.current);
    Status s = f.write(f.update);
    if (s.ok() && sqlite3_changes(f.db) == 0) s = Status::error(rt::RecordNotAvailable);
    f.explained(s).report();
}

void File::remove() {
    Impl& f = *impl_;
    if (Status s = f.checkWritable(); !s.ok()) return s.report();
    if (f.current == 0) return Status::error(rt::RecordNotAvailable).report();
    f.erase.reset();
    f.erase.bindInt(1, f.current);
    Status s = f.write(f.erase);
    if (s.ok() && sqlite3_changes(f.db) == 0) s = Status::error(rt::RecordNotAvailable);
    if (s.ok()) f.current = 0;
    f.explained(s).report();
}

// ---- transactions -----------------------------------------------------------------------------

void File::begin() {
    Impl& f = *impl_;
    if (!f.db) return notOpen().report();
    if (f.inTransaction) return Status::error(rt::TransactionAlreadyActive).report();
    if (Status s = f.allowed(Env::Step::Begin); !s.ok()) return f.explained(s).report();
    // Checked at the start of each transaction, before SQLite reads or writes anything of it.
    if (Status s = f.stillTheFileOpened(); !s.ok()) return f.explained(s).report();
    const int rc = f.begin.step();
    f.begin.reset();
    Status s = rc == SQLITE_DONE ? Status::OK() : schema::fromSqlite(f.db, rc);
    f.inTransaction = s.ok();
    f.explained(s).report();
}

void File::commit() {
    Impl& f = *impl_;
    if (!f.db) return notOpen().report();
    if (!f.inTransaction) return rt::clearError();
    if (Status s = f.allowed(Env::Step::Commit); !s.ok()) return f.explained(s).report();
    const int rc = f.commit.step();
    f.commit.reset();
    // A commit that failed (busy readers, a full disk) may leave the transaction open: the caller
    // can commit again or roll back.
    Status s = rc == SQLITE_DONE ? Status::OK() : schema::fromSqlite(f.db, rc);
    f.inTransaction = !sqlite3_get_autocommit(f.db);
    f.lock.noteContents();
    f.explained(s).report();
}

void File::rollback() {
    Impl& f = *impl_;
    if (!f.db) return notOpen().report();
    if (!f.inTransaction) return rt::clearError();
    f.interruptReads();
    const int rc = f.rollback.step();
    f.rollback.reset();
    f.inTransaction = !sqlite3_get_autocommit(f.db);
    f.lock.noteContents();
    f.explained(rc == SQLITE_DONE ? Status::OK() : schema::fromSqlite(f.db, rc)).report();
}

}  // namespace driver
