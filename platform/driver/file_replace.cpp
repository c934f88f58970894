// create(), copy() and convert(): each writes a new data file beside the target under a temporary
// name and moves it over the target only when it is complete, so a failure leaves the target as
// it was.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/driver/internal/file_impl.h"
#include "platform/driver/internal/guard.h"
#include "platform/driver/internal/litter.h"
#include "platform/driver/internal/schema.h"
#include "platform/driver/internal/stored_form.h"

namespace driver {
namespace {

// Fills the new file: through SQLite's connection to it, or by writing its descriptor.
using Fill = std::function<Status(sqlite3*, int)>;

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

void removeQuietly(const std::string& path) {
    ::unlink(path.c_str());
    ::unlink((path + "-journal").c_str());
}

// Called with the complete new file's path, closed, just before it is moved over the target;
// a failure leaves the target as it was and the new file is removed.
using BeforeRename = std::function<Status(const std::string& temp)>;

// Without `beforeRename`, a target that anyone holds open is refused (32); with it, the caller
// holds the target open and gives it up there.
Status replaceWith(const std::string& target, const Fill& fill,
                   const BeforeRename& beforeRename = {}) {
    if (target.empty()) return Status::systemErrno(ENOENT);
    if (!beforeRename) {
        // A file that someone holds open (any mode, any process) is not pulled from under them.
        FileLock probe;
        Status s = probe.acquire(target, 0x12);
        if (!s.ok() && s.code() != rt::FileNotFound) return s;
    }
    // Refused before anything is written: the target is left as it was, and no file of another
    // database beside it is ever read into the new one.
    if (Status s = strayFilesBeside(target); !s.ok()) return s;
    litter::removeLeftReplacements(target);
    // Marked in use until the new file is in place or removed, so that it is never taken for
    // litter. The descriptor is closed only after SQLite has closed the file: closing it sooner
    // would drop SQLite's own locks on it.
    std::string temp;
    const int fd = litter::makeReplacement(target, temp);
    if (fd < 0) return Status::systemErrno(errno);
    // A class file holds grades and comments: a new one is for its owner only (and a stricter
    // umask is kept); one that replaces an existing file keeps that file's permissions.
    struct stat old {};
    mode_t mode;
    if (::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
        mode = old.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0600 & ~mask;
    }
    if (::fchmod(fd, mode) != 0) {
        const int err = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        return Status::systemErrno(err);
    }

    sqlite3* db = nullptr;
    const int rc =
        sqlite3_open_v2(temp.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_EXRESCODE, nullptr);
    Status s = rc == SQLITE_OK ? fill(db, fd) : schema::fromSqlite(db, rc);
    if (sqlite3_close(db) != SQLITE_OK && s.ok()) s = Status::systemErrno(EIO);
    if (s.ok() && beforeRename) s = beforeRename(temp);
    if (s.ok() && ::rename(temp.c_str(), target.c_str()) != 0) s = Status::systemErrno(errno);
    if (!s.ok()) removeQuietly(temp);
    ::close(fd);
    if (!s.ok()) return s;
    // A journal left by a writer of the old file that died would be played back into the new one
    // at its next open.
    ::unlink((target + "-journal").c_str());
    if (const int dir = ::open(folderOf(target).c_str(), O_RDONLY | O_CLOEXEC); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return Status::OK();
}

// Every page of `from` into the empty database `target`, written through a durable journal.
Status copyPages(sqlite3* from, sqlite3* target) {
    Status s = schema::useDurableJournal(target);
    if (!s.ok()) return s;
    sqlite3_backup* b = sqlite3_backup_init(target, "main", from, "main");
    if (!b) return schema::fromSqlite(target, sqlite3_errcode(target));
    const int rc = sqlite3_backup_step(b, -1);
    sqlite3_backup_finish(b);
    return rc == SQLITE_DONE ? Status::OK() : schema::fromSqlite(from, rc);
}

}  // namespace

void File::create() {
    create(schema::kFormatVersion);
}

void File::create(int version) {
    env().beforeOperation(*this, "create");
    Impl& f = *impl_;
    if (f.db) return Status::error(rt::FileAlreadyOpen).report();
    if (version != schema::kFormatVersion && version != schema::kPackedVersion)
        return Status::error(rt::BadValue).report();
    if (!schema::declarationValid(f.decl))
        return Status::error(rt::InvalidRecordDeclaration).report();
    const FileDeclaration& decl = f.decl;
    const StoredForm form(decl, version, *f.collator);
    if (version == schema::kPackedVersion && !form.packed().storable())
        return Status::error(rt::InvalidRecordDeclaration).report();
    replaceWith(f.name(), [&decl, &form](sqlite3* db, int) {
        return schema::createTables(db, decl, form);
    }).report();
}

void File::copy(const std::string& newName) {
    Impl& f = *impl_;
    if (f.db) return Status::error(rt::FileAlreadyOpen).report();
    const std::string source = f.name();
    struct stat st {};
    if (source.empty() || ::stat(source.c_str(), &st) != 0)
        return (source.empty() || errno == ENOENT ? Status::error(rt::FileNotFound)
                                                  : Status::systemErrno(errno))
            .report();
    if (!S_ISREG(st.st_mode)) return notAFile(st).report();
    // SQLite would play a log beside the source into it while reading it, and a journal beside
    // it too: one that another database left is refused.
    if (Status s = strayFilesBeside(source); !s.ok()) return s.report();
    {
        unsigned char header[100];
        std::size_t got = 0;
        const int fd = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            const ssize_t n = ::pread(fd, header, sizeof header, 0);
            got = n > 0 ? static_cast<std::size_t>(n) : 0;
            ::close(fd);
        }
        if (Status s = journalOfAnotherDatabase(source, header, got); !s.ok()) return s.report();
    }

