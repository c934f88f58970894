#include "platform/driver/lock_file.h"

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <string_view>

namespace driver {

namespace {

constexpr std::string_view kHeading = "Scrivelander lock file: this class is open";

// Whether `value` may stand in a lock file's line and in a message: text without control
// characters, not empty, not longer than a host or user name can be.
bool plainText(const std::string& value) {
    if (value.empty() || value.size() > 128) return false;
    for (const unsigned char c : value)
        if (c < 0x20 || c == 0x7f) return false;
    return true;
}

bool parseNumber(const std::string& text, long long& out) {
    if (text.empty() || text.size() > 19) return false;
    out = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
        out = out * 10 + (c - '0');
    }
    return true;
}

// The holder a lock file's text names; false for text that is not a whole lock file.
bool parse(std::string_view text, LockHolder& holder) {
    bool host = false, user = false, pid = false, since = false, heading = false;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        if (end == std::string_view::npos) return false;  // cut short
        const std::string line(text.substr(0, end));
        text.remove_prefix(end + 1);
        if (!heading) {
            if (line != kHeading) return false;
            heading = true;
            continue;
        }
        const std::size_t space = line.find(' ');
        if (space == std::string::npos) return false;
        const std::string key = line.substr(0, space);
        const std::string value = line.substr(space + 1);
        long long number = 0;
        if (key == "host" && plainText(value)) {
            holder.host = value;
            host = true;
        } else if (key == "user" && plainText(value)) {
            holder.user = value;
            user = true;
        } else if (key == "pid" && parseNumber(value, number) && number > 0 &&
                   number <= 0x7fffffff) {
            holder.pid = static_cast<long>(number);
            pid = true;
        } else if (key == "since" && parseNumber(value, number)) {
            holder.since = number;
            since = true;
        } else {
            return false;
        }
    }
    return host && user && pid && since;
}

// The program file a process runs, "" when it cannot be known (another user's process).
std::string programOf(const std::string& process) {
    char buffer[4096];
    const ssize_t n = ::readlink(("/proc/" + process + "/exe").c_str(), buffer, sizeof buffer);
    if (n <= 0 || static_cast<std::size_t>(n) >= sizeof buffer) return "";
    std::string program(buffer, static_cast<std::size_t>(n));
    // A program file replaced while it runs (an update) is still the program.
    constexpr std::string_view kDeleted = " (deleted)";
    if (program.ends_with(kDeleted)) program.resize(program.size() - kDeleted.size());
    return program;
}

// Whether process `pid` of this computer is a running copy of this program. A process that is
// there but cannot be looked into counts as one: only a lock that is surely stale is taken over.
bool runningCopy(long pid) {
    if (pid == static_cast<long>(::getpid())) return true;
    if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno != EPERM) return false;
    const std::string theirs = programOf(std::to_string(pid));
    if (theirs.empty()) return true;
    return theirs == programOf("self");
}

bool writeAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

LockFile::Seen seen(const struct stat& st) {
    return {st.st_dev, st.st_ino, st.st_size, st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
}

// Reads the regular file at `path` into `text`: false when it is anything else, cannot be read
// or holds more than LockFile::kMostBytes. Never waits on what is put there meanwhile
// (O_NONBLOCK, and what was opened must be a regular file) and never follows a link.
bool readLock(const std::string& path, std::string& text) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat opened {};
    char bytes[LockFile::kMostBytes + 1];
    ssize_t got = -1;
    if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) &&
        static_cast<std::size_t>(opened.st_size) <= LockFile::kMostBytes)
        got = ::read(fd, bytes, sizeof bytes);
    ::close(fd);
    if (got < 0 || static_cast<std::size_t>(got) > LockFile::kMostBytes) return false;
    text.assign(bytes, static_cast<std::size_t>(got));
    return true;
}

}  // namespace

LockFile::~LockFile() {
    release();
}

std::string LockFile::nameFor(const std::string& dataFile) {
    return dataFile + ".lock";
}

std::string LockFile::thisHost() {
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return "this computer";
    return name;
}

