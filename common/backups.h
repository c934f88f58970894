#pragma once
// Backup copies of class files. A load removes the old versions of a class's entries for good;
// before it removes the first of them, a copy of the class file as it was is kept in the user's
// data folder ($XDG_DATA_HOME, or ~/.local/share, then scrivelander/backups/), in a folder of the
// class's own, named for the date and time it was made ("2026-12-19 14.03.27.svl"). The last ten
// of each class are kept.

#include <cstddef>
#include <string>
#include <vector>

#include "data/ledgerquill.h"

namespace driver {
class File;
}

// The folder of the backups of the class file `classFile` (the system's name, UTF-8): the file's
// stem and a short mark of its full path, so that two classes of one name in two folders keep
// backups of their own.
std::string backupFolder(const std::string& classFile);

// Keeps a backup of `file` (closed, or open with no writes pending) and removes that class's
// oldest backups past ten. False when none could be kept: the reason waits for
// tellBackupFailure(). The error state is left as it was.
bool keepBackup(driver::File& file);

// Tells the teacher why a backup could not be kept, once in a run of the program; does nothing
// when every backup asked for since the last call was kept.
void tellBackupFailure();

struct Backup {
    std::string path;  // UTF-8
    std::string when;  // "2026-12-19 14:03:27"
    EntryCount held;
};

// The backups of the class file `classFile`, newest first, with what each holds.
std::vector<Backup> backupsOf(const std::string& classFile);

// The Restore from Backup window: lists `backups` of the class `className` (the system's name,
// UTF-8) and answers the one chosen (from 1), 0 when the teacher cancels.
std::size_t chooseBackup(const std::string& className, const std::vector<Backup>& backups);

// No failure told yet in this run.
void initBackupGlobals();
