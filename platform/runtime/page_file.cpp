/*
 * Turns a page of drawing items into bytes and back, stores those bytes in files, and looks after
 * the temporary folders such files live in. A page to be written is encoded, decoded again as a
 * check, written to a side file and renamed into place; a page to be read is loaded whole and goes
 * through the same decoder. The encoder checks nothing itself, so the decoder holds the rules of
 * the format for both directions. The folder functions share a map of open lock descriptors:
 * making a folder adds one, removing it closes it, and the clean-up of left folders passes over
 * those whose lock is still held.
 */
#include "platform/runtime/page_file.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/runtime/charset.h"
#include "platform/runtime/error.h"

namespace rt {
namespace {

constexpr char kMagic[4] = {'S', 'V', 'P', 'G'};
// In the order encodePage writes them: magic, version, two zero bytes, width, height and item
// count, 20 bytes in all.
constexpr std::size_t kHeaderBytes = 4 + 2 + 2 + 4 + 4 + 4;
// The smallest item (an image with an empty name): a count that would need more bytes than the
// file has is refused before anything is allocated for it.
constexpr std::size_t kSmallestItem = 1 + 16 + 2;
// Both text limits count bytes, not characters, since Reader::text compares them with the stored
// byte length.
constexpr std::uint32_t kMaxText = 65535;
constexpr std::uint32_t kMaxName = 255;
constexpr std::int32_t kMaxPage = 100000;         // 100 inches
constexpr std::int32_t kMaxCoordinate = 1000000;  // well off any page, far from overflow
constexpr int kMaxPoints = 1000;
constexpr int kMaxThickness = 10000;

// Builds the byte form of a page, with the lowest byte of each number first whatever the machine's
// own order: u16(0x1234) appends 0x34, then 0x12. It checks no range; writePageFile finds bad
// values by decoding the result.
class Writer {
public:
    void u8(std::uint8_t v) { out_.push_back(static_cast<char>(v)); }
    void u16(std::uint16_t v) {
        for (int i = 0; i < 2; ++i) u8(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    void u32(std::uint32_t v) {
        for (int i = 0; i < 4; ++i) u8(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    // Negative values go out as their two's complement bits, so -1 becomes four 0xFF bytes;
    // Reader::coordinate casts them back.
    void i32(std::int32_t v) { u32(static_cast<std::uint32_t>(v)); }
    void rect(const PageRect& r) { i32(r.x), i32(r.y), i32(r.width), i32(r.height); }
    void bytes(std::string_view s) { out_.append(s); }
    std::string take() { return std::move(out_); }

private:
    std::string out_;
};

// Reads from a byte range; every read checks what is left first. Once a read fails the reader
// stays failed and gives zeros, so a decoder can check once at the end of a step.
class Reader {
public:
    // Only a view is kept, so the bytes must outlive the reader.
    explicit Reader(std::string_view bytes) : in_(bytes) {}

    bool ok() const { return problem_.empty(); }
    const std::string& problem() const { return problem_; }
    std::size_t left() const { return in_.size() - at_; }
    // Keeps the first problem only: later ones usually just follow from it, and the first is what
    // decodePage reports.
    void fail(std::string what) {
        if (problem_.empty()) problem_ = std::move(what);
    }

    std::uint8_t u8() {
        if (!have(1)) return 0;
        return static_cast<std::uint8_t>(in_[at_++]);
    }
    std::uint16_t u16() {
        if (!have(2)) return 0;
        std::uint16_t v = 0;
        for (int i = 0; i < 2; ++i)
            v = static_cast<std::uint16_t>(v | static_cast<std::uint8_t>(in_[at_++]) << (8 * i));
        return v;
    }
    std::uint32_t u32() {
        if (!have(4)) return 0;
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= std::uint32_t{static_cast<std::uint8_t>(in_[at_++])} << (8 * i);
        return v;
    }
    // An out-of-range value is still returned; the failed state is what makes decodePage discard
    // it. Widths and heights pass through here too, so negative ones down to the limit are
    // accepted.
    std::int32_t coordinate() {
        const auto v = static_cast<std::int32_t>(u32());
        if (v < -kMaxCoordinate || v > kMaxCoordinate) fail("a position is off the page");
        return v;
    }
    // Separate statements fix the reading order, which must stay that of Writer::rect.
    PageRect rect() {
        PageRect r;
        r.x = coordinate();
        r.y = coordinate();
        r.width = coordinate();
        r.height = coordinate();
        return r;
    }
    // The limit is tested before the bytes left, so an absurd length is refused without a string
    // being made for it. A length of 0 is valid, even at the very end of the input.
    std::string text(std::uint32_t length, std::uint32_t limit) {
        if (length > limit) {
            fail("a text is longer than a page can hold");
            return {};
        }
        if (!have(length)) return {};
        std::string s(in_.substr(at_, length));
        at_ += length;
        if (!isUtf8(s)) fail("a text is not UTF-8");
        return s;
    }

private:
    // Compares with what is left instead of adding n to at_, which could overflow for a huge n. As
    // at_ moves only after this check, it never passes the end and left() cannot wrap.
    bool have(std::size_t n) {
        if (!ok()) return false;
        if (left() < n) {
            fail("the file ends too early");
            return false;
        }
        return true;
    }

    std::string_view in_;
    std::size_t at_ = 0;
    std::string problem_;
};

// Reads one item, field by field in the order encodePage writes it. Failures are left in the
// reader, and the item may then be half filled, so the caller must test ok() before using it. Text
// and Image return early; Line and Box break out to share the thickness check at the end.
void readItem(Reader& r, PageItem& item) {
    const std::uint8_t kind = r.u8();
    switch (kind) {
        case static_cast<std::uint8_t>(PageItem::Kind::Text): {
            item.kind = PageItem::Kind::Text;
            item.box = r.rect();
            item.clip = r.rect();
            const std::uint8_t align = r.u8();
            if (align > static_cast<std::uint8_t>(Align::Center)) r.fail("an alignment is unknown");
            item.align = static_cast<Align>(align);
            const std::uint8_t style = r.u8();
            // Bit 1 is bold and bit 2 italic, so 3 is both; a higher bit is refused, not dropped.
            if (style > 3) r.fail("a font style is unknown");
            item.bold = style & 1;
            item.italic = style & 2;
            item.points = r.u16();
            if (r.ok() && (item.points < 1 || item.points > kMaxPoints))
                r.fail("a font size is out of range");
            item.color = r.u32();
            // The inner call reads the length before text() reads the bytes. The face has a 16-bit
            // length and the text a 32-bit one, as in encodePage.
            item.face = r.text(r.u16(), kMaxName);
            item.text = r.text(r.u32(), kMaxText);
            return;
        }
        case static_cast<std::uint8_t>(PageItem::Kind::Line):
            item.kind = PageItem::Kind::Line;
            item.box = r.rect();
            item.color = r.u32();
            item.thickness = r.u16();
            break;
        case static_cast<std::uint8_t>(PageItem::Kind::Box):
            item.kind = PageItem::Kind::Box;
            item.box = r.rect();
            item.color = r.u32();
            item.fill = r.u32();
            item.thickness = r.u16();
            break;
        case static_cast<std::uint8_t>(PageItem::Kind::Image):
            item.kind = PageItem::Kind::Image;
            item.box = r.rect();
            item.text = r.text(r.u16(), kMaxName);
            return;
        default:
            r.fail("an item of an unknown kind");
            return;
    }
    if (item.thickness > kMaxThickness) r.fail("a line is thicker than a page");
}

// Takes the code as an argument because clean-up calls such as close and unlink may change errno
// before the error is reported. The text reads like "No space left on device (writing /tmp/x)".
void setSystemError(int code, const std::string& doing) {
    setFileError(code, std::string(std::strerror(code)) + " (" + doing + ")");
}

// A write may take only part of the bytes, so the view shrinks by what was taken until nothing is
// left. On failure the reason is in errno, which the caller must save before any other call.
bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // A write of nothing sets no errno and would repeat forever, so it is turned into an
        // error.
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace

// The pointers lead into `items`, in page order, and hold only while the page lives and its items
// are neither added to, removed nor moved.
std::vector<const PageItem*> PageFile::texts() const {
    std::vector<const PageItem*> out;
    for (const PageItem& item : items)
        if (item.kind == PageItem::Kind::Text) out.push_back(&item);
    return out;
}

// The field order here must match decodePage and readItem exactly. Sizes and numbers are narrowed
// by casts without a check, so a caller that needs a readable result has to decode it, as
// writePageFile does. A change of layout needs a new kPageFileVersion, as the decoder accepts no
// other.
std::string encodePage(const PageFile& page) {
    Writer w;
    w.bytes(std::string_view(kMagic, 4));
    w.u16(kPageFileVersion);
    // Two bytes that decodePage reads past without looking at their value.
    w.u16(0);
    w.u32(static_cast<std::uint32_t>(page.width));
    w.u32(static_cast<std::uint32_t>(page.height));
    w.u32(static_cast<std::uint32_t>(page.items.size()));
    for (const PageItem& item : page.items) {
        w.u8(static_cast<std::uint8_t>(item.kind));
        w.rect(item.box);
        switch (item.kind) {
            case PageItem::Kind::Text:
                w.rect(item.clip);
                w.u8(static_cast<std::uint8_t>(item.align));
                w.u8(static_cast<std::uint8_t>((item.bold ? 1 : 0) | (item.italic ? 2 : 0)));
                w.u16(static_cast<std::uint16_t>(item.points));
                w.u32(item.color);
                w.u16(static_cast<std::uint16_t>(item.face.size()));
                w.bytes(item.face);
                w.u32(static_cast<std::uint32_t>(item.text.size()));
                w.bytes(item.text);
                break;
            case PageItem::Kind::Line:
                w.u32(item.color);
                w.u16(static_cast<std::uint16_t>(item.thickness));
                break;
            case PageItem::Kind::Box:
                w.u32(item.color);
                w.u32(item.fill);
                w.u16(static_cast<std::uint16_t>(item.thickness));
                break;
            case PageItem::Kind::Image:
                w.u16(static_cast<std::uint16_t>(item.text.size()));
                w.bytes(item.text);
                break;
        }
    }
    return w.take();
}

// Empties `page` first and fills it only after the last check, so a failure never leaves part of a
// page in it. The items are built in `read` and moved over at the end. Sets the error state either
// way.
bool decodePage(std::string_view bytes, PageFile& page) {
    page = PageFile{};
    Reader r(bytes);
    PageFile read;
    if (bytes.size() > kMaxPageFileBytes) r.fail("the file is too large to be a page");
    if (r.ok() && (bytes.size() < kHeaderBytes || std::memcmp(bytes.data(), kMagic, 4) != 0))
        r.fail("the file is not a page of a report");
    // Steps over the magic, already compared above; on a reader that has failed this does nothing.
    for (int i = 0; i < 4; ++i) r.u8();
    if (const std::uint16_t version = r.u16(); r.ok() && version != kPageFileVersion)
        r.fail("the page was written in version " + std::to_string(version) +
               " of page files, and this program reads only version " +
               std::to_string(kPageFileVersion));
    r.u16();
    const std::uint32_t width = r.u32();
    const std::uint32_t height = r.u32();
    // The sizes are compared unsigned, so a width of -1, encoded as 4294967295, fails the upper
    // limit.
    if (r.ok() && (width < 1 || width > kMaxPage || height < 1 || height > kMaxPage))
        r.fail("the page size is out of range");
    const std::uint32_t count = r.u32();
    // This bounds the reserve below by the real size of the input: with 100 bytes left at most 100
    // / 19 = 5 items can follow, so a count of 6 is refused.
    if (r.ok() && (count > r.left() / kSmallestItem || count > kMaxPageItems))
        r.fail("the page counts more items than it holds");
    if (r.ok()) {
        read.width = static_cast<int>(width);
        read.height = static_cast<int>(height);
        read.items.reserve(count);
        for (std::uint32_t i = 0; i < count && r.ok(); ++i) readItem(r, read.items.emplace_back());
    }
    // Left-over bytes mean the count and the items disagree, so the page is refused rather than
    // cut short.
    if (r.ok() && r.left() != 0) r.fail("the file goes on after its last item");
    if (!r.ok()) {
        setError(InvalidDataFile, "Invalid page file: " + r.problem());
        return false;
    }
    page = std::move(read);
    clearError();
    return true;
}

// The bytes go to a side file that is renamed over `path` only once it is written and closed, so a
// failed write leaves an earlier page at `path` as it was.
bool writePageFile(const std::string& path, const PageFile& page) {
    const std::string bytes = encodePage(page);
    // A page the reader would refuse is never written.
    if (PageFile check; !decodePage(bytes, check)) {
        // error() is the decoder's message; it is read while the arguments are built, before
        // setError replaces it.
        setError(BadValue, "The page holds more than a page file can: " + error());
        return false;
    }
    // In the same folder as the target, because rename cannot move a file to another file system.
    // O_TRUNC clears what an interrupted write may have left under this name.
    const std::string part = path + ".part";
    const int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        setSystemError(errno, "writing " + path);
        return false;
    }
    bool ok = writeAll(fd, bytes);
    int code = ok ? 0 : errno;
    // A close can report a write error that came late. It counts only if nothing failed before, so
    // the first error is the one reported.
    if (::close(fd) != 0 && ok) {
        ok = false;
        code = errno;
    }
    if (ok && std::rename(part.c_str(), path.c_str()) != 0) {
        ok = false;
        code = errno;
    }
    if (!ok) {
        ::unlink(part.c_str());
        setSystemError(code, "writing " + path);
        return false;
    }
    clearError();
    return true;
}

// `page` is emptied at once and stays empty on every failure. A missing file gets its own error,
// FileNotFound, apart from the other reasons a file cannot be opened.
bool readPageFile(const std::string& path, PageFile& page) {
    page = PageFile{};
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            setError(FileNotFound, "File Not Found: " + path);
        else
            setSystemError(errno, "reading " + path);
        return false;
    }
    struct stat st {};
    std::string bytes;
    bool ok = ::fstat(fd, &st) == 0;
    int code = ok ? 0 : errno;
    // The size is checked before the buffer is made, so a huge file costs no memory. Folders and
    // devices are refused here as well.
    if (ok &&
        (!S_ISREG(st.st_mode) || static_cast<std::uint64_t>(st.st_size) > kMaxPageFileBytes)) {
        ::close(fd);
        setError(InvalidDataFile, "Invalid page file: " + path + " is not a page of a report");
        return false;
    }
    if (ok) {
        bytes.resize(static_cast<std::size_t>(st.st_size));
        std::size_t got = 0;
        while (got < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                ok = false;
                code = errno;
                break;
            }
            if (n == 0) break;  // the file shrank while it was read: decoding says what is missing
            got += static_cast<std::size_t>(n);
        }
        // Cuts off the zeros that resize put where no bytes arrived, so the decoder sees only what
        // was read.
        bytes.resize(got);
    }
    ::close(fd);
    if (!ok) {
        setSystemError(code, "reading " + path);
        return false;
    }
    return decodePage(bytes, page);
}

namespace {

// The slash lets the name be appended straight to a root; mkdtemp replaces the six X's.
constexpr std::string_view kFolderName = "/svl-XXXXXX";
constexpr const char* kLockName = "/owner.lock";

// The lock files of this process's page folders, by folder: each holds an exclusive lock for as
// long as its folder is in use. The lock dies with the process, however it ends, which is how a
// later start tells a folder left by a killed run from one in use.
std::map<std::string, int>& folderLocks() {
    // The map owns the descriptors: makePageFolder adds one under the exact path it returns, and
    // removePageFolder closes and erases it.
    static std::map<std::string, int> locks;
    return locks;
}

// Whether `name` is one that makePageFolder gives: "svl-" and mkdtemp's six letters or digits.
bool isPageFolderName(std::string_view name) {
    const std::string_view prefix = kFolderName.substr(1, 4);
    // Ten characters without the slash: "svl-a1B2c3" passes, "svl-a1B2c" does not.
    if (name.size() != kFolderName.size() - 1 || name.substr(0, prefix.size()) != prefix)
        return false;
    for (char c : name.substr(prefix.size()))
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    return true;
}

// In order of preference. If TMPDIR is itself /tmp the folder is listed twice, which costs only a
// second try or scan.
std::vector<std::string> temporaryRoots() {
    std::vector<std::string> roots;
    if (const char* tmp = std::getenv("TMPDIR"); tmp && *tmp) roots.emplace_back(tmp);
    roots.emplace_back("/tmp");
    return roots;
}

}  // namespace

// Tries the roots in order and takes the first where the folder, its mode and its lock all
// succeed; a failed try removes what it made before the next. `folder` is set only on success.
bool makePageFolder(const std::vector<std::string>& roots, std::string& folder) {
    bool tried = false;
    int lastCode = ENAMETOOLONG;
    std::string lastRoot;
    for (std::string root : roots) {
        while (root.size() > 1 && root.back() == '/') root.pop_back();
        if (root.empty()) continue;
        lastRoot = root;
        // Leaves room for the 11 characters of the folder name and for a page name, so that page
        // paths stay within the limit.
        if (root.size() + kFolderName.size() + kPageNameLength > kMaxPagePathLength) continue;
        std::string pattern = root + std::string(kFolderName);
        tried = true;
        // mkdtemp writes the chosen name into `pattern`, which from here on is the real path of
        // the folder.
        if (::mkdtemp(pattern.data()) == nullptr) {
            lastCode = errno;
            continue;
        }
        // mkdtemp makes it 0700; said again so that no umask or file system can leave it open.
        if (::chmod(pattern.c_str(), 0700) != 0) {
            lastCode = errno;
            ::rmdir(pattern.c_str());
            continue;
        }
        const std::string lockPath = pattern + kLockName;
        // The lock belongs to this open descriptor, so it must stay open as long as the folder is
        // in use. O_CLOEXEC keeps a program started by this one from inheriting it and holding the
        // lock after this process has ended.
        const int lock =
            ::open(lockPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (lock < 0 || ::flock(lock, LOCK_EX | LOCK_NB) != 0) {
            lastCode = errno;
            if (lock >= 0) ::close(lock);
            ::unlink(lockPath.c_str());
            ::rmdir(pattern.c_str());
            continue;
        }
        folderLocks()[pattern] = lock;
        folder = pattern;
        clearError();
        return true;
    }
    // No root was short enough, so no system call has failed and the message gives the longest
    // root that would fit.
    if (!tried) {
        setFileError(ENAMETOOLONG,
                     "The temporary folder " + lastRoot +
                         " has too long a path for the pages of a report (at most " +
                         std::to_string(kMaxPagePathLength - kFolderName.size() - kPageNameLength) +
                         " characters)");
    } else {
        setSystemError(lastCode, "making a folder for the pages of a report in " + lastRoot);
    }
    return false;
}

bool makePageFolder(std::string& folder) {
    return makePageFolder(temporaryRoots(), folder);
}

// Number 7 gives "/page00007.svp". Five digits is the least width, not the most: 123456 is written
// in full, and the buffer has room for any int.
std::string pagePath(const std::string& folder, int number) {
    char name[32];
    std::snprintf(name, sizeof name, "/page%05d.svp", number);
    return folder + name;
}

// An empty name counts as done and leaves the error state alone; a folder that is already gone is
// no error either. The lock is released even if the removal failed, and only then is the failure
// reported.
bool removePageFolder(const std::string& folder) {
    if (folder.empty()) return true;
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    // The lock goes last, so the folder is never seen unlocked while it is being emptied.
    if (const auto lock = folderLocks().find(folder); lock != folderLocks().end()) {
        ::close(lock->second);
        folderLocks().erase(lock);
    }
    if (ec) {
        setSystemError(ec.value(), "removing the pages of a report in " + folder);
        return false;
    }
    clearError();
    return true;
}

// Removes page folders whose process has ended and returns how many went completely. Roots or
// folders that cannot be opened or removed are passed over, and the error state is not set.
int removeLeftPageFolders(const std::vector<std::string>& roots) {
    int removed = 0;
    for (std::string root : roots) {
        while (root.size() > 1 && root.back() == '/') root.pop_back();
        DIR* dir = root.empty() ? nullptr : ::opendir(root.c_str());
        if (!dir) continue;
        while (const dirent* entry = ::readdir(dir)) {
            if (!isPageFolderName(entry->d_name)) continue;
            const std::string folder = root + "/" + entry->d_name;
            // Only a private folder of this user's, never a link to one.
            struct stat st {};
            if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) ||
                st.st_uid != ::geteuid() || (st.st_mode & 0777) != 0700)
                continue;
            // Without its lock file it is not a page folder; locked, it is in use.
            const std::string lockPath = folder + kLockName;
            // Reading is enough for flock. The file is not created if missing, since its presence
            // is part of the test.
            const int lock = ::open(lockPath.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
            if (lock < 0) continue;
            struct stat ls {};
            // Getting the lock shows that no running process holds it. This process's own folders
            // are passed over too, because flock conflicts between separate opens even within one
            // process. The lock is kept until the removal is over, so two clean-ups do not empty
            // the same folder at once.
            if (::fstat(lock, &ls) == 0 && S_ISREG(ls.st_mode) && ls.st_uid == ::geteuid() &&
                ::flock(lock, LOCK_EX | LOCK_NB) == 0) {
                std::error_code ec;
                std::filesystem::remove_all(folder, ec);
                if (!ec) ++removed;
            }
            ::close(lock);
        }
        ::closedir(dir);
    }
    return removed;
}

// Looks in the same roots makePageFolder uses by default; a folder made under a different TMPDIR
// is not found.
int removeLeftPageFolders() {
    return removeLeftPageFolders(temporaryRoots());
}

}  // namespace rt
