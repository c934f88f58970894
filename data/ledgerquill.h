#pragma once
// The entry record, its data file LEDGERQUILL with its eight keys, and the globals that belong to
// the file.
//
// Each record is one version of one entry. The stored layout is binding byte for byte: Find
// searches a stored record as one run of characters, and files written by one build are read by
// every other. The declaration's fields say where each field lies in the stored record and in the
// buffer: a stored text of the first version is one byte a character, the buffer's text has room
// for four bytes a character (rt::Text). Texts are blank padded, numbers 32-bit little-endian,
// flags one byte.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/driver/file.h"
#include "platform/runtime/path.h"
#include "platform/runtime/stored.h"
#include "platform/runtime/text.h"

// The fields of an entry record in file order. The scratch buffer spells the name key field
// differently, so the list takes that name as its argument.
#define SCRIVELANDER_ENTRY_FIELDS(NAMEKEY_FIELD)                                       \
    std::uint8_t DELETED = 0;    /* 1: superseded version, deleted or pending entry */ \
    rt::Text<100> NAMEKEY_FIELD; /* "Last, First (Title)", built when saved */         \
    rt::Text<100> TITLEKEY;      /* "Title (First Last)" */                            \
    rt::Text<24> CHAPTER;                                                              \
    rt::Text<2000> REPORT;                                                             \
    rt::Text<20> DATE; /* day number as decimal digits, left-aligned */                \
    rt::Text<2> GRADE;                                                                 \
    rt::StoredInt32 CREATEDDATE; /* group CREATED: when the entry was first added */   \
    rt::StoredInt32 CREATEDTIME;                                                       \
    rt::StoredInt32 CHANGEDDATE; /* group CHANGED: when it was last saved */           \
    rt::StoredInt32 CHANGEDTIME;                                                       \
    rt::Text<20> LASTNAME;                                                             \
    rt::Text<20> FIRSTNAME;                                                            \
    rt::Text<45> TITLE;                                                                \
    std::uint8_t LISTBYTITLE = 0; /* never set by the program; read by Save */         \
    rt::Text<24> AUTHOR;                                                               \
    rt::Text<1000> COMMENTS;

struct LDQRecord {
    SCRIVELANDER_ENTRY_FIELDS(NAMEKEY)
    // Texts to blanks, numbers and flags to 0.
    void clear() { *this = LDQRecord{}; }
};

struct CHGRecord {
    SCRIVELANDER_ENTRY_FIELDS(NANEKEY)
    void clear() { *this = CHGRecord{}; }
};

// A stored record of the first version of the class file.
inline constexpr std::size_t kEntryStoredSize = 3373;
static_assert(sizeof(LDQRecord) == sizeof(CHGRecord));

// The fields of LEDGERQUILL by their numbers in its declaration, in file order: what its keys,
// its views and their ties name.
struct EntryField {
    enum : int {
        DELETED,
        NAMEKEY,
        TITLEKEY,
        CHAPTER,
        REPORT,
        DATE,
        GRADE,
        CREATEDDATE,
        CREATEDTIME,
        CHANGEDDATE,
        CHANGEDTIME,
        LASTNAME,
        FIRSTNAME,
        TITLE,
        LISTBYTITLE,
        AUTHOR,
        COMMENTS,
        COUNT
    };
};

// The record buffer of LEDGERQUILL, bound to the main window's entry controls, and the scratch
// buffer of the never-opened file CHANGE.
extern LDQRecord LDQ;
extern CHGRecord CHG;

// Whole-record assignments between the buffers are byte copies.
void copyRecord(CHGRecord& to, const LDQRecord& from);
void copyRecord(LDQRecord& to, const CHGRecord& from);

// The data file. USED counts the procedures that currently need it open; the main window keeps
// it open without counting itself.
struct LedgerquillFile : driver::File {
    LedgerquillFile();
    std::int32_t USED = 0;
};
extern LedgerquillFile LEDGERQUILL;

// The keys, by the names the file declaration gives them.
inline constexpr const char* LDQ_CREATEDKEY = "LDQ:CREATEDKEY";
inline constexpr const char* LDQ_DELETEKEY = "LDQ:DELETEKEY";
inline constexpr const char* LDQ_TITLEKEYKEY = "LDQ:TITLEKEYKEY";
inline constexpr const char* LDQ_STUDENTKEY = "LDQ:STUDENTKEY";
inline constexpr const char* LDQ_DATEKEY = "LDQ:DATEKEY";
inline constexpr const char* LDQ_AUTHORKEY = "LDQ:AUTHORKEY";
inline constexpr const char* LDQ_GRADEKEY = "LDQ:GRADEKEY";
inline constexpr const char* LDQ_CHAPTERKEY = "LDQ:CHAPTERKEY";

// The declaration of LEDGERQUILL: its fields, where each lies in the record buffer and in a stored
// record, and the eight keys with their attributes.
const driver::FileDeclaration& ledgerquillDeclaration();

// Globals that belong to the file.
extern rt::Path<100> LEDGERQUILLFILE;  // path of the data file (UTF-8); its physical name
extern rt::Path<80> CHANGEFILE;        // target of Save File As (UTF-8)
// Byte copy of LDQ as it was read for display; all blanks when none was.
extern std::array<unsigned char, sizeof(LDQRecord)> CURRENTRECORD;

// Sets the name key and the title key of the record buffer from its names and title:
// "Adams, Jo (Holes)" and "Holes (Jo Adams)".
void BUILDKEYS();

// Whether a record is a live entry: neither flagged (superseded, deleted, pending) nor without a
// student name. A load keeps exactly these.
bool isLiveEntry(const LDQRecord& record);
// The fields a load reads of every record: what isLiveEntry() looks at and what the list and the
// chapter tabs show (the keys, the chapter).
const std::vector<int>& listedFields();

// What the class file at `path` (the system's name, UTF-8) holds, read without changing it. The
// record buffer and the error state are left as they were.
struct EntryCount {
    bool classFile = false;    // it opened as a class file, or as one whose keys must be rebuilt
    bool complete = false;     // every record of it could be read
    std::int64_t entries = 0;  // the live entries read
};
EntryCount countEntries(const std::string& path);

// Sets the file's globals and both buffers to their initial values (blank, 0).
void initLedgerquillGlobals();
