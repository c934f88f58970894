#include "platform/runtime/ini.h"

#include <fcntl.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/runtime/charset.h"
#include "platform/runtime/error.h"

namespace rt {
namespace {

// ---- reading and splitting ----------------------------------------------------------------

enum class ReadResult { Ok, Missing, Failed };

// The error of a settings file that is a named pipe, a device or a socket.
constexpr int kNotARegularFile = -1;
// The error of a settings file far larger than any the program writes (a few hundred bytes):
// reading and searching it would hold up every start.
constexpr int kTooLarge = -2;
constexpr off_t kLargestSettingsFile = 1 << 20;

ReadResult readFile(const std::string& path, std::string& content, int& error) {
    content.clear();
    // Non-blocking: a named pipe in the settings' place must not hold the program up.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        error = errno;
        return error == ENOENT || error == ENOTDIR ? ReadResult::Missing : ReadResult::Failed;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = ::fstat(fd, &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : kNotARegularFile;
        ::close(fd);
        return ReadResult::Failed;
    }
    if (st.st_size > kLargestSettingsFile) {
        error = kTooLarge;
        ::close(fd);
        return ReadResult::Failed;
    }
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            content.append(buffer, static_cast<std::size_t>(n));
            if (content.size() > static_cast<std::size_t>(kLargestSettingsFile)) {
                error = kTooLarge;  // it grew while it was read
                ::close(fd);
                content.clear();
                return ReadResult::Failed;
            }
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            error = errno;
            ::close(fd);
            return ReadResult::Failed;
        }
    }
    ::close(fd);
    return ReadResult::Ok;
}

// The lines of a file, each without its '\n' (a '\r' before it stays part of the line, so lines
// the program does not touch are written back byte for byte).
std::vector<std::string> splitLines(const std::string& content) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < content.size()) {
        const std::size_t end = content.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(content.substr(start));
            break;
        }
        lines.push_back(content.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
    return s;
}

char foldAscii(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (foldAscii(a[i]) != foldAscii(b[i])) return false;
    return true;
}

// "[name]": the name between the brackets, blanks around it removed.
bool sectionLine(std::string_view line, std::string_view& name) {
    const std::string_view t = trim(line);
    if (t.empty() || t.front() != '[') return false;
    const std::size_t close = t.find(']');
    if (close == std::string_view::npos) return false;
    name = trim(t.substr(1, close - 1));
    return true;
}

// "key=value": the key without the blanks around it, the value as it stands after the '='
// (without the line's '\r'). Comments (';', '#') are not entries.
bool entryLine(std::string_view line, std::string_view& key, std::string_view& value,
               std::size_t& valueStart) {
    const std::string_view t = trim(line);
    if (t.empty() || t.front() == ';' || t.front() == '#' || t.front() == '[') return false;
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) return false;
    key = trim(line.substr(0, eq));
    if (key.empty()) return false;
    valueStart = eq + 1;
    value = line.substr(valueStart);
    if (!value.empty() && value.back() == '\r') value.remove_suffix(1);
    return true;
}

// Lines before the first "[section]" belong to the section named "".
struct Found {
    bool section = false;  // a line of the section exists (or the file has a preamble)
    std::size_t entry = std::string::npos;  // the line holding the key
    std::size_t valueStart = 0;
    std::size_t insertAt = 0;  // after the last entry of the section's first part
};

Found find(const std::vector<std::string>& lines, std::string_view section, std::string_view key) {
    Found found;
    bool inSection = section.empty();
    bool firstSegment = inSection;  // the first segment of the section gets new keys
    found.section = inSection;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string_view name;
        std::string_view k;
        std::string_view v;
        std::size_t start = 0;
        if (sectionLine(lines[i], name)) {
            if (inSection) firstSegment = false;
            inSection = equalsIgnoringCase(name, section);
            if (inSection && !found.section) {
                found.section = true;
                firstSegment = true;
                found.insertAt = i + 1;
            }
        } else if (inSection && entryLine(lines[i], k, v, start)) {
            if (equalsIgnoringCase(k, key)) {
                found.entry = i;
                found.valueStart = start;
                return found;
            }
            if (firstSegment) found.insertAt = i + 1;
        }
    }
    return found;
}

// ---- writing --------------------------------------------------------------------------------

