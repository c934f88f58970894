#pragma once
// What kind of file system holds a data file. On a file system of a server (NFS, SMB, 9p, ...) or
// of a program in user space (FUSE), the file may be written by another computer whose locks and
// caches this one never sees, and the connection to it can break while the file is open.

#include <string>

namespace driver {

// The name of the shared or user-space file system that holds `path` ("NFS", "SMB", "FUSE", ...),
// or "" for a local one and when it cannot be told (nothing at `path`, or a system without
// statfs).
std::string sharedFileSystemOf(const std::string& path);

}  // namespace driver
