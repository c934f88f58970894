#pragma once
// The lock file of an open class: a small file beside the data file (`<name>.lock`) that says
// which computer, which user and which copy of the program has the class open, and since when.
//
// The deny-write marker of File::open() is a lock of this computer's kernel: a copy on another
// computer, or behind a second mount of the same folder, never sees it. A lock file is seen by
// every copy that can see the folder, so a copy that finds one knows that the class is open
// elsewhere. It is made with O_CREAT|O_EXCL, so of two copies making it at once only one makes it.
//
// The file holds five lines of text: a heading, then `host <name>`, `user <name>`, `pid <n>` and
// `since <seconds since 1970>`. A copy that finds a lock file reads it without following a link
// and without opening anything but a regular file, and reads at most kMostBytes of it, so a
// named pipe, a link or a huge file beside the class can neither hold the program up nor fill its
// memory. None of the operations touches the runtime's error state: the program decides what the
// teacher is told.

#include <sys/types.h>

#include <cstdint>
#include <string>

namespace driver {

// Who has a class open, as its lock file says.
struct LockHolder {
    std::string host;
    std::string user;
    long pid = 0;
    std::int64_t since = 0;  // seconds since 1970, UTC
};

class LockFile {
public:
    // What take() and takeOver() found.
    enum class Outcome {
        Taken,          // the lock file is this copy's until release()
        HeldHere,       // a running copy of the program on this computer has the class open
        HeldElsewhere,  // a copy on another computer has it open, or had it and never closed it
        Damaged,        // a regular file is there that does not say who has the class (empty,
                        // cut short, too large, not text): perhaps a lock of a copy that died
                        // while making it
        NotALockFile,   // a link, a folder, a named pipe, a device or a socket is there
        CannotMake,     // no lock file can be made (systemError(): EACCES, EROFS, ENOSPC, ...)
    };
    // The most bytes read of a lock file that was found.
    static constexpr std::size_t kMostBytes = 512;

    LockFile() = default;
    // Releases the lock file.
    ~LockFile();
    LockFile(const LockFile&) = delete;
    LockFile& operator=(const LockFile&) = delete;

    // The name of the lock file of the data file `dataFile`.
    static std::string nameFor(const std::string& dataFile);

    // Makes the lock file of `dataFile` for this copy (after releasing one held). A lock file of
    // this computer whose copy of the program is no longer running (its process is gone, or it
    // is another program now) is taken over without a word. Otherwise what is there is left as
    // it is and described by the outcome; holder() says who holds the class.
    Outcome take(const std::string& dataFile);
    // Replaces the lock file found by the last take() (HeldElsewhere or Damaged) by this copy's,
    // when it is still the one found; otherwise it describes what is there now, as take() does.
    // A lock file of a running copy on this computer, and anything that is not a regular file,
    // are never taken over (HeldHere, NotALockFile).
    Outcome takeOver();
    // Removes the lock file when this copy holds it and it is still the one this copy made (one
    // taken over by another computer meanwhile is left to it). A process forked from the holder
    // does not remove it.
    void release();

    bool held() const { return held_; }
    // The data file of the last take().
    const std::string& dataFile() const { return dataFile_; }
    // Who holds the class, as found by the last take() or takeOver().
    const LockHolder& holder() const { return holder_; }
    // The system's error number of CannotMake.
    int systemError() const { return systemError_; }

    // This computer's name and this user's name, as a lock file made here holds them.
    static std::string thisHost();
    static std::string thisUser();

    // A file at the lock file's name as lstat saw it: a take-over removes only the file found.
    struct Seen {
        dev_t dev = 0;
        ino_t ino = 0;
        off_t size = 0;
        time_t seconds = 0;
        long nanoseconds = 0;
        bool operator==(const Seen&) const = default;
    };

private:
    Outcome make();
    Outcome inspect();
    Outcome found(Outcome outcome);

    std::string dataFile_;
    std::string path_;
    bool held_ = false;
    pid_t madeBy_ = 0;
    std::string text_;  // what the lock file made holds, or the one found
    Seen seen_;         // the one found, as lstat saw it
    Outcome lastFound_ = Outcome::Taken;
    LockHolder holder_;
    int systemError_ = 0;
};

}  // namespace driver