std::string parentOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// Creates the folder and its parents (mode 0700, as the user's configuration folders are).
bool makeFolders(const std::string& dir, int& error) {
    struct stat st {};
    if (::stat(dir.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return true;
        error = ENOTDIR;
        return false;
    }
    const std::string parent = parentOf(dir);
    if (parent != dir && !makeFolders(parent, error)) return false;
    if (::mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST) return true;
    error = errno;
    return false;
}

bool writeAll(int fd, const std::string& content) {
    std::size_t done = 0;
    while (done < content.size()) {
        const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Writes the content beside `path` and renames it over the file, so a reader sees either the
// old file or the new one, never a part. Keeps the mode of the file it replaces.
bool replaceFile(const std::string& path, const std::string& content, bool existed, int& error) {
    const std::string dir = parentOf(path);
    const std::size_t slash = path.rfind('/');
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string temp = dir + "/." + base + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        error = errno;
        return false;
    }
    mode_t mode;
    struct stat st {};
    if (existed && ::stat(path.c_str(), &st) == 0) {
        mode = st.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    bool ok = ::fchmod(fd, mode) == 0 && writeAll(fd, content) && ::fsync(fd) == 0;
    if (!ok) error = errno;
    if (::close(fd) != 0 && ok) {
        error = errno;
        ok = false;
    }
    if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
        error = errno;
        ok = false;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    // Make the rename itself durable; a folder that cannot be synced is no failure of the write.
    const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

// Where a write goes: through a symbolic link to the file it names, so the link stays.
std::string writeTarget(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        if (char* real = ::realpath(path.c_str(), nullptr)) {
            std::string target(real);
            ::free(real);
            return target;
        }
    }
    return path;
}

bool hasLineBreak(std::string_view s) {
    return s.find('\n') != std::string_view::npos || s.find('\r') != std::string_view::npos;
}

void fail(int error) {
    if (error == kNotARegularFile)
        setFileError(EINVAL, "Not a regular file");
    else if (error == kTooLarge)
        setFileError(EFBIG,
                     "The settings file is larger than any settings file of the program (over "
                     "1 MB); it was neither read nor changed");
    else
        setFileError(error, std::strerror(error));
}

}  // namespace

std::string configFolder() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/Scrivelander";
    const char* home = std::getenv("HOME");
    if (home && home[0] != '\0') return std::string(home) + "/.config/Scrivelander";
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && pw->pw_dir[0] != '\0')
        return std::string(pw->pw_dir) + "/.config/Scrivelander";
    return ".config/Scrivelander";
}

std::string iniPath(std::string_view file) {
    if (file.find('/') != std::string_view::npos) return std::string(file);
    return configFolder() + "/" + std::string(file);
}

std::string getIni(std::string_view section, std::string_view key, std::string_view defaultValue,
                   std::string_view file) {
    std::string content;
    int error = 0;
    switch (readFile(iniPath(file), content, error)) {
        case ReadResult::Missing:
            clearError();
            return std::string(defaultValue);
        case ReadResult::Failed:
            fail(error);
            return std::string(defaultValue);
        case ReadResult::Ok:
            break;
    }
    clearError();
    const std::vector<std::string> lines = splitLines(content);
    const Found found = find(lines, trim(section), trim(key));
    if (found.entry == std::string::npos) return std::string(defaultValue);
    std::string_view value = std::string_view(lines[found.entry]).substr(found.valueStart);
    if (!value.empty() && value.back() == '\r') value.remove_suffix(1);
    // Older versions of the program wrote their values in Windows-1252.
    return isUtf8(value) ? std::string(value) : toUtf8(value);
}

void putIni(std::string_view section, std::string_view key, std::string_view value,
            std::string_view file) {
    section = trim(section);
    key = trim(key);
    // What the file could not hold as one line, or would read back as another line.
    if (key.empty() || hasLineBreak(section) || hasLineBreak(key) || hasLineBreak(value) ||
        section.find(']') != std::string_view::npos || key.find('=') != std::string_view::npos ||
        key.front() == '[' || key.front() == ';' || key.front() == '#' || !isUtf8(section) ||
        !isUtf8(key) || !isUtf8(value)) {
        setError(BadValue);
        return;
    }

    const std::string path = writeTarget(iniPath(file));
    std::string content;
    int error = 0;
    const ReadResult read = readFile(path, content, error);
    if (read == ReadResult::Failed) return fail(error);

    std::vector<std::string> lines = splitLines(content);
    const std::size_t firstBreak = content.find('\n');
    const std::string eol =
        firstBreak != std::string::npos && firstBreak > 0 && content[firstBreak - 1] == '\r' ? "\r"
                                                                                             : "";
    const Found found = find(lines, section, key);
    if (found.entry != std::string::npos) {
        std::string& line = lines[found.entry];
        const bool cr = !line.empty() && line.back() == '\r';
        line.resize(found.valueStart);
        line.append(value);
        if (cr) line += '\r';
    } else {
        std::string entry = std::string(key) + "=" + std::string(value) + eol;
        if (found.section) {
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(found.insertAt),
                         std::move(entry));
        } else {
            if (!lines.empty() && !trim(lines.back()).empty()) lines.push_back(eol);
            lines.push_back("[" + std::string(section) + "]" + eol);
            lines.push_back(std::move(entry));
        }
    }

    std::string updated;
    for (const std::string& line : lines) {
        updated += line;
        updated += '\n';
    }
    if (read == ReadResult::Ok && updated == content) return clearError();

    if (!makeFolders(parentOf(path), error)) return fail(error);
    if (!replaceFile(path, updated, read == ReadResult::Ok, error)) return fail(error);
    clearError();
}

}  // namespace rt
