#include "data/ledgerquill.h"

#include <cstring>
#include <string>
#include <type_traits>

#include "platform/runtime/charset.h"
#include "platform/runtime/error.h"

LDQRecord LDQ;
CHGRecord CHG;
rt::Path<100> LEDGERQUILLFILE;
rt::Path<80> CHANGEFILE;
std::array<unsigned char, sizeof(LDQRecord)> CURRENTRECORD = [] {
    std::array<unsigned char, sizeof(LDQRecord)> blank;
    blank.fill(' ');
    return blank;
}();

// Every offset is binding; a change of a field's type or order breaks existing files.
#define SCRIVELANDER_CHECK_OFFSET(field, at) \
    static_assert(offsetof(LDQRecord, field) == (at) && offsetof(CHGRecord, field) == (at))
SCRIVELANDER_CHECK_OFFSET(DELETED, 0);
static_assert(offsetof(LDQRecord, NAMEKEY) == 1 && offsetof(CHGRecord, NANEKEY) == 1);
SCRIVELANDER_CHECK_OFFSET(TITLEKEY, 101);
SCRIVELANDER_CHECK_OFFSET(CHAPTER, 201);
SCRIVELANDER_CHECK_OFFSET(REPORT, 225);
SCRIVELANDER_CHECK_OFFSET(DATE, 2225);
SCRIVELANDER_CHECK_OFFSET(GRADE, 2245);
SCRIVELANDER_CHECK_OFFSET(CREATEDDATE, 2247);
SCRIVELANDER_CHECK_OFFSET(CREATEDTIME, 2251);
SCRIVELANDER_CHECK_OFFSET(CHANGEDDATE, 2255);
SCRIVELANDER_CHECK_OFFSET(CHANGEDTIME, 2259);
SCRIVELANDER_CHECK_OFFSET(LASTNAME, 2263);
SCRIVELANDER_CHECK_OFFSET(FIRSTNAME, 2283);
SCRIVELANDER_CHECK_OFFSET(TITLE, 2303);
SCRIVELANDER_CHECK_OFFSET(LISTBYTITLE, 2348);
SCRIVELANDER_CHECK_OFFSET(AUTHOR, 2349);
SCRIVELANDER_CHECK_OFFSET(COMMENTS, 2373);
#undef SCRIVELANDER_CHECK_OFFSET

static_assert(std::is_trivially_copyable_v<LDQRecord> && std::is_trivially_copyable_v<CHGRecord>);

void copyRecord(CHGRecord& to, const LDQRecord& from) {
    std::memcpy(static_cast<void*>(&to), &from, sizeof to);
}
void copyRecord(LDQRecord& to, const CHGRecord& from) {
    std::memcpy(static_cast<void*>(&to), &from, sizeof to);
}

namespace {

using Kind = driver::FieldDeclaration::Kind;

// A field the buffer holds where and as a stored record of the first version holds it.
driver::FieldDeclaration field(Kind kind, std::size_t offset, std::size_t size) {
    const int at = static_cast<int>(offset), bytes = static_cast<int>(size);
    return {kind, at, bytes, at, bytes};
}

// A single-text key: duplicates, case-insensitive, optional.
driver::KeyDeclaration textKey(const char* name, int field) {
    return {name, {{field}}, true, true, true};
}

}  // namespace

