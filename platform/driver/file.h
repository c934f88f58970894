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
//
// Codes every operation may also leave: 36 "Invalid Data File" when SQLite finds the file damaged
// while reading; 90 for a system failure (rt::fileErrorCode() holds errno). The on-disk layout and
// the locks are described in doc/data-file.md.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/driver/collator.h"

namespace driver {

// One field of the record: its place in the record buffer the program reads and writes, and its
// place in a record as a data file of the first version stores it. Keys, views and ties name
// fields by their number in the declaration, never by a place, so the buffer may be laid out
// otherwise than the stored record.
struct FieldDeclaration {
    enum class Kind { Text, Int32, Byte };
    Kind kind;
    int offset;        // in the record buffer
    int size;          // bytes there: 4 for Int32, 1 for Byte, four a character for Text
    int storedOffset;  // in the stored record
    int storedWidth;   // bytes there: a Text's width in characters, one byte each
    // A Byte field: the highest value a stored record of the second version may hold in it (a
    // record holding more is damage). Any by default.
    int highest = 255;
};

// One component of a key: a field of the record, by its number in the declaration.
struct KeyComponent {
    int field;
};

struct KeyDeclaration {
    std::string name;
    std::vector<KeyComponent> components;  // every component ascending
    bool duplicates = true;
    bool caseInsensitive = false;  // text components compare in upper case
    bool optional = false;         // a record whose components are all blank or zero is not held
};

// A declaration is refused with 47 by open(), create() and build() when a field lies outside the
// record buffer or the stored record, is not of its kind's size or is stored in another width, or
// when a key has no component or names a field the declaration does not have.
struct FileDeclaration {
    std::string label;         // the file's name in the program ("LEDGERQUILL")
    int recordSize = 0;        // bytes of the record buffer
    int storedRecordSize = 0;  // bytes of a stored record
    std::vector<FieldDeclaration> fields;
    std::vector<KeyDeclaration> keys;
};

// Access modes of open(): read/write with others allowed to read only, the program's mode.
constexpr int kReadWriteDenyWrite = 0x22;
constexpr int kReadOnlyDenyNone = 0x40;

// What keeps the file named `path` from ever being changed, found without writing anything and
// with the rights the program has now (so root that gave up its powers meets the file as an
// ordinary user does): the file itself is write-protected, or its folder takes no new file (the
// journal every change is written through is made beside the file), which is also what a
// read-only file system answers. A file both write-protected and in such a folder answers File.
// A missing file or folder answers None: open() says what is wrong there. Leaves the error state
// alone.
enum class WriteBar { None, File, Folder };
WriteBar writeBar(const std::string& path);

class View;

class File {
public:
    // `record` is the record buffer (declaration.recordSize bytes) the file reads into and writes
    // from, laid out as the declaration's fields say; `name` gives the physical name. Both
    // outlive the File.
    File(FileDeclaration declaration, void* record, std::function<std::string()> name);
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    const FileDeclaration& declaration() const;
    // The physical name the file has now (what `name` gives); leaves the error state alone.
    std::string name() const;

