#pragma once
// The indexed file driver: a data file of fixed-size records with keys, stored in SQLite.
//
// A File is declared once (record size, keys) and bound to the program's record buffer and to a
// function that gives its physical name at the moment of each open, create or copy. Every
// operation sets the runtime's error state (platform/runtime/error.h): 0 on success, otherwise
// the code named at the operation. A failed operation leaves the record buffer and the current
// record as they were.
//
// Record positions are positive, given in order of addition and never reused, even after the
// record is deleted. Physical order is the order of positions.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace driver {

// One component of a key: a byte range of the record.
struct KeyComponent {
    enum class Kind { Text, Int32, Byte };
    Kind kind;
    int offset;
    int width;  // bytes (4 for Int32, 1 for Byte)
};

struct KeyDeclaration {
    std::string name;
    std::vector<KeyComponent> components;  // every component ascending
    bool duplicates = true;
    bool caseInsensitive = false;  // text components compare in upper case
    bool optional = false;  // a record whose components are all blank or zero is not held
};

struct FileDeclaration {
    std::string label;  // the file's name in the program ("LEDGERQUILL")
    int recordSize = 0;
    std::vector<KeyDeclaration> keys;
};

// Access modes of open(): read/write with others allowed to read only, the program's mode.
constexpr int kReadWriteDenyWrite = 0x22;
constexpr int kReadOnlyDenyNone = 0x40;

class View;

class File {
public:
    // `record` is the record buffer (declaration.recordSize bytes) the file reads into and writes
    // from; `name` gives the physical name. Both outlive the File.
    File(FileDeclaration declaration, void* record, std::function<std::string()> name);
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    const FileDeclaration& declaration() const;

    // Opens the file named by name(). Mode 0x22 takes an exclusive lock for writing that lasts
    // until close(): another process asking for write access then gets 32 "File Is Already
    // Locked". Errors: 2 missing file; 32 locked; 46 "Key File Must Be Rebuilt" (the file's keys
    // differ from the declaration or an index is missing; the file stays closed until build());
    // 47 "Invalid Record Declaration" (not a data file, or one of another record layout);
    // 52 "File Already Open" when this File is open already (it stays open and usable);
    // 90 any other system failure, with the system's code and text.
    void open(int mode = kReadWriteDenyWrite);
    // Replaces the file named by name() by an empty data file with the declared keys. The File
    // must be closed. Errors: 52 if open; 90 (e.g. folder not writable).
    void create();
    // Closes the file; a transaction still open is rolled back. 37 if it was not open.
    void close();
    // Copies the (closed) file to `newName`, replacing a file of that name. Errors: 37/52 if the
    // File is open; 2 missing source; 90 system failure (the target is then left as it was).
    void copy(const std::string& newName);
    // Rebuilds every key from the records, also for a file that opened with 46; the file is then
    // open. Errors: 2, 32, 47, 90 as open().
    void build();
    // Option strings: "QUICKSCAN=on", "QUICKSCAN=off", "Recover=10" are accepted; the answer is
    // the option's new value (or "" for an unknown option, which changes nothing).
    std::string send(const std::string& option);

    bool isOpen() const;

    // Physical order: set() positions before the first record; next() reads the record after the
    // one last read by next() into the buffer and makes it current; 33 "Record Not Available"
    // after the last. Records deleted meanwhile are passed over.
    void set();
    void next();
    // Reads the record at `position`; 33 when there is none (never was, or deleted).
    void get(std::int32_t position);
    // Position of the current record (last read or written); 0 if none.
    std::int32_t position() const;

    // Appends the buffer as a new record, which becomes current.
    void add();
    // Rewrites the current record from the buffer; 33 when there is no current record.
    void put();
    // Deletes the current record; 33 when there is none. The current record is then none, but
    // next() goes on from where it was.
    void remove();
    // Number of records.
    std::int64_t records();

    // A transaction waits at most one second for the file lock (then 32). While one is open,
    // writes are committed together by commit() or dropped by rollback(); without one each write
    // commits by itself. Errors: 56 for begin() while one is open, 37 if the file is not open.
    void begin();
    void commit();
    void rollback();
    bool inTransaction() const;

    // For tests: makes the nth write operation (add, put, remove) from now on fail with 90 as if
    // the disk were full; 0 turns it off.
    void failNthWrite(int n);

private:
    friend class View;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// A read-only view over a file in the order of one key. Reading the view fills only the projected
// fields of the record buffer (byte ranges); the rest of the buffer is left alone.
class View {
public:
    struct Field {
        int offset;
        int width;
    };
    View(File& file, std::vector<Field> projection);
    ~View();
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    // Chooses the key (by its name in the declaration); 30 if there is no such key.
    void setOrder(const std::string& keyName);
    // Only the empty filter is supported: any other text gives 75 and changes nothing.
    void setFilter(const std::string& filter);
    // Starts reading at the first record the key holds. 37 if the file is not open.
    void open();
    // Reads the next record in key order; 33 after the last.
    void next();
    void close();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace driver
