/*
 * Keeps dated copies of a class file in a folder of its own under the user's data directory and
 * lets the teacher pick one of them. keepBackup takes a snapshot of the open file, then removes
 * the oldest copies beyond the number kept. A failure is not shown there: its text waits in
 * pendingFailure until tellBackupFailure is called, which shows one message in a run. For a
 * restore, backupsOf lists the copies newest first and chooseBackup returns the row picked from
 * that list. The file name is the only record of a backup's age, so writing, sorting and pruning
 * all depend on its format.
 */
#include "common/backups.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <tuple>
#include <utility>

#include "common/equates.h"
#include "platform/driver/file.h"
#include "platform/runtime/calendar.h"
#include "platform/runtime/charset.h"
#include "platform/runtime/dialogs.h"
#include "platform/runtime/error.h"
#include "platform/runtime/window.h"

namespace fs = std::filesystem;

namespace {

// The messages in keepBackup and its pruning speak of "the last ten" in words, so a change here
// needs one there.
constexpr std::size_t kKept = 10;
constexpr const char* kCaption = "Restore from Backup";

// Why the last backup asked for could not be kept, until it is told; and whether one was told in
// this run.
std::string pendingFailure;
bool failureTold = false;

// A relative path in either variable is ignored, so backups never land in whatever folder is
// current. An empty result means no place is known, and backupFolder passes it on as an empty
// string.
fs::path backupsRoot() {
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome != nullptr && dataHome[0] == '/')
        return fs::path(dataHome) / "scrivelander" / "backups";
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/') return {};
    return fs::path(home) / ".local" / "share" / "scrivelander" / "backups";
}

// A backup's name: its date and time, "2026-12-19 14.03.27", and " (2)", " (3)" ... for the
// next ones made in the same second; then ".svl".
constexpr std::size_t kStampLength = 19;

// Comparing stamps as text gives the order of time because the fields are zero-padded and run from
// year to second. The sequence is compared as a number, so " (10)" comes after " (9)".
struct Name {
    std::string stamp;
    int sequence = 1;
    bool operator<(const Name& other) const {
        return std::tie(stamp, sequence) < std::tie(other.stamp, other.sequence);
    }
};

// Decides which files pruning may delete, so it must accept what fileName writes. On false, name
// may already be partly filled.
bool parseName(const std::string& file, Name& name) {
    if (file.size() < kStampLength + 4 || !file.ends_with(".svl")) return false;
    const std::string stem = file.substr(0, file.size() - 4);
    int y, mo, d, h, mi, s;
    char tail = 0;
    // Six conversions are a bare stamp and seven a stamp with something after it, which is checked
    // below.
    if (std::sscanf(stem.c_str(), "%4d-%2d-%2d %2d.%2d.%2d%c", &y, &mo, &d, &h, &mi, &s, &tail) < 6)
        return false;
    name.stamp = stem.substr(0, kStampLength);
    name.sequence = 1;
    if (stem.size() == kStampLength) return true;
    int n = 0;
    char close = 0;
    // Building the suffix again and comparing rejects what sscanf lets through, such as " (02)" or
    // text after the bracket. A first backup has no number, hence nothing below 2.
    if (std::sscanf(stem.c_str() + kStampLength, " (%d%c", &n, &close) != 2 || close != ')' ||
        n < 2 || stem != name.stamp + " (" + std::to_string(n) + ")")
        return false;
    name.sequence = n;
    return true;
}

std::string fileName(const Name& name) {
    return name.stamp + (name.sequence > 1 ? " (" + std::to_string(name.sequence) + ")" : "") +
           ".svl";
}

