#pragma once
// What File and View share inside the driver.

#include <sqlite3.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/driver/collator.h"
#include "platform/driver/env.h"
#include "platform/driver/file.h"
#include "platform/driver/internal/file_lock.h"
#include "platform/driver/internal/statement.h"
#include "platform/driver/internal/status.h"
#include "platform/driver/internal/stored_form.h"

namespace driver {

struct File::Impl {
    FileDeclaration decl;
    const Collator* collator = &plainCollator();
    StoredForm form;  // of decl, in the version of the file open (the first while none is)
    unsigned char* record;
    std::string stored;  // a record encoded for a write, while the write binds it
    std::function<std::string()> name;

    // Open state. The lock is taken before the connection opens and released after it closes.
    sqlite3* db = nullptr;
    FileLock lock;
    std::string openedPath;          // the name the file had when it was opened
    int mode = kReadWriteDenyWrite;  // of the last open, also used by build()
    bool writable = false;
    std::string share;  // sharedFileSystemOf() the file when it was opened
    bool inTransaction = false;
    bool quickScan = false;
    std::int32_t current = 0;

    Statement insert, update, erase, get, scan, count, lastPosition, begin, commit, rollback;
    // Physical order: the position last read by next(); while `scanning`, the scan statement is
    // positioned right after it and next() just steps it.
    sqlite3_int64 scanAfter = 0;
    bool scanning = false;

    std::vector<View::Impl*> views;
    const File* self = nullptr;  // the File this is the inside of, as the environment knows it
    // What the environment says of a step about to change the file: OK, or the system's refusal.
    Status allowed(Env::Step step) const;

    // With `lockHeld`, `lock` already holds the file at name() in `mode` and is kept.
    Status open(int mode, bool forBuild, bool lockHeld = false);
    // On a shared file system: 46 when the records and the indexes disagree, as two computers
    // writing at once leave them; OK elsewhere.
    Status soundOnAShare();
    // A failure in words that say the file can no longer be reached, when that is what the
    // system's error means for this file; any other status as it is.
    Status explained(Status s) const;
    void closeConnection();
    // closeConnection() keeping the lock: no other open can have the file meanwhile.
    void closeKeepingLock();
    // Ends every read in progress before a write or a rollback; each resumes after the record it
    // read last.
    void interruptReads();
    // Runs one write statement, if the environment allows it.
    Status write(Statement& st);
    Status bindRecord(Statement& st, std::vector<std::optional<std::string>>& keys);
    // The physical walk of next() and nextWhere(): records `wanted` takes, filling `fields`.
    void walk(const std::function<bool(std::string_view record)>& wanted,
              const std::vector<int>& fields);
    Status applyCacheSize();
    // After a failed statement SQLite may have rolled the whole transaction back.
    void syncTransactionState();
    Status checkWritable() const;
    // For a writable open: OK while the name it was opened by still holds the file as the
    // driver's last change left it (see FileLock::stillTheFileAt).
    Status stillTheFileOpened() const;
    // 90 (EOVERFLOW) when the next position would pass the last one the program can address.
    Status roomForAnotherPosition();
};

struct View::Impl {
    File::Impl* file;
    std::vector<int> projection;  // field numbers
    std::vector<Tie> tiesChosen;  // by setTies(), for the next open()
    std::vector<Tie> ties;        // of this reading
    int key = -1;
    bool open = false;
    bool started = false;   // a record was read since open()
    bool stepping = false;  // `first` or `resume` is positioned after the last record read
    Statement first, resume;
    Statement* active = nullptr;
    std::string lastKey;  // of the last record the statements read
    sqlite3_int64 lastPos = 0;

    // With ties: the run of equal key values read ahead, in tie order, `given` of them given so
    // far, and the record read after it, which begins the next run. A run holds its records'
    // bytes while they fit in a bound and no write came; otherwise each record is read again by
    // `record` as it is given.
    struct Held {
        std::string ties;  // encodeTies() of the record
        sqlite3_int64 pos;
        std::string data;  // the record's bytes, while the run holds them
    };
    std::vector<Held> run;
    std::size_t given = 0;
    std::string runKey;
    bool holding = false;
    std::optional<Held> ahead;
    Statement record;  // keyRecordSql()

    // Steps the reading statement, starting or resuming it as needed; SQLite's result code.
    int step();
    // Reads the next run ahead; an empty run at the end of the data.
    Status readRun();
    // Fills the record buffer with a record read and makes it the current record.
    Status give(std::string_view data, sqlite3_int64 pos);

    // Drops the bytes the run holds: each record left is read again as it is given.
    void dropBytes() {
        for (Held& held : run) std::string().swap(held.data);
        holding = false;
    }
    void interrupt() {
        if (active) active->reset();
        stepping = false;
        // A write may change what was read ahead: the rest of the run, and the record after it.
        dropBytes();
        if (ahead) {
            lastPos = ahead->pos - 1;  // the reading resumes at that record
            ahead.reset();
        }
    }
    void closeStatements() {
        first.finalize();
        resume.finalize();
        record.finalize();
        run.clear();
        given = 0;
        ahead.reset();
        active = nullptr;
        stepping = false;
        open = false;
    }
};

}  // namespace driver