    replaceWith(newName, [&source](sqlite3* target, int) {
        // Read-write, so that SQLite can roll back a journal left behind by a dead writer before
        // the pages are read; nothing else is written to the source.
        sqlite3* from = nullptr;
        const int rc = sqlite3_open_v2(source.c_str(), &from,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_EXRESCODE, nullptr);
        Status s = rc == SQLITE_OK ? Status::OK() : schema::fromSqlite(from, rc);
        if (s.ok()) s = guard::defend(from);
        if (s.ok()) {
            sqlite3_busy_timeout(from, 1000);
            s = copyPages(from, target);
        }
        sqlite3_close(from);
        return s;
    }).report();
}

void File::snapshot(const std::string& newName) {
    Impl& f = *impl_;
    if (!f.db) return copy(newName);
    if (f.inTransaction) return Status::error(rt::TransactionAlreadyActive).report();
    // The file's bytes as they are on the disk: with no transaction of this File's open, they are
    // its last commit, and a read transaction held meanwhile keeps any other writer from
    // committing. Read through the lock's descriptor: closing another one would drop the locks.
    sqlite3* from = f.db;
    const FileLock& lock = f.lock;
    replaceWith(newName, [from, &lock](sqlite3*, int to) {
        const bool began = sqlite3_txn_state(from, "main") == SQLITE_TXN_NONE;
        if (began) {
            const int rc = sqlite3_exec(from, "BEGIN; SELECT count(*) FROM sqlite_schema;", nullptr,
                                        nullptr, nullptr);
            if (rc != SQLITE_OK) {
                Status s = schema::fromSqlite(from, rc);
                sqlite3_exec(from, "ROLLBACK", nullptr, nullptr, nullptr);
                return s;
            }
        }
        Status s = lock.copyInto(to);
        if (s.ok() && ::fsync(to) != 0) s = Status::systemErrno(errno);
        if (began) {
            const int rc = sqlite3_exec(from, "COMMIT", nullptr, nullptr, nullptr);
            if (rc != SQLITE_OK && s.ok()) s = schema::fromSqlite(from, rc);
        }
        return s;
    }).report();
}

void File::convert(const std::string& kept) {
    env().beforeOperation(*this, "convert");
    Impl& f = *impl_;
    if (Status s = f.checkWritable(); !s.ok()) return s.report();
    if (f.inTransaction) return Status::error(rt::TransactionAlreadyActive).report();
    if (f.form.version() != schema::kFormatVersion) return Status::error(rt::BadValue).report();
    const StoredForm form(f.decl, schema::kPackedVersion, *f.collator);
    if (!form.packed().storable()) return Status::error(rt::InvalidRecordDeclaration).report();
    if (Status s = f.stillTheFileOpened(); !s.ok()) return f.explained(s).report();
    snapshot(kept);
    if (rt::errorCode() != 0) return;

    // Every record of the open file, read under its read transaction, into the new file `to`
    // of `form` at the same positions, and the highest position given out.
    const auto copyRecords = [&f](sqlite3* to, const StoredForm& form) {
        if (Status s = f.allowed(Env::Step::Write); !s.ok()) return s;
        Statement read, last, insert;
        int rc = read.prepare(f.db, "SELECT pos, data FROM records ORDER BY pos");
        if (rc == SQLITE_OK) rc = last.prepare(f.db, schema::kLastPositionSql);
        if (rc != SQLITE_OK) return schema::fromSqlite(f.db, rc);
        if (rc = insert.prepare(to, schema::insertAtSql(f.decl.keys.size())); rc != SQLITE_OK)
            return schema::fromSqlite(to, rc);
        std::vector<unsigned char> record(static_cast<std::size_t>(f.decl.recordSize), 0);
        std::string scratch;
        std::vector<std::optional<std::string>> keys(f.decl.keys.size());
        const int posParameter = static_cast<int>(f.decl.keys.size() + 2);
        while ((rc = read.step()) == SQLITE_ROW) {
            const std::string_view old = read.columnBytes(1);
            if (Status s = f.form.check(old); !s.ok()) return s;
            f.form.decode(old, record.data());
            std::string_view data;
            if (Status s = form.encode(record.data(), scratch, data); !s.ok()) return s;
            insert.reset();
            insert.bindBlob(1, data.data(), static_cast<int>(data.size()));
            const unsigned char* keyed = form.keyed(data, record.data());
            for (std::size_t i = 0; i < keys.size(); ++i) {
                keys[i] = form.key(i, keyed);
                insert.bindKey(static_cast<int>(i + 2), keys[i]);
            }
            insert.bindInt(posParameter, read.columnInt(0));
            if (const int done = insert.step(); done != SQLITE_DONE)
                return schema::fromSqlite(to, done);
        }
        if (rc != SQLITE_DONE) return schema::fromSqlite(f.db, rc);
        if (rc = last.step(); rc != SQLITE_ROW) return schema::fromSqlite(f.db, rc);
        const sqlite3_int64 highest = last.columnInt(0);
        last.reset();
        if (Status s = schema::setLastPosition(to, highest); !s.ok()) return s;
        return f.allowed(Env::Step::Commit);
    };

    f.interruptReads();
    const std::string target = f.openedPath;
    const int mode = f.mode;
    const std::int32_t current = f.current;
    const sqlite3_int64 walkedTo = f.scanAfter;
    FileLock next;  // the new file's, taken before the old one is given up
    bool closed = false;
    Status s = replaceWith(
        target,
        [&f, &form, &copyRecords](sqlite3* to, int) {
            if (Status s = f.allowed(Env::Step::Begin); !s.ok()) return s;
            // Read under one read transaction: the records and the last position agree.
            Status s = schema::exec(f.db, "BEGIN DEFERRED; SELECT count(*) FROM sqlite_schema;");
            if (s.ok())
                s = schema::createTables(
                    to, f.decl, form, [to, &form, &copyRecords] { return copyRecords(to, form); });
            if (!sqlite3_get_autocommit(f.db)) schema::exec(f.db, "COMMIT");
            return s;
        },
        [&](const std::string& temp) {
            if (Status s = next.acquire(temp, mode); !s.ok()) return s;
            f.closeKeepingLock();
            closed = true;
            return Status::OK();
        });
    if (s.ok()) f.lock.takeOver(next);
    // Opened again: the new file in its place, or the old one where it could not be moved.
    if (closed) {
        env().beforeOperation(*this, "open");
        Status reopened = f.open(mode, false, true);
        if (s.ok()) s = reopened;
        if (reopened.ok()) {
            f.current = current;
            f.scanAfter = walkedTo;
        }
    }
    f.explained(s).report();
}

}  // namespace driver