// The backups in `folder`, oldest first. Files of other names are not the program's and are
// left alone.
std::vector<std::pair<Name, fs::path>> listed(const fs::path& folder) {
    std::vector<std::pair<Name, fs::path>> out;
    std::error_code ec;
    // With the error code given, a folder that cannot be opened yields no entries instead of an
    // exception, so the list is simply empty.
    for (const fs::directory_entry& e : fs::directory_iterator(folder, ec)) {
        Name name;
        if (e.is_regular_file(ec) && parseName(e.path().filename().string(), name))
            out.emplace_back(std::move(name), e.path());
    }
    std::sort(out.begin(), out.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    return out;
}

std::string twoDigits(int n) {
    return (n < 10 ? "0" : "") + std::to_string(n);
}

Name nameForNow() {
    const rt::CivilDate date = rt::civilDate(rt::today());
    // The clock is taken as hundredths of a second counted from 1: 5060701 gives 50607 seconds,
    // which is 14.03.27.
    const int seconds = std::max(0, (rt::clock() - 1) / 100);
    return {std::to_string(date.year) + "-" + twoDigits(date.month) + "-" + twoDigits(date.day) +
                " " + twoDigits(seconds / 3600) + "." + twoDigits(seconds / 60 % 60) + "." +
                twoDigits(seconds % 60),
            1};
}

// Makes the folders of `folder` that are missing, for the owner only. Folders that are there
// keep their permissions.
std::error_code makeFolder(const fs::path& folder) {
    std::error_code ec;
    fs::path built;
    for (const fs::path& part : folder) {
        built /= part;
        if (fs::is_directory(built, ec)) continue;
        // create_directory can return false without setting an error. Returning ec alone would
        // then look like success to the caller.
        if (!fs::create_directory(built, ec))
            return ec ? ec : std::make_error_code(std::errc::not_a_directory);
        fs::permissions(built, fs::perms::owner_all, ec);
        if (ec) return ec;
    }
    return {};
}

// What the teacher is told when no backup could be kept, after the reason.
constexpr const char* kNotKept =
    "|The class opens as usual, and the old versions of its entries stay in it until a backup "
    "can be kept. Make room on the disk, or make the folder writable. This is told once until "
    "Scrivelander is started again.";

// The first reason stays until tellBackupFailure takes it; later ones are dropped meanwhile.
void fail(const std::string& what) {
    if (pendingFailure.empty()) pendingFailure = what;
}

}  // namespace

// Only works out the name and creates nothing. The mark comes from the whole normalized path, so a
// class file that is moved or renamed gets a new folder and its earlier backups are not listed for
// it.
std::string backupFolder(const std::string& classFile) {
    const fs::path root = backupsRoot();
    if (root.empty()) return {};
    std::error_code ec;
    fs::path full = fs::absolute(classFile, ec);
    if (ec) full = classFile;
    const std::string whole = full.lexically_normal().string();
    // FNV-1a: a short mark that two paths of one name are told apart by.
    std::uint64_t mark = 14695981039346656037ull;
    for (const unsigned char c : whole) mark = (mark ^ c) * 1099511628211ull;
    char hex[9];
    // The two halves of the hash are folded into 32 bits: eight hex digits and the terminator fill
    // the array exactly.
    std::snprintf(hex, sizeof hex, "%08x", static_cast<unsigned>(mark ^ (mark >> 32)));
    return (root / (full.stem().string() + "-" + hex)).string();
}

// True means the snapshot was taken, even if an old backup could not be removed afterwards. Once
// the snapshot has been tried, the runtime error is put back to what it was on entry, so the
// caller's own error handling is not disturbed.
bool keepBackup(driver::File& file) {
    const rt::ErrorState before = rt::saveError();
    const std::string folder = backupFolder(file.name());
    const std::string className = rt::literal(file.name());
    if (folder.empty()) {
        fail("No backup of " + className +
             " could be kept: no folder for it is known (HOME is not set)." + kNotKept);
        return false;
    }
    if (const std::error_code ec = makeFolder(folder)) {
        fail("No backup of " + className + " could be kept: the folder " + rt::literal(folder) +
             " could not be made (" + rt::literal(ec.message()) + ")." + kNotKept);
        return false;
    }
    Name name = nameForNow();
    std::error_code ec;
    while (fs::exists(fs::path(folder) / fileName(name), ec)) ++name.sequence;
    file.snapshot((fs::path(folder) / fileName(name)).string());
    if (rt::errorCode() != 0) {
        // The reason must be read before restoreError replaces it.
        fail("No backup of " + className + " could be kept in the folder " + rt::literal(folder) +
             " (" + rt::literal(rt::reason()) + ")." + kNotKept);
        rt::restoreError(before);
        return false;
    }
    auto backups = listed(folder);
    // The list is oldest first: with 12 backups, indexes 0 and 1 go. Adding on the left avoids the
    // unsigned wrap that size() - kKept would give with fewer than ten.
    for (std::size_t i = 0; i + kKept < backups.size(); ++i) {
        // A file already gone returns false with no error and is not reported.
        if (!fs::remove(backups[i].second, ec) && ec)
            fail("The backup " + rt::literal(backups[i].second.string()) +
                 " is older than the last ten, but could not be removed (" +
                 rt::literal(ec.message()) +
                 ").|A new backup was kept, and the class opens as usual. This is told once "
                 "until Scrivelander is started again.");
    }
    rt::restoreError(before);
    return true;
}

