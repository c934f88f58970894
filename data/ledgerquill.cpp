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
rt::Text<3373> CURRENTRECORD;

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

using Kind = driver::KeyComponent::Kind;

driver::KeyComponent text(std::size_t offset, std::size_t width) {
    return {Kind::Text, static_cast<int>(offset), static_cast<int>(width)};
}

// A single-text key: duplicates, case-insensitive, optional.
driver::KeyDeclaration textKey(const char* name, std::size_t offset, std::size_t width) {
    return {name, {text(offset, width)}, true, true, true};
}

}  // namespace

const driver::FileDeclaration& ledgerquillDeclaration() {
    static const driver::FileDeclaration declaration{
        "LEDGERQUILL",
        static_cast<int>(kEntryRecordSize),
        {
            {LDQ_CREATEDKEY,
             {{Kind::Int32, offsetof(LDQRecord, CREATEDDATE), 4},
              {Kind::Int32, offsetof(LDQRecord, CREATEDTIME), 4},
              {Kind::Byte, offsetof(LDQRecord, DELETED), 1}},
             true,
             false,
             false},
            {LDQ_DELETEKEY, {{Kind::Byte, offsetof(LDQRecord, DELETED), 1}}, true, true, true},
            textKey(LDQ_TITLEKEYKEY, offsetof(LDQRecord, TITLE), 45),
            textKey(LDQ_STUDENTKEY, offsetof(LDQRecord, LASTNAME), 20),
            textKey(LDQ_DATEKEY, offsetof(LDQRecord, DATE), 20),
            textKey(LDQ_AUTHORKEY, offsetof(LDQRecord, AUTHOR), 24),
            textKey(LDQ_GRADEKEY, offsetof(LDQRecord, GRADE), 2),
            textKey(LDQ_CHAPTERKEY, offsetof(LDQRecord, CHAPTER), 24),
        }};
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
    CURRENTRECORD.clear();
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
