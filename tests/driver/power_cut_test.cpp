// A power cut at any moment of a series of saves. A file system of the test's own sits between
// SQLite and the disk and records every write, truncation and sync of each file and every file
// made or deleted in the class's folder, with the syncs of that folder. From the record it makes
// each state the disk could be in after the power failed at any point: what a file had when it
// was last synced survives; what came after it is lost, kept, kept in part (torn at 4 KiB, or
// later writes without earlier ones); a file made or deleted since the folder's last sync may be
// undone. Every such state is opened through the driver, which must find each save it confirmed
// and nothing half of a save.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/driver/driver_test_support.h"

namespace {

using drivertest::EntryFile;

// ---- the record ---------------------------------------------------------------------------

struct Op {
    enum Kind { Create, Write, Truncate, Sync, Delete, FolderSync } kind;
    std::string name;          // Create, Delete
    int inode = 0;             // Create, Write, Truncate, Sync
    sqlite3_int64 offset = 0;  // Write: where; Truncate: the new size
    std::string bytes;         // Write
};

struct Recorder {
    std::string folder;  // only files in it are recorded
    std::vector<Op> ops;
    std::map<std::string, int> names;  // the folder as it is now: name -> inode
    int lastInode = 0;
    sqlite3_vfs* real = nullptr;
};
Recorder* recorder = nullptr;

struct RecordedFile {
    sqlite3_file base;
    sqlite3_file* real;
    int inode;  // 0: not in the recorded folder
    // The system's file layer syncs the folder at the first sync of a journal it created, so
    // that the journal's name is on the disk before the data file is written.
    bool folderSyncDue;
};

sqlite3_file* realOf(sqlite3_file* f) {
    return reinterpret_cast<RecordedFile*>(f)->real;
}
void record(Op op) {
    recorder->ops.push_back(std::move(op));
}

int fileClose(sqlite3_file* f) {
    return realOf(f)->pMethods->xClose(realOf(f));
}
int fileRead(sqlite3_file* f, void* out, int n, sqlite3_int64 at) {
    return realOf(f)->pMethods->xRead(realOf(f), out, n, at);
}
int fileWrite(sqlite3_file* f, const void* in, int n, sqlite3_int64 at) {
    const int rc = realOf(f)->pMethods->xWrite(realOf(f), in, n, at);
    if (const int inode = reinterpret_cast<RecordedFile*>(f)->inode; rc == SQLITE_OK && inode)
        record({Op::Write, "", inode, at, std::string(static_cast<const char*>(in), n)});
    return rc;
}
int fileTruncate(sqlite3_file* f, sqlite3_int64 size) {
    const int rc = realOf(f)->pMethods->xTruncate(realOf(f), size);
    if (const int inode = reinterpret_cast<RecordedFile*>(f)->inode; rc == SQLITE_OK && inode)
        record({Op::Truncate, "", inode, size, ""});
    return rc;
}
int fileSync(sqlite3_file* f, int flags) {
    auto* rf = reinterpret_cast<RecordedFile*>(f);
    const int rc = rf->real->pMethods->xSync(rf->real, flags);
    if (rc == SQLITE_OK && rf->inode) {
        record({Op::Sync, "", rf->inode, 0, ""});
        if (rf->folderSyncDue) record({Op::FolderSync, "", 0, 0, ""});
        rf->folderSyncDue = false;
    }
    return rc;
}
int fileSize(sqlite3_file* f, sqlite3_int64* size) {
    return realOf(f)->pMethods->xFileSize(realOf(f), size);
}
int fileLock(sqlite3_file* f, int level) {
    return realOf(f)->pMethods->xLock(realOf(f), level);
}
int fileUnlock(sqlite3_file* f, int level) {
    return realOf(f)->pMethods->xUnlock(realOf(f), level);
}
int fileReserved(sqlite3_file* f, int* out) {
    return realOf(f)->pMethods->xCheckReservedLock(realOf(f), out);
}
int fileControl(sqlite3_file* f, int op, void* arg) {
    return realOf(f)->pMethods->xFileControl(realOf(f), op, arg);
}
int fileSectorSize(sqlite3_file* f) {
    return realOf(f)->pMethods->xSectorSize(realOf(f));
}
int fileCharacteristics(sqlite3_file* f) {
    return realOf(f)->pMethods->xDeviceCharacteristics(realOf(f));
}

// Version 1: no shared memory and no memory mapping, so every change goes through xWrite.
const sqlite3_io_methods kRecordedMethods = {
    1,
    fileClose,
    fileRead,
    fileWrite,
    fileTruncate,
    fileSync,
    fileSize,
    fileLock,
    fileUnlock,
    fileReserved,
    fileControl,
    fileSectorSize,
    fileCharacteristics,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

bool inFolder(const char* path) {
    return path && std::strncmp(path, recorder->folder.c_str(), recorder->folder.size()) == 0;
}

int vfsOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
    auto* rf = reinterpret_cast<RecordedFile*>(f);
    rf->real = reinterpret_cast<sqlite3_file*>(rf + 1);
    rf->inode = 0;
    rf->folderSyncDue = false;
    const int rc = recorder->real->xOpen(recorder->real, name, rf->real, flags, outFlags);
    if (rc != SQLITE_OK) {
        if (rf->real->pMethods) rf->real->pMethods->xClose(rf->real);
        f->pMethods = nullptr;
        return rc;
    }
    f->pMethods = &kRecordedMethods;
    if (inFolder(name)) {
        auto it = recorder->names.find(name);
        if (it == recorder->names.end()) {
            it = recorder->names.emplace(name, ++recorder->lastInode).first;
            record({Op::Create, name, it->second, 0, ""});
        }
        rf->inode = it->second;
        rf->folderSyncDue = (flags & SQLITE_OPEN_CREATE) && (flags & SQLITE_OPEN_MAIN_JOURNAL);
    }
    return SQLITE_OK;
}

int vfsDelete(sqlite3_vfs*, const char* name, int syncFolder) {
    const int rc = recorder->real->xDelete(recorder->real, name, syncFolder);
    if (rc == SQLITE_OK && inFolder(name)) {
        recorder->names.erase(name);
        record({Op::Delete, name, 0, 0, ""});
        if (syncFolder) record({Op::FolderSync, "", 0, 0, ""});
    }
    return rc;
}

int vfsAccess(sqlite3_vfs*, const char* name, int flags, int* out) {
    return recorder->real->xAccess(recorder->real, name, flags, out);
}
int vfsFullPathname(sqlite3_vfs*, const char* name, int n, char* out) {
    return recorder->real->xFullPathname(recorder->real, name, n, out);
}
int vfsRandomness(sqlite3_vfs*, int n, char* out) {
    return recorder->real->xRandomness(recorder->real, n, out);
}
int vfsSleep(sqlite3_vfs*, int us) {
    return recorder->real->xSleep(recorder->real, us);
}
int vfsCurrentTime(sqlite3_vfs*, double* out) {
    return recorder->real->xCurrentTime(recorder->real, out);
}
int vfsLastError(sqlite3_vfs*, int n, char* out) {
    return recorder->real->xGetLastError(recorder->real, n, out);
}

// Makes SQLite's file layer the recording one while it lives; files of `folder` are recorded,
// the files already in it taken as they are on the disk.
class RecordingFileSystem {
public:
    RecordingFileSystem(const std::string& folder, const std::vector<std::string>& present) {
        rec_.folder = folder + "/";
        rec_.real = sqlite3_vfs_find(nullptr);
        for (const std::string& name : present) rec_.names[name] = ++rec_.lastInode;
        recorder = &rec_;
        vfs_.iVersion = 1;
        vfs_.szOsFile = static_cast<int>(sizeof(RecordedFile)) + rec_.real->szOsFile;
        vfs_.mxPathname = rec_.real->mxPathname;
        vfs_.zName = "recording";
        vfs_.xOpen = vfsOpen;
        vfs_.xDelete = vfsDelete;
        vfs_.xAccess = vfsAccess;
        vfs_.xFullPathname = vfsFullPathname;
        vfs_.xRandomness = vfsRandomness;
        vfs_.xSleep = vfsSleep;
        vfs_.xCurrentTime = vfsCurrentTime;
        vfs_.xGetLastError = vfsLastError;
        sqlite3_vfs_register(&vfs_, 1);
    }
    ~RecordingFileSystem() {
        sqlite3_vfs_unregister(&vfs_);
        sqlite3_vfs_register(rec_.real, 1);
        recorder = nullptr;
    }
    RecordingFileSystem(const RecordingFileSystem&) = delete;
    RecordingFileSystem& operator=(const RecordingFileSystem&) = delete;

