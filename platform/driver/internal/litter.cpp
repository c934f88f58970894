#include "platform/driver/internal/litter.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <string_view>

namespace driver::litter {
namespace {

constexpr std::string_view kMarker = ".new-";
constexpr std::size_t kUnique = 6;  // mkstemp's XXXXXX
constexpr std::string_view kJournal = "-journal";
constexpr char kDatabaseMagic[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f',
                                     'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};
constexpr unsigned char kJournalMagic[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};

bool isUnique(std::string_view s) {
    if (s.size() != kUnique) return false;
    for (char c : s)
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    return true;
}

// An open descriptor of a regular file of this user's at `path`, not followed through a link and
// not waited on; -1 for anything else.
int openOwn(const std::string& path, struct stat& st) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool startsWith(int fd, const void* magic, std::size_t size) {
    char bytes[16];
    return size <= sizeof bytes && ::pread(fd, bytes, size, 0) == static_cast<ssize_t>(size) &&
           std::memcmp(bytes, magic, size) == 0;
}

bool removeReplacement(const std::string& path) {
    struct stat st {};
    const int fd = openOwn(path, st);
    if (fd < 0) return false;
    bool removed = false;
    // Locked while it is removed: no copy can take it up meanwhile.
    if ((st.st_size == 0 || startsWith(fd, kDatabaseMagic, sizeof kDatabaseMagic)) &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        const std::string journal = path + std::string(kJournal);
        struct stat js {};
        if (const int j = openOwn(journal, js); j >= 0) {
            ::close(j);
            ::unlink(journal.c_str());
        }
        removed = ::unlink(path.c_str()) == 0;
    }
    ::close(fd);
    return removed;
}

// A journal whose replacement is gone (a run killed while it removed a failed one).
bool removeLoneJournal(const std::string& journal, const std::string& replacement) {
    struct stat st {};
    if (::lstat(replacement.c_str(), &st) == 0 || errno != ENOENT) return false;
    const int fd = openOwn(journal, st);
    if (fd < 0) return false;
    const bool ours = st.st_size > 0 && startsWith(fd, kJournalMagic, sizeof kJournalMagic);
    ::close(fd);
    return ours && ::unlink(journal.c_str()) == 0;
}

}  // namespace

int makeReplacement(const std::string& target, std::string& path) {
    const std::string pattern = target + std::string(kMarker) + std::string(kUnique, 'X');
    // Between mkstemp and the lock, another copy clearing litter may take the new file for an
    // empty one left by a killed run: then it is locked by that copy or gone, and another name
    // is tried.
    for (int attempt = 0; attempt < 8; ++attempt) {
        std::string name = pattern;
        const int fd = ::mkstemp(name.data());
        if (fd < 0) return -1;
        // A file system without flock() cannot mark it: it is written unmarked, as before.
        const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        if (!locked && errno != EWOULDBLOCK) {
            path = std::move(name);
            return fd;
        }
        struct stat held {};
        struct stat named {};
        if (locked && ::fstat(fd, &held) == 0 && ::lstat(name.c_str(), &named) == 0 &&
            held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
            path = std::move(name);
            return fd;
        }
        ::close(fd);
    }
    errno = EAGAIN;
    return -1;
}

int removeLeftReplacements(const std::string& target) {
    const std::size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "."
                               : slash == 0               ? "/"
                                                          : target.substr(0, slash);
    const std::string prefix =
        (slash == std::string::npos ? target : target.substr(slash + 1)) + std::string(kMarker);
    const std::string at = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return 0;
    int removed = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix) continue;
        std::string_view rest = name.substr(prefix.size());
        const bool journal =
            rest.size() == kUnique + kJournal.size() && rest.substr(kUnique) == kJournal;
        if (journal) rest = rest.substr(0, kUnique);
        if (!isUnique(rest)) continue;
        const std::string path = at + std::string(name);
        if (journal ? removeLoneJournal(path, path.substr(0, path.size() - kJournal.size()))
                    : removeReplacement(path))
            ++removed;
    }
    ::closedir(dir);
    return removed;
}

}  // namespace driver::litter
