/*
 * Decides who may have a data file open together, using advisory locks on four marker bytes that
 * every cooperating open sets and tests, and recognises files or changes that did not come from
 * the driver. An open turns its mode into marks, sets them, then looks for contradicting marks of
 * others; the descriptor stays in a process-wide list until no lock on that file needs it. The
 * same descriptor serves to read the file, copy it and compare it with the state last noted. The
 * checks on neighbouring files need no lock and work from paths alone.
 */
#include "platform/driver/internal/file_lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace driver {
namespace {

// Locks may lie past the end of a file, so the markers take no space in it and are never written.
// Each is one byte: DenyWrite, number 3, is the byte at 0x50000003.
constexpr off_t kMarkerBase = 0x50000000;
// The order matters: the value is the offset from kMarkerBase, the index into Wants::marks and the
// index into kOpposite in acquire().
enum Marker { AccessRead, AccessWrite, DenyRead, DenyWrite, MarkerCount };

#ifdef F_OFD_SETLK
// These locks belong to the open file description, so two opens within one process conflict as two
// processes would.
constexpr int kSetLock = F_OFD_SETLK;
constexpr int kGetLock = F_OFD_GETLK;
#else
// These locks belong to the process: its own opens do not conflict with one another, and closing
// any descriptor of the file drops them all.
constexpr int kSetLock = F_SETLK;
constexpr int kGetLock = F_GETLK;
#endif

struct flock range(short type, off_t start, off_t length) {
    struct flock f {};
    f.l_type = type;
    f.l_whence = SEEK_SET;
    f.l_start = start;
    f.l_len = length;
    f.l_pid = 0;  // must be 0 for open-file-description locks
    return f;
}

int retryEintr(int fd, int cmd, struct flock* f) {
    int rc;
    do rc = ::fcntl(fd, cmd, f);
    while (rc < 0 && errno == EINTR);
    return rc;
}

// Descriptors of files this process holds, by file identity, for the deferred close.
struct Held {
    dev_t dev;
    ino_t ino;
    int fd;
    // The lock was released but the descriptor is still open, waiting for the last user of the
    // same file in this process.
    bool parked;
};
std::vector<Held>& heldFiles() {
    static std::vector<Held> held;
    return held;
}

struct Wants {
    bool marks[MarkerCount] = {};
};

// The low four bits give the access (0 read, 1 write, 2 both), the next four what others are
// denied. 0x12 sets all four marks; 0x40 sets only AccessRead. On false, `w` may be partly filled
// and must not be used.
bool decode(int mode, Wants& w) {
    const int access = mode & 0x0F;
    const int share = mode & 0xF0;
    if ((mode & ~0xFF) != 0 || access > 2) return false;
    w.marks[AccessRead] = access != 1;
    w.marks[AccessWrite] = access != 0;
    switch (share) {
        case 0x00:
        case 0x20:
            w.marks[DenyWrite] = true;
            break;
        case 0x10:
            w.marks[DenyWrite] = w.marks[DenyRead] = true;
            break;
        case 0x30:
            w.marks[DenyRead] = true;
            break;
        case 0x40:
            break;
        default:
            return false;
    }
    return true;
}

}  // namespace

// Expects a file already known not to be regular; a regular one would be described as a special
// file.
Status notAFile(const struct stat& st) {
    if (S_ISDIR(st.st_mode)) return Status::systemErrno(EISDIR);
    const char* what = S_ISFIFO(st.st_mode)   ? "a named pipe"
                       : S_ISCHR(st.st_mode)  ? "a character device"
                       : S_ISBLK(st.st_mode)  ? "a block device"
                       : S_ISSOCK(st.st_mode) ? "a socket"
                                              : "a special file";
    return Status::system(EINVAL, std::string("Not a regular file: it is ") + what);
}