std::string LockFile::thisUser() {
    if (const passwd* entry = ::getpwuid(::geteuid()); entry != nullptr && entry->pw_name)
        return entry->pw_name;
    if (const char* user = std::getenv("USER"); user != nullptr && plainText(user)) return user;
    return "user " + std::to_string(::geteuid());
}

LockFile::Outcome LockFile::take(const std::string& dataFile) {
    release();
    dataFile_ = dataFile;
    path_ = nameFor(dataFile);
    holder_ = {};
    systemError_ = 0;
    // A file without a name has no place for its lock (".lock" would land in whatever folder
    // the program runs in): it cannot be made, as beside a missing file's folder.
    if (dataFile.empty()) {
        systemError_ = ENOENT;
        return Outcome::CannotMake;
    }
    const Outcome outcome = make();
    if (outcome != Outcome::HeldHere || runningCopy(holder_.pid) || holder_.host != thisHost())
        return outcome;
    // This computer's copy that made it has ended without removing it.
    lastFound_ = Outcome::HeldElsewhere;
    return takeOver();
}

LockFile::Outcome LockFile::takeOver() {
    if (held_) return Outcome::Taken;
    if (lastFound_ != Outcome::HeldElsewhere && lastFound_ != Outcome::Damaged) return inspect();
    // The lock file found is moved aside under a name of this process's, so that of two copies
    // taking it over at once only one moves it; a lock file made meanwhile by a third copy (its
    // text differs: another computer, process or time) is put back.
    const std::string aside = path_ + ".old-" + std::to_string(::getpid());
    if (::rename(path_.c_str(), aside.c_str()) != 0) {
        if (errno != ENOENT) {
            systemError_ = errno;
            return Outcome::CannotMake;
        }
    } else {
        struct stat st {};
        std::string now;
        const bool same = ::lstat(aside.c_str(), &st) == 0 && seen(st) == seen_ &&
                          (text_.empty() || (readLock(aside, now) && now == text_));
        if (!same) {
            ::rename(aside.c_str(), path_.c_str());
            return inspect();
        }
        ::unlink(aside.c_str());
    }
    return make();
}

LockFile::Outcome LockFile::make() {
    const int fd =
        ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (errno == EEXIST) return inspect();
        systemError_ = errno;
        return Outcome::CannotMake;
    }
    LockHolder me{thisHost(), thisUser(), static_cast<long>(::getpid()),
                  static_cast<std::int64_t>(std::time(nullptr))};
    const std::string text = std::string(kHeading) + "\nhost " + me.host + "\nuser " + me.user +
                             "\npid " + std::to_string(me.pid) + "\nsince " +
                             std::to_string(me.since) + "\n";
    if (!writeAll(fd, text) || ::fsync(fd) != 0) {
        systemError_ = errno != 0 ? errno : EIO;
        ::close(fd);
        ::unlink(path_.c_str());
        return Outcome::CannotMake;
    }
    if (::close(fd) != 0) {
        systemError_ = errno;
        ::unlink(path_.c_str());
        return Outcome::CannotMake;
    }
    held_ = true;
    madeBy_ = ::getpid();
    text_ = text;
    holder_ = me;
    return Outcome::Taken;
}

LockFile::Outcome LockFile::inspect() {
    holder_ = {};
    struct stat st {};
    if (::lstat(path_.c_str(), &st) != 0) {
        // Removed since: made anew.
        if (errno == ENOENT) return make();
        systemError_ = errno;
        return Outcome::CannotMake;
    }
    if (!S_ISREG(st.st_mode)) return found(Outcome::NotALockFile);
    seen_ = seen(st);
    text_.clear();
    if (!readLock(path_, text_)) return found(Outcome::Damaged);
    if (!parse(text_, holder_)) {
        holder_ = {};
        return found(Outcome::Damaged);
    }
    return found(holder_.host == thisHost() ? Outcome::HeldHere : Outcome::HeldElsewhere);
}

LockFile::Outcome LockFile::found(Outcome outcome) {
    lastFound_ = outcome;
    return outcome;
}

void LockFile::release() {
    if (!held_) return;
    held_ = false;
    if (madeBy_ != ::getpid()) return;
    std::string now;
    if (readLock(path_, now) && now == text_) ::unlink(path_.c_str());
}

}  // namespace driver