    // Opens the file named by name(). The mode's low nibble is the access (0 read, 1 write,
    // 2 read/write), its high nibble what others are denied (0x10 all, 0x20 write, 0x30 read,
    // 0x40 nothing). Mode 0x22 keeps every other writer out until close(): another open asking
    // for write access, in this process or another, then gets 32 "File Is Already Locked"; a
    // read-only open (0x40) still works. Errors: 2 missing file; 32 locked; 46 "Key File Must Be
    // Rebuilt" (the file's keys differ from the declaration or an index is missing; the file stays
    // closed until build()); 47 "Invalid Record Declaration" (not a data file, or one of another
    // record layout); 52 "File Already Open" when this File is open already (it stays open and
    // usable); 75 an unknown mode; 90 any other system failure, with the system's code and text
    // (EACCES when write access is asked for a write-protected file, EISDIR for a folder; EEXIST
    // naming the file when a `-wal` or `-shm` file lies beside it, or a `-journal` that is not a
    // regular file: the driver never leaves those, and SQLite would read them with the file). A
    // failed open leaves the File closed, and the file and the one beside it untouched.
    void open(int mode = kReadWriteDenyWrite);
    // Replaces the file named by name() by an empty data file with the declared keys; the File
    // stays closed. The new file is written beside the old one and renamed over it, so a failure
    // leaves the old file as it was. Errors: 52 if open; 32 when anyone holds the old file open;
    // 47 a declaration that cannot be stored; 90 (folder missing or not writable; EEXIST for a
    // file beside the old one, as open() refuses it, before anything is written).
    void create();
    // create() of a file of the given version: 1, the first (fixed-size records of
    // Windows-1252 texts), or 2, the second (packed records of UTF-8 texts, the texts of
    // case-insensitive keys ordered by the collator). 75 for another version, before anything
    // is written; 47 also for a declaration whose records the second version cannot store.
    void create(int version);
    // The version of the open file (1 or 2); 0 while the File is closed. Leaves the error state
    // alone.
    int version() const;
    // The collator that orders the texts of case-insensitive keys in files of the second version
    // (plainCollator() until one is given); it outlives the File. Takes effect at the next open,
    // create or build. A file of the second version records the name and version of the
    // collator its key values were made by: opened with another, a writable open gives 46 "Key
    // File Must Be Rebuilt" (build() then recomputes them in this collator's order), a read-only
    // open reads in the order the file holds.
    void setCollator(const Collator& collator);
    // Closes the file; a transaction still open is rolled back. Views on the file are closed.
    // 37 if it was not open.
    void close();
    // Copies the (closed) file named by name() to `newName`, replacing a file of that name.
    // Errors: 52 if the File is open; 2 missing source; 47 the source is not a database; 32 the
    // target is held open by someone; 90 system failure (EEXIST for a file beside the source or
    // the target, as open() refuses it). On failure the target is as it was.
    void copy(const std::string& newName);
    // Copies the file to `newName` as copy() does, also while this File has it open: the copy is
    // the file's bytes as its last commit left them, taken under a read transaction of the File's
    // own connection, so the deny-write lock is kept throughout. Errors: as copy(); 56 inside a
    // transaction (nothing is copied then). On failure the target is as it was; either way the File
    // and its walk in physical order go on as they were.
    void snapshot(const std::string& newName);
    // Converts the open file of the first version to the second, in the mode it was opened in:
    // first a snapshot() of it to `kept` (the old file byte for byte), then every record, its
    // texts from Windows-1252 to UTF-8, is written with its own position into a new file of the
    // second version beside it under a temporary name, in one SQLite transaction that also keeps
    // the highest position given out so far; that file is moved over the old one and opened.
    // The File's lock on the file is held throughout, and afterwards positions, the current
    // record and the physical walk are as they were (views are closed, as by close()). Killed at
    // any moment, the old file is whole at its name or the new one is; `kept` is whole or
    // absent. Errors: 37 not open; 5 a read-only open; 56 inside a transaction; 75 a file of
    // the second version already; 47 a declaration the second version cannot store; 36 a
    // record that is not of the first version's form; 90 as the writes give it (ENOSPC for a
    // full disk, ENOENT or ESTALE for a file changed on the disk) and as snapshot() does for
    // `kept`. A failure before the new file is in place leaves the file as it was, open, of the
    // first version (`kept` stays when it was made); one in reopening the new file leaves it
    // closed.
    void convert(const std::string& kept);
    // Rebuilds every key (columns, values, indexes, fingerprint) from the records in one
    // transaction, also for a file that opened with 46. A closed File is opened in the mode of
    // its last open (0x22 if none) and stays open on success. Errors: 2, 32, 47, 75, 90 as
    // open(); 5 "Access Denied" for a read-only open; 56 inside a transaction. A failed build
    // leaves the file as it was (and a File that was closed, closed).
    void build();
    // Option strings, open or closed: "QUICKSCAN=on"/"=off" (names and values in any case) set a
    // larger page cache for reading front to back, or the normal one; "Recover=<n>" does nothing,
    // since a dead process's locks die with it. The answer is the option's new value ("on",
    // "off", n); an unknown option or value answers "", changes nothing and gives 75.
    std::string send(const std::string& option);

    bool isOpen() const;

    // The file system that holds the file named by name(), when it is one that other computers
    // may write through, or a program in user space ("NFS", "SMB", "9p", "FUSE", ...); "" for a
    // local disk. Leaves the error state alone. On such a file system open() reads the whole file
    // once, comparing every key's index with the records and the highest position given out with
    // the records: a file two writers damaged opens with 46 (36 for a page SQLite cannot read), and
    // build() repairs what a rebuild of the keys can (it checks the file again before it commits,
    // 36 when the damage is beyond the keys). On a local disk nothing of the kind is read.
    // Writes and reads that fail because the file can no longer be reached (the connection to
    // the server lost: ENOTCONN, and on such a file system ESTALE, EIO, EACCES, ENOENT or a
    // network error) give 90 with that error and a text in plain words that says so.
    std::string sharedFileSystem() const;