    const Recorder& log() const { return rec_; }

private:
    Recorder rec_;
    sqlite3_vfs vfs_{};
};

// ---- the states after a power cut ------------------------------------------------------------

// What became of the writes since a file's last sync.
enum class Unsynced { Lost, Kept, TornAt4KiB, OnlyTheLast };
constexpr Unsynced kUnsynced[] = {Unsynced::Lost, Unsynced::Kept, Unsynced::TornAt4KiB,
                                  Unsynced::OnlyTheLast};

void apply(std::string& content, const Op& op, std::size_t limit = std::string::npos) {
    if (op.kind == Op::Truncate) {
        content.resize(static_cast<std::size_t>(op.offset));
        return;
    }
    const std::string bytes = op.bytes.substr(0, limit);
    const auto at = static_cast<std::size_t>(op.offset);
    if (content.size() < at + bytes.size()) content.resize(at + bytes.size());
    content.replace(at, bytes.size(), bytes);
}

using DiskState = std::map<std::string, std::string>;  // file name -> bytes

// The disk after the first `prefix` operations of the record, the power then failing.
DiskState afterPowerCut(const Recorder& rec, const std::map<std::string, std::string>& start,
                        std::size_t prefix, Unsynced unsynced, bool folderKept) {
    std::map<int, std::string> durable;
    std::map<int, std::vector<const Op*>> pending;
    // The folder as it was synced last, and as it is now; the files of the start are numbered as
    // the recorder numbered them.
    std::map<std::string, int> synced, now;
    int inode = 0;
    for (const auto& [name, bytes] : start) {
        synced[name] = ++inode;
        durable[inode] = bytes;
    }
    now = synced;
    for (std::size_t i = 0; i < prefix; ++i) {
        const Op& op = rec.ops[i];
        switch (op.kind) {
            case Op::Create:
                now[op.name] = op.inode;
                durable[op.inode].clear();
                break;
            case Op::Write:
            case Op::Truncate:
                pending[op.inode].push_back(&op);
                break;
            case Op::Sync:
                for (const Op* w : pending[op.inode]) apply(durable[op.inode], *w);
                pending[op.inode].clear();
                break;
            case Op::Delete:
                now.erase(op.name);
                break;
            case Op::FolderSync:
                synced = now;
                break;
        }
    }
    DiskState disk;
    for (const auto& [name, node] : folderKept ? now : synced) {
        std::string bytes = durable[node];
        const std::vector<const Op*>& writes = pending[node];
        for (std::size_t w = 0; w < writes.size(); ++w) {
            switch (unsynced) {
                case Unsynced::Lost:
                    break;
                case Unsynced::Kept:
                    apply(bytes, *writes[w]);
                    break;
                case Unsynced::TornAt4KiB:
                    apply(bytes, *writes[w], 4096);
                    break;
                case Unsynced::OnlyTheLast:
                    if (w + 1 == writes.size()) apply(bytes, *writes[w]);
                    break;
            }
        }
        disk[name.substr(rec.folder.size())] = std::move(bytes);
    }
    return disk;
}

// ---- the saves --------------------------------------------------------------------------------

constexpr int kSaves = 5;
constexpr int kEntriesBefore = 3;

std::string saveTitle(int n) {
    return "Save " + std::to_string(n);
}

// Save n rewrites the first entry's title to "Save n" and adds an entry; both or neither.
void save(EntryFile& f, int n) {
    f.file.begin();
    ASSERT_ERROR(0);
    f.file.get(1);
    ASSERT_ERROR(0);
    f.rec.TITLE = saveTitle(n);
    f.file.put();
    ASSERT_ERROR(0);
    f.add({.last = "Added", .title = saveTitle(n)});
    ASSERT_ERROR(0);
    f.file.commit();
    ASSERT_ERROR(0);
}

struct Tally {
    int states = 0;
    int unopenable = 0;
    int confirmedSaveMissing = 0;
    int halfASave = 0;
};

// Opens a state through the driver: the saves it holds, or -1 when it cannot be opened or holds
// half of one.
void check(const DiskState& disk, int confirmed, int version, Tally& tally) {
    drivertest::TempDir dir;
    for (const auto& [name, bytes] : disk) drivertest::writeBytes(dir.file(name), bytes);
    EntryFile f(dir.file("class.svl"));
    f.file.open();
    ++tally.states;
    if (rt::errorCode() != 0) {
        ++tally.unopenable;
        ADD_FAILURE() << "a state after a power cut does not open: " << drivertest::errorState();
        return;
    }
    EXPECT_EQ(f.file.version(), version);
    f.file.get(1);
    const std::string title = rt::errorCode() == 0 ? f.rec.TITLE.str() : "?";
    const std::int64_t records = f.file.records();
    f.file.close();
    int held = 0;
    for (int n = 1; n <= kSaves; ++n)
        if (title == saveTitle(n)) held = n;
    if (held < confirmed) ++tally.confirmedSaveMissing;
    if (records != kEntriesBefore + held) ++tally.halfASave;
}

// On a file of each version.
class PowerCut : public ::testing::TestWithParam<int> {};

TEST_P(PowerCut, NoStateAfterAPowerCutLosesAConfirmedSaveOrCannotBeOpened) {
    drivertest::TempDir dir;
    // SQLite names files by their full path, links resolved.
    const std::string folder = std::filesystem::canonical(dir.path()).string();
    const std::string path = folder + "/class.svl";
    drivertest::makeDataFile(path,
                             {{.last = "Adams", .title = "Holes"},
                              {.last = "Baker", .title = "Wonder"},
                              {.last = "Clark", .title = "Matilda"}},
                             GetParam());
    const std::map<std::string, std::string> start = {{path, drivertest::readBytes(path)}};

    std::vector<std::size_t> confirmedAt;  // the record's length when save n+1 was confirmed
    Recorder rec;
    {
        RecordingFileSystem fs(folder, {path});
        EntryFile f(path);
        f.file.open();
        ASSERT_ERROR(0);
        for (int n = 1; n <= kSaves; ++n) {
            save(f, n);
            confirmedAt.push_back(fs.log().ops.size());
        }
        f.file.close();
        rec = fs.log();
    }
    ASSERT_GT(rec.ops.size(), 0u);

    Tally tally;
    std::set<std::size_t> seen;  // states that differ from every one already opened
    for (std::size_t prefix = 0; prefix <= rec.ops.size(); ++prefix) {
        int confirmed = 0;
        for (std::size_t at : confirmedAt) confirmed += at <= prefix;
        for (Unsynced unsynced : kUnsynced)
            for (bool folderKept : {false, true}) {
                const DiskState disk = afterPowerCut(rec, start, prefix, unsynced, folderKept);
                std::string all;
                for (const auto& [name, bytes] : disk) all += name + '\0' + bytes + '\0';
                // The number of confirmed saves is part of what a state must show.
                all += std::to_string(confirmed);
                if (!seen.insert(std::hash<std::string>{}(all)).second) continue;
                check(disk, confirmed, GetParam(), tally);
            }
    }
    RecordProperty("operations", static_cast<int>(rec.ops.size()));
    RecordProperty("states", tally.states);
    std::printf("%zu operations recorded, %d states after a power cut opened\n", rec.ops.size(),
                tally.states);
    EXPECT_GT(tally.states, kSaves);
    EXPECT_EQ(tally.unopenable, 0);
    EXPECT_EQ(tally.confirmedSaveMissing, 0);
    EXPECT_EQ(tally.halfASave, 0);
}

INSTANTIATE_TEST_SUITE_P(Versions, PowerCut, ::testing::ValuesIn(drivertest::kVersions),
                         drivertest::versionName);

}  // namespace