// Uses lstat(), so a symbolic link counts as present even when it points nowhere. A regular
// "-journal" passes, since SQLite may need it to roll back a dead writer's changes;
// journalOfAnotherDatabase() looks inside it.
Status strayFilesBeside(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::string shown = path.substr(slash == std::string::npos ? 0 : slash + 1);
    const auto inTheWay = [&](const char* suffix, const std::string& what) {
        return Status::system(EEXIST, "Beside it lies \"" + shown + suffix + "\", " + what +
                                          ": move that file to another folder and try again");
    };
    struct stat st {};
    if (::lstat((path + "-wal").c_str(), &st) == 0)
        return inTheWay("-wal",
                        "a log that Scrivelander did not write and that would change the "
                        "class file");
    if (::lstat((path + "-shm").c_str(), &st) == 0)
        return inTheWay("-shm",
                        "a shared-memory file that Scrivelander did not write and that "
                        "would change how the class file is read");
    if (::lstat((path + "-journal").c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        const char* what = S_ISDIR(st.st_mode)    ? "a folder"
                           : S_ISLNK(st.st_mode)  ? "a symbolic link"
                           : S_ISFIFO(st.st_mode) ? "a named pipe"
                           : S_ISCHR(st.st_mode)  ? "a character device"
                           : S_ISBLK(st.st_mode)  ? "a block device"
                           : S_ISSOCK(st.st_mode) ? "a socket"
                                                  : "a special file";
        return inTheWay("-journal", std::string("which has the name of the class file's journal "
                                                "but is ") +
                                        what);
    }
    return Status::OK();
}

namespace {

std::uint32_t bigEndian32(const unsigned char* b) {
    // Each byte is widened before its shift, so that a high first byte is not shifted into the
    // sign of an int.
    return static_cast<std::uint32_t>(b[0]) << 24 | static_cast<std::uint32_t>(b[1]) << 16 |
           static_cast<std::uint32_t>(b[2]) << 8 | b[3];
}

bool powerOfTwoPage(std::uint32_t n) {
    // A power of two shares no bit with the number below it: 4096 & 4095 is 0, while 1536 & 1535
    // is 1024.
    return n >= 512 && n <= 65536 && (n & (n - 1)) == 0;
}

// Reads `size` bytes at `offset`; false where the file ends before them or cannot be read.
bool readAt(int fd, std::uint64_t offset, unsigned char* bytes, std::size_t size) {
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = ::pread(fd, bytes + got, size - got, static_cast<off_t>(offset + got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        got += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

// Reports a journal only on positive evidence: a different page size, or a different application
// id in its image of page 1. A journal that is missing, unreadable or inconclusive gives OK.
Status journalOfAnotherDatabase(const std::string& path, const unsigned char* header,
                                std::size_t size) {
    constexpr unsigned char kDatabaseMagic[] = "SQLite format 3";
    // The size compared includes the string's closing zero, which is part of the 16-byte magic.
    if (size < 100 || std::memcmp(header, kDatabaseMagic, sizeof kDatabaseMagic) != 0)
        return Status::OK();  // nothing to compare with: the schema checks decide
    // The size is a big-endian 16-bit number, 0x10 0x00 being 4096; 65536 does not fit and is
    // stored as 1.
    const std::uint32_t pageSize =
        header[16] == 0 && header[17] == 1 ? 65536u : (std::uint32_t{header[16]} << 8 | header[17]);
    const std::uint32_t applicationId = bigEndian32(header + 68);

    const std::string journalPath = path + "-journal";
    const int fd = ::open(journalPath.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return Status::OK();  // gone, or not to be opened: SQLite finds the same
    struct stat st {};
    unsigned char start[28];
    constexpr unsigned char kJournalMagic[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};
    bool foreign = false;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && readAt(fd, 0, start, sizeof start) &&
        std::memcmp(start, kJournalMagic, sizeof kJournalMagic) == 0) {
        const std::uint32_t sector = bigEndian32(start + 20);
        const std::uint32_t journalPage = bigEndian32(start + 24);
        if (powerOfTwoPage(journalPage) && journalPage != pageSize) {
            foreign = true;
        } else if (powerOfTwoPage(journalPage) && powerOfTwoPage(sector)) {
            // The first page's image in the journal, if it holds one among its first records,
            // names the database it was taken from: the same file has the same identity.
            constexpr int kRecordsLooked = 64;
            // A record is a 4-byte page number, the page and a 4-byte checksum. With 4096-byte
            // pages and a 512-byte sector, records begin at 512, 4616, 8720 and so on.
            const std::uint64_t record = std::uint64_t{journalPage} + 8;
            for (int i = 0; i < kRecordsLooked; ++i) {
                const std::uint64_t at = sector + record * static_cast<std::uint64_t>(i);
                unsigned char page[4], id[4];
                if (!readAt(fd, at, page, sizeof page)) break;
                // Only page 1 carries the database header, and so the application id.
                if (bigEndian32(page) != 1) continue;
                // Skips the record's page number, then goes to the id's place in the header, the
                // same 68 as above.
                if (readAt(fd, at + 4 + 68, id, sizeof id))
                    foreign = bigEndian32(id) != applicationId;
                break;
            }
        }
    }
    ::close(fd);
    if (!foreign) return Status::OK();
    const std::size_t slash = path.rfind('/');
    const std::string shown = path.substr(slash == std::string::npos ? 0 : slash + 1);
    return Status::system(EEXIST, "Beside it lies \"" + shown +
                                      "-journal\", the journal of another database, which would "
                                      "change the class file: move that file to another folder "
                                      "and try again");
}

// A file shorter than `size` is no failure: `got` tells how many bytes were read.
Status FileLock::readStart(char* bytes, std::size_t size, std::size_t& got) const {
    got = 0;
    while (got < size) {
        const ssize_t n = ::pread(fd_, bytes + got, size - got, static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return Status::systemErrno(errno);
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    return Status::OK();
}

// Copies from the file's first byte to its end, writing at the current offset of `to`. The offset
// of fd_ is neither used nor moved. Flushing to the disk is left to the caller.
Status FileLock::copyInto(int to) const {
    off_t from = 0;
    bool inKernel = true;
    std::vector<char> block;
    for (;;) {
        ssize_t n = -1;
        if (inKernel) {
            n = ::copy_file_range(fd_, &from, to, nullptr, std::size_t{1} << 30, 0);
            if (n < 0 &&
                (errno == EXDEV || errno == ENOSYS || errno == EOPNOTSUPP || errno == EINVAL)) {
                // The kernel cannot copy between these files. The loop goes on by hand from
                // `from`, which matches the offset of `to`, so a switch after a partial copy loses
                // and repeats nothing.
                inKernel = false;
                continue;
            }
        } else {
            if (block.empty()) block.resize(std::size_t{1} << 20);
            n = ::pread(fd_, block.data(), block.size(), from);
            // write() may take fewer bytes than offered, so the rest of the block is offered again
            // before the next read.
            for (ssize_t done = 0; n > 0 && done < n;) {
                const ssize_t put =
                    ::write(to, block.data() + done, static_cast<std::size_t>(n - done));
                if (put < 0 && errno == EINTR) continue;
                if (put < 0) return Status::systemErrno(errno);
                done += put;
            }
            if (n > 0) from += n;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return Status::systemErrno(errno);
        if (n == 0) return Status::OK();
    }
}

Status FileLock::contents(Contents& now) const {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return Status::systemErrno(errno);
    now.dev = st.st_dev;
    now.ino = st.st_ino;
    now.size = st.st_size;
    now.modified = st.st_mtim;
    // SQLite adds one to the big-endian counter at byte 24 of the header with every commit.
    unsigned char header[28] = {};
    std::size_t got = 0;
    if (Status s = readStart(reinterpret_cast<char*>(header), sizeof header, got); !s.ok())
        return s;
    now.changeCounter = static_cast<std::uint32_t>(header[24]) << 24 |
                        static_cast<std::uint32_t>(header[25]) << 16 |
                        static_cast<std::uint32_t>(header[26]) << 8 | header[27];
    return Status::OK();
}

// Has to run after each change the driver makes itself; otherwise, with writers denied,
// stillTheFileAt() takes that change for another program's. If the file cannot be read, the
// earlier note stays.
void FileLock::noteContents() {
    if (fd_ < 0) return;
    Contents now;
    if (contents(now).ok()) noted_ = now;
}

Status FileLock::stillTheFileAt(const std::string& path) const {
    if (fd_ < 0) return Status::OK();
    struct stat there {};
    if (::stat(path.c_str(), &there) != 0) {
        if (errno != ENOENT && errno != ENOTDIR) return Status::systemErrno(errno);
        return Status::system(ENOENT,
                              "The class file is no longer where it was opened: another program "
                              "moved, renamed or deleted it, and nothing was saved. Open it again "
                              "from where it is now");
    }
    Contents now;
    if (Status s = contents(now); !s.ok()) return s;
    // The path is looked up afresh while fd_ still refers to the file opened, so another file
    // renamed into its place shows as a different inode even when its bytes are equal.
    const bool sameFile = there.st_dev == noted_.dev && there.st_ino == noted_.ino;
    // With writers denied, any change the driver did not note was made by someone else.
    const bool unchanged = now.size == noted_.size &&
                           now.modified.tv_sec == noted_.modified.tv_sec &&
                           now.modified.tv_nsec == noted_.modified.tv_nsec &&
                           now.changeCounter == noted_.changeCounter;
    // When other writers are admitted, changed contents are expected and only the file's identity
    // counts.
    const bool same = sameFile && (unchanged || !deniesWriters_);
    if (same) return Status::OK();
    return Status::system(ESTALE,
                          "The class file on the disk is no longer the one that was opened: "
                          "another program replaced it or wrote into it, and nothing was saved. "
                          "Open the file again to see what it holds now");
}

bool FileLock::validMode(int mode) {
    Wants w;
    return decode(mode, w);
}

bool FileLock::writes(int mode) {
    Wants w;
    return decode(mode, w) && w.marks[AccessWrite];
}

// Gives up the lock held before, even if the new mode is then refused. A failure leaves this
// object holding nothing.
Status FileLock::acquire(const std::string& path, int mode) {
    release();
    Wants w;
    if (!decode(mode, w)) return Status::error(rt::BadValue);
    // Read-only is enough: the markers are read locks, and the tests only ask. Non-blocking, so
    // that a named pipe or a device given as the file cannot hold the program up in open().
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return errno == ENOENT ? Status::error(rt::FileNotFound) : Status::systemErrno(errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const Status refused = ::fstat(fd, &st) != 0 ? Status::systemErrno(errno) : notAFile(st);
        ::close(fd);
        return refused;
    }
    fd_ = fd;
    deniesWriters_ = w.marks[DenyWrite];
    noted_ = {};
    // Listed before any mark is set, because release() finds the descriptor here when a later step
    // fails.
    heldFiles().push_back({st.st_dev, st.st_ino, fd, false});

    // All marks are set before any test. If each open tested first, two could both find nothing
    // and then both go ahead; this way at least one sees the other, though both may be refused.
    for (int m = 0; m < MarkerCount; ++m) {
        if (!w.marks[m]) continue;
        struct flock f = range(F_RDLCK, kMarkerBase + m, 1);
        if (retryEintr(fd_, kSetLock, &f) != 0) {
            const int err = errno;
            release();
            return err == EAGAIN || err == EACCES ? Status::error(rt::FileLocked)
                                                  : Status::systemErrno(err);
        }
    }
    // Each mark conflicts with the opposite marker held by any other open.
    constexpr Marker kOpposite[MarkerCount] = {DenyRead, DenyWrite, AccessRead, AccessWrite};
    // With an open in mode 0x02 holding AccessRead, AccessWrite and DenyWrite, a second in 0x40
    // tests DenyRead and gets in, while one in 0x42 also tests DenyWrite and is refused.
    for (int m = 0; m < MarkerCount; ++m) {
        if (!w.marks[m]) continue;
        // Asks as a writer, because a write lock conflicts even with the read locks used as marks.
        // The open's own marks are not reported, so 0x12 does not refuse itself.
        struct flock f = range(F_WRLCK, kMarkerBase + kOpposite[m], 1);
        if (retryEintr(fd_, kGetLock, &f) != 0) {
            const int err = errno;
            release();
            return Status::systemErrno(err);
        }
        if (f.l_type != F_UNLCK) {
            release();
            return Status::error(rt::FileLocked);
        }
    }
    return Status::OK();
}

// The descriptor's entry in heldFiles() stays valid, since only the owner changes. `other` is left
// empty, so its release() does nothing.
void FileLock::takeOver(FileLock& other) {
    release();
    fd_ = other.fd_;
    deniesWriters_ = other.deniesWriters_;
    noted_ = other.noted_;
    other.fd_ = -1;
}

// Drops the marks at once but may keep the descriptor: closing it would also drop the
// process-owned locks SQLite holds on the same file through another connection.
void FileLock::release() {
    if (fd_ < 0) return;
    struct flock f = range(F_UNLCK, kMarkerBase, MarkerCount);
    retryEintr(fd_, kSetLock, &f);

    auto& held = heldFiles();
    dev_t dev{};
    ino_t ino{};
    for (Held& h : held)
        if (h.fd == fd_) {
            h.parked = true;
            dev = h.dev;
            ino = h.ino;
        }
    fd_ = -1;
    bool stillUsed = false;
    for (const Held& h : held)
        if (h.dev == dev && h.ino == ino && !h.parked) stillUsed = true;
    // With two locks on one file, releasing the first only parks its descriptor; releasing the
    // second closes both.
    if (stillUsed) return;
    for (auto it = held.begin(); it != held.end();) {
        if (it->dev == dev && it->ino == ino) {
            ::close(it->fd);
            it = held.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace driver