    // Physical order: set() positions before the first record (so does open()); next() reads the
    // record after the one last read by next() into the buffer and makes it current; 33 "Record
    // Not Available" after the last. Records deleted meanwhile are passed over, records added
    // meanwhile are read. Without writes in between, next() steps one SQLite statement.
    void set();
    void next();
    // next() filling only `fields` of the buffer (numbers of the declaration; empty: every
    // field), the rest of it left as it was: for a walk that reads a few fields of every record.
    // 75 for a number the declaration has no field of, before anything is read.
    void next(const std::vector<int>& fields);
    // next() for a walk that wants few of the records: each record is shown to `wanted` where
    // SQLite holds it, as it is stored (declaration.storedRecordSize bytes, each field at its
    // storedOffset), and the first one it takes is read into the buffer and made current; the
    // others are passed over unread. 33 after the last, as next().
    void nextWhere(const std::function<bool(std::string_view record)>& wanted);
    // The stored bytes of Text field `field` (by its number) of a record nextWhere() shows, read
    // in place: in a file of the first version the field's Windows-1252 bytes, padded with
    // blanks to its width; in one of the second version its UTF-8 bytes without trailing blanks
    // (version() tells which). "" for a field of another kind. Leaves the error state alone.
    std::string_view storedText(std::string_view stored, int field) const;
    // Reads the record at `position`; 33 when there is none (never was, or deleted). Does not
    // move the physical walk. Every read (get, next, nextWhere, a view) checks a record of the
    // second version before any byte of it is used: one that is not as the second version
    // stores records (its head, its end offsets, UTF-8, its limits, trailing blanks, the values
    // of its Byte fields) gives 36 with a text that says what is wrong.
    void get(std::int32_t position);
    // Position of the current record (last read or written); 0 if none.
    std::int32_t position() const;

    // Writes. Each computes the record's key values and keeps every key up to date; none gives 40
    // (duplicates are always allowed). In a file of the second version a text that is not
    // well-formed UTF-8, holds a byte 0 or more characters than its field's storedWidth, or a Byte
    // field above its highest, gives 75 with a text that says which field, before anything is
    // written. Errors: 37 not open; 5 "Access Denied" for a read-only
    // open; 32 when the file lock cannot be had within a second; 90 (ENOSPC for a full disk;
    // ENOENT when the file is no longer at the name it was opened by, moved, renamed or deleted;
    // ESTALE when another file is there or another program wrote into it, as copying another
    // class file over it does. Both are checked before each write outside a transaction and by
    // begin(); nothing is written then).
    // A failed write changes neither the file, the buffer nor the current record, and an open
    // transaction stays open unless SQLite had to roll it back (inTransaction() then says false).
    //
    // Appends the buffer as a new record, which becomes current. Refused with 90 (EOVERFLOW)
    // before anything is written once the file has given out position 2^31-1.
    void add();
    // Rewrites the current record from the buffer; 33 when there is no current record.
    void put();
    // Deletes the current record; 33 when there is none. The current record is then none, but
    // next() goes on from where it was.
    void remove();
    // Number of records (0 and an error code on failure).
    std::int64_t records();

    // A transaction waits at most one second for the file lock (then 32); begin() of a writable
    // open refuses with 90 (ENOENT, ESTALE) a file changed on the disk, as the writes do. While
    // one is open, writes are committed together by commit() or dropped by rollback(); without
    // one each write commits by itself. Errors: 56 for begin() while one is open, 37 if the file is
    // not open. commit() and rollback() without a transaction do nothing. A commit that fails (32
    // while readers of another process hold the file, 90) leaves the transaction open: commit again
    // or roll back.
    void begin();
    void commit();
    void rollback();
    bool inTransaction() const;

private:
    friend class View;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// A read-only view over a file in the order of one key. Reading the view fills only the projected
// fields of the record buffer (field numbers of the declaration; an empty projection is the whole
// record); the rest of the buffer is left alone. The File must outlive its views; closing the
// File closes them.
class View {
public:
    // A field of the record that orders records with equal key values among themselves.
    struct Tie {
        enum class As {
            Text,    // compared as the order's key compares its texts: upper-cased when the key
                     // ignores case, trailing blanks ignored, by character code
            Number,  // decimal digits read as a whole number, surrounding blanks ignored; a
                     // field that is blank or holds anything else comes after every number
        };
        int field;
        As as = As::Text;
    };
    View(File& file, std::vector<int> projection);
    ~View();
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    // Chooses the key (by its name in the declaration); 30 if there is no such key.
    void setOrder(const std::string& keyName);
    // Only the empty filter is supported: any other text gives 75 and changes nothing.
    void setFilter(const std::string& filter);
    // The fields that order records with equal key values, the first before the second and so
    // on; records equal in all of them keep position order. None (the default): position order.
    // Takes effect at the next open().
    void setTies(std::vector<Tie> ties);
    // Starts reading at the first record the key holds. 37 if the file is not open; 30 if no order
    // was chosen; 75 for a projected field or a tie the declaration has no field of.
    void open();
    // Reads the next record in key order and makes it the file's current record; 33 after the
    // last, 37 when the view or its file is closed. Records with equal key values come in the
    // order of the ties, else in position order. Writes to the file meanwhile are seen from the
    // reading point on. With ties, the view reads each run of equal key values ahead, and one
    // record past it, holding its records' bytes up to 4 MiB; a write or rollback meanwhile
    // makes it read the rest of the run again record by record (as it does for a longer run),
    // passing over a record removed or moved to another key value since, and the record past
    // the run as well. A record added meanwhile with the run's key value is not seen unless no
    // record follows the run. A read that fails while a run is read ahead leaves the view before
    // that run.
    void next();
    void close();

private:
    friend class File;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace driver
