#pragma once
// What the same work costs SQLite alone, with nothing of the program around it: the floors the
// program's figures are divided by.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "bench/load_floor.h"

struct sqlite3;
struct sqlite3_stmt;

namespace bench {

// A read-only connection kept open, for the floors of the walks made on an open file.
class ScanConnection {
public:
    explicit ScanConnection(const std::string& path);
    ~ScanConnection();
    ScanConnection(const ScanConnection&) = delete;
    ScanConnection& operator=(const ScanConnection&) = delete;

    // Every record copied into the buffer; returns the count.
    std::size_t scan();
    // The walk of Find on its own: each live record after the header searched in place for
    // `needle` by memchr on its first byte (both cases of it when `ignoreCase`, the rest then
    // compared through the upper-case table; `needle` is in upper case then). Returns the
    // matches.
    std::size_t find(const std::string& needle, bool ignoreCase);

private:
    sqlite3* db_ = nullptr;
    sqlite3_stmt* scan_ = nullptr;
    unsigned char record_[kRecordSize];
};

// One save on its own: in one transaction, the previous version rewritten flagged and the new
// version appended, each with its key columns, on a connection set up as the driver sets it
// (rollback journal, every commit synced with its folder).
class SaveConnection {
public:
    // `position` is the record the first save rewrites.
    SaveConnection(const std::string& path, std::int64_t position);
    ~SaveConnection();
    SaveConnection(const SaveConnection&) = delete;
    SaveConnection& operator=(const SaveConnection&) = delete;

    void save();

private:
    sqlite3* db_ = nullptr;
    sqlite3_stmt* begin_ = nullptr;
    sqlite3_stmt* update_ = nullptr;
    sqlite3_stmt* insert_ = nullptr;
    sqlite3_stmt* commit_ = nullptr;
    std::int64_t position_;
    unsigned char previous_[kRecordSize];
    unsigned char next_[kRecordSize];
    struct Keys;
    std::unique_ptr<Keys> previousKeys_;
    std::unique_ptr<Keys> nextKeys_;
};

}  // namespace bench