void tellBackupFailure() {
    // The text is taken out even when it will not be shown, so nothing stale waits.
    const std::string what = std::exchange(pendingFailure, {});
    if (what.empty() || failureTold) return;
    failureTold = true;
    rt::message(what, "Backup", rt::Icon::Exclamation, rt::Button::Ok, rt::Button::Ok);
}

std::vector<Backup> backupsOf(const std::string& classFile) {
    std::vector<Backup> out;
    const std::string folder = backupFolder(classFile);
    if (folder.empty()) return out;
    auto backups = listed(folder);
    for (auto it = backups.rbegin(); it != backups.rend(); ++it) {
        std::string when = it->first.stamp;
        // Positions 13 and 16 are the dots of the time: "14.03.27" is shown as "14:03:27".
        when[13] = ':';
        when[16] = ':';
        if (it->first.sequence > 1) when += " (" + std::to_string(it->first.sequence) + ")";
        out.push_back({it->second.string(), std::move(when), countEntries(it->second.string())});
    }
    return out;
}

namespace {

std::string rowText(const Backup& b) {
    std::string held;
    if (!b.held.classFile)
        held = "not a class file";
    else if (!b.held.complete)
        held = std::to_string(b.held.entries) + " entries, then damaged";
    else
        held = b.held.entries == 1 ? std::string("1 entry")
                                   : std::to_string(b.held.entries) + " entries";
    // Position 10 is the space between date and time; a " (2)" stays with the time.
    return b.when.substr(0, 10) + "   " + b.when.substr(11) + "   " + held;
}

rt::WindowDeclaration restoreDeclaration(const std::string& className) {
    using rt::control;
    using rt::ControlKind;
    rt::WindowDeclaration w;
    w.caption = kCaption;
    w.width = 220;
    w.height = 130;
    w.icon = "rozev.bmp";
    w.controls = {
        control(ControlKind::Prompt, DialogFeq::STRING1, "&Backups of " + className + ":").at(8, 8),
        control(ControlKind::List, DialogFeq::BACKUPLIST)
            .at(8, 20, 204, 80)
            .named("Backups")
            .alert(rt::Key::MouseLeft2),
        control(ControlKind::Button, DialogFeq::OK, "&Restore...").at(110, 108, 48, 14).isDefault(),
        control(ControlKind::Button, DialogFeq::CANCEL, "&Cancel").at(164, 108, 48, 14),
    };
    return w;
}

}  // namespace

// Returns the row counted from 1, so the backup is backups[result - 1]; 0 means none was chosen.
std::size_t chooseBackup(const std::string& className, const std::vector<Backup>& backups) {
    std::vector<std::string> rows;
    for (const Backup& b : backups) rows.push_back(rowText(b));
    // The name as the prompt shows it: the file's name without its folder, an "&" in it shown
    // as itself.
    std::string shown;
    for (const char c : className.substr(className.rfind('/') + 1)) {
        shown += c;
        if (c == '&') shown += '&';
    }
    rt::WindowOf<DialogFeq> window(restoreDeclaration(shown));
    window.open();
    // The list reads straight from rows, which must stay unchanged while the window is open.
    window.setListSource(DialogFeq::BACKUPLIST,
                         {[&rows] { return rows.size(); },
                          [&rows](std::size_t row) { return std::string_view(rows[row - 1]); }});
    std::size_t chosen = 0;
    while (window.accept()) {
        if (window.event() == rt::Event::OpenWindow) {
            window.setIcon("rozev.bmp");
            window.select(DialogFeq::BACKUPLIST, 1);
        }
        const bool picked =
            (window.event() == rt::Event::Accepted && window.field() == DialogFeq::OK) ||
            (window.event() == rt::Event::AlertKey && window.field() == DialogFeq::BACKUPLIST);
        if (picked) {
            // With no row selected the window stays open.
            chosen = static_cast<std::size_t>(std::max(0, window.choice(DialogFeq::BACKUPLIST)));
            if (chosen != 0) break;
        }
        if (window.event() == rt::Event::Accepted && window.field() == DialogFeq::CANCEL) break;
    }
    window.close();
    return chosen;
}

void initBackupGlobals() {
    pendingFailure.clear();
    failureTold = false;
}
