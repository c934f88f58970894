#pragma once
// The files that create() and copy() write beside a target before they replace it, and the ones
// of them that a run killed in the middle left behind.
//
// A replacement is written as `target` + ".new-" + six letters or digits (mkstemp's), with
// SQLite's journal beside it while it is filled. The run that writes it keeps an exclusive
// flock() on its own descriptor of the file from the moment it is made until it is renamed over
// the target or removed; that lock dies with the process, however it ends. flock() locks are
// independent of the POSIX locks that SQLite takes on the same file.

#include <string>

namespace driver::litter {

// Makes a new, empty replacement of `target`, marked in use: its descriptor (locked until it is
// closed), its path in `path`. -1 with errno set when it cannot be made.
int makeReplacement(const std::string& target, std::string& path);

// Removes the replacements of `target` that a killed run left, with their journals: files named
// as makeReplacement names them, regular, this user's, empty or holding a database, that no
// running copy holds locked. Anything of another name or owner or with other contents is left. A
// journal whose replacement is gone goes too. Returns how many files were removed; nothing is
// reported, since what cannot be removed now is tried again at the next open.
int removeLeftReplacements(const std::string& target);

}  // namespace driver::litter