const driver::FileDeclaration& ledgerquillDeclaration() {
#define SCRIVELANDER_FIELD(kind, name) \
    field(Kind::kind, offsetof(LDQRecord, name), sizeof(LDQRecord::name))
    static const driver::FileDeclaration declaration{
        "LEDGERQUILL",
        static_cast<int>(kEntryRecordSize),
        static_cast<int>(kEntryRecordSize),
        {
            // In the order of their numbers (EntryField).
            SCRIVELANDER_FIELD(Byte, DELETED),
            SCRIVELANDER_FIELD(Text, NAMEKEY),
            SCRIVELANDER_FIELD(Text, TITLEKEY),
            SCRIVELANDER_FIELD(Text, CHAPTER),
            SCRIVELANDER_FIELD(Text, REPORT),
            SCRIVELANDER_FIELD(Text, DATE),
            SCRIVELANDER_FIELD(Text, GRADE),
            SCRIVELANDER_FIELD(Int32, CREATEDDATE),
            SCRIVELANDER_FIELD(Int32, CREATEDTIME),
            SCRIVELANDER_FIELD(Int32, CHANGEDDATE),
            SCRIVELANDER_FIELD(Int32, CHANGEDTIME),
            SCRIVELANDER_FIELD(Text, LASTNAME),
            SCRIVELANDER_FIELD(Text, FIRSTNAME),
            SCRIVELANDER_FIELD(Text, TITLE),
            SCRIVELANDER_FIELD(Byte, LISTBYTITLE),
            SCRIVELANDER_FIELD(Text, AUTHOR),
            SCRIVELANDER_FIELD(Text, COMMENTS),
        },
        {
            {LDQ_CREATEDKEY,
             {{EntryField::CREATEDDATE}, {EntryField::CREATEDTIME}, {EntryField::DELETED}},
             true,
             false,
             false},
            {LDQ_DELETEKEY, {{EntryField::DELETED}}, true, true, true},
            textKey(LDQ_TITLEKEYKEY, EntryField::TITLE),
            textKey(LDQ_STUDENTKEY, EntryField::LASTNAME),
            textKey(LDQ_DATEKEY, EntryField::DATE),
            textKey(LDQ_AUTHORKEY, EntryField::AUTHOR),
            textKey(LDQ_GRADEKEY, EntryField::GRADE),
            textKey(LDQ_CHAPTERKEY, EntryField::CHAPTER),
        }};
#undef SCRIVELANDER_FIELD
    return declaration;
}

LedgerquillFile::LedgerquillFile()
    // The program's texts are Windows-1252; the system names files in UTF-8.
    : driver::File(ledgerquillDeclaration(), &LDQ, [] { return LEDGERQUILLFILE.str(); }) {}

LedgerquillFile LEDGERQUILL;

void initLedgerquillGlobals() {
    LDQ.clear();
    CHG.clear();
    LEDGERQUILLFILE.clear();
    CHANGEFILE.clear();
    CURRENTRECORD.fill(' ');
    LEDGERQUILL.USED = 0;
}

bool isLiveEntry(const LDQRecord& record) {
    return record.DELETED != 1 && !(record.LASTNAME.blank() && record.FIRSTNAME.blank());
}

EntryCount countEntries(const std::string& path) {
    const rt::ErrorState before = rt::saveError();
    EntryCount count;
    LDQRecord record;
    driver::File file(ledgerquillDeclaration(), &record, [&path] { return path; });
    file.open(driver::kReadOnlyDenyNone);
    count.classFile = rt::errorCode() == 0 || rt::errorCode() == rt::KeyFileMustBeRebuilt ||
                      rt::errorCode() == rt::InvalidDataFile;
    if (rt::errorCode() == 0) {
        file.set();
        file.next();  // the header record
        while (rt::errorCode() == 0) {
            file.next();
            if (rt::errorCode() == 0 && isLiveEntry(record)) ++count.entries;
        }
        count.complete = rt::errorCode() == rt::RecordNotAvailable;
        file.close();
    }
    rt::restoreError(before);
    return count;
}

void BUILDKEYS() {
    const std::string last(LDQ.LASTNAME.clipped());
    const std::string first(LDQ.FIRSTNAME.clipped());
    const std::string title(LDQ.TITLE.clipped());
    const bool noName = last.empty() && first.empty();
    if (noName) {
        LDQ.NAMEKEY.clear();
    } else {
        std::string key = last;
        if (!first.empty()) key += ", " + first;
        LDQ.NAMEKEY = key + " (" + title + ")";
    }
    std::string key = title;
    if (!noName) key += " (" + std::string(rt::clip(rt::left(first + " " + last))) + ")";
    LDQ.TITLEKEY = key;
}
