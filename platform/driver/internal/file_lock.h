#pragma once
// The share locks of an open data file, and the one descriptor of the file that holds them.
//
// An open announces what it does and what it denies by read-locking marker bytes of the data file
// far beyond the bytes SQLite locks (SQLite uses 0x40000000 to 0x400001FF; ours start at
// 0x50000000): access-read, access-write, deny-read, deny-write. Having marked itself, it tests
// the opposite markers held by anyone else: write access against deny-write, read access against
// deny-read, deny-write against access-write, deny-read against access-read. A conflict gives 32.
// Two opens racing each other may both fail, never both succeed, because each marks before it
// tests.
//
// The locks are open-file-description locks where the system has them (Linux), so they belong to
// the descriptor, not to the process: two Files of one process exclude each other too, and a fork
// child that inherits the descriptor shares the parent's lock. Elsewhere they are process-wide
// POSIX locks.
//
// SQLite keeps POSIX locks on the same file, and the system drops all of a process's POSIX locks on
// a file when any descriptor of it is closed. So a released FileLock unlocks its markers but keeps
// its descriptor parked while any other FileLock of this process has the same file; the parked
// descriptors are closed with the last one. Nothing else in the driver opens a data file outside
// SQLite.

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>

#include "platform/driver/internal/status.h"

struct stat;

namespace driver {

class FileLock {
public:
    FileLock() = default;
    ~FileLock() { release(); }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Opens `path` and takes the share locks of `mode` (access in the low nibble: 0 read, 1 write,
    // 2 read/write; sharing in the high nibble: 0x00 and 0x20 deny write, 0x10 deny all, 0x30 deny
    // read, 0x40 deny none). Errors: 75 unknown mode; 2 missing file; 32 a conflicting open
    // elsewhere; 90 any other system failure (a folder gives EISDIR, a named pipe, device or
    // socket is refused with EINVAL and what it is, without waiting on it).
    Status acquire(const std::string& path, int mode);
    // Drops the locks (and, when no other FileLock of the process has the file, the descriptor).
    void release();
    // Drops this lock's own locks and takes over `other`'s (its file, its locks and what it
    // noted), without a moment in which `other`'s file is unlocked; `other` then holds nothing.
    void takeOver(FileLock& other);
    bool held() const { return fd_ >= 0; }
    // Reads the first `size` bytes of the held file (fewer when it is shorter: `got`), through the
    // lock's own descriptor, so that no other descriptor of the file is ever opened and closed.
    Status readStart(char* bytes, std::size_t size, std::size_t& got) const;
    // Copies every byte of the held file to the end of `to`, through the lock's own descriptor
    // (in the kernel where the file system can, else in large blocks). The caller keeps writers
    // off the file meanwhile.
    Status copyInto(int to) const;

    // Notes what the held file is now: its identity, size, time of last change and SQLite's change
    // counter. Called after every change the driver makes, so that any other change shows.
    void noteContents();
    // OK while `path` still names the held file as noteContents() left it. Otherwise 90 in plain
    // words: ENOENT when nothing is at `path` any more (moved, renamed or deleted), ESTALE when
    // another file is there or, for a lock that denies writers, when the held file was written
    // by someone else (another class file copied over it in place). A lock that lets others
    // write checks only that the name still holds the file.
    Status stillTheFileAt(const std::string& path) const;

    // Whether `mode` asks for write access; false for an unknown mode.
    static bool writes(int mode);
    static bool validMode(int mode);

private:
    struct Contents {
        dev_t dev = 0;
        ino_t ino = 0;
        off_t size = 0;
        timespec modified{};
        std::uint32_t changeCounter = 0;
    };
    Status contents(Contents& now) const;

    int fd_ = -1;
    bool deniesWriters_ = false;
    Contents noted_;
};

// The refusal of something that is not a regular file: EISDIR for a folder, else EINVAL naming
// what it is ("Not a regular file: it is a named pipe").
Status notAFile(const struct stat& st);

// Refuses (90, EEXIST) the files beside the data file `path` that SQLite would read with it but
// the driver never leaves there: a write-ahead log (`-wal`) or its shared memory (`-shm`), of any
// kind and size, since SQLite plays a log into the file whatever the file's header says; and a
// journal (`-journal`) that is not a regular file. Each is looked at with lstat and never opened,
// so a named pipe cannot hold the program up. The text names the file and what to do.
Status strayFilesBeside(const std::string& path);

// Refuses (90, EEXIST) a hot journal beside the data file `path` that another database left:
// SQLite would play it back into the data file at its first read. `header` holds the data file's
// first bytes (at least 100 to compare anything). A journal is another database's when its page
// size differs from the file's, or when the image of the first page it holds carries another
// application identity. A journal of the file itself passes, and so does one that cannot be
// told (it holds no first page among its first records), so a dead writer's journal is always
// played back.
Status journalOfAnotherDatabase(const std::string& path, const unsigned char* header,
                                std::size_t size);

}  // namespace driver
