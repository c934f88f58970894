/*
 * Defines the record buffers and globals of the class file, describes its layout and keys to the
 * driver, and derives an entry's key texts. The declaration ties together the offsets in the
 * buffer, the offsets in the stored record and the field numbers the keys refer to. LEDGERQUILL
 * works on the shared buffer LDQ, while countEntries() opens its own file on a local record with
 * the same declaration. BUILDKEYS() reads and writes LDQ, so the names and title must be there
 * first.
 */
#include "data/ledgerquill.h"

#include <cstring>
#include <string>
#include <type_traits>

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

// Both buffers are laid out alike, so whole records copy between them.
#define SCRIVELANDER_SAME_PLACE(field) \
    static_assert(offsetof(LDQRecord, field) == offsetof(CHGRecord, field))
SCRIVELANDER_SAME_PLACE(TITLEKEY);
SCRIVELANDER_SAME_PLACE(COMMENTS);
static_assert(offsetof(LDQRecord, NAMEKEY) == offsetof(CHGRecord, NANEKEY));
#undef SCRIVELANDER_SAME_PLACE

static_assert(std::is_trivially_copyable_v<LDQRecord> && std::is_trivially_copyable_v<CHGRecord>);

void copyRecord(CHGRecord& to, const LDQRecord& from) {
    std::memcpy(static_cast<void*>(&to), &from, sizeof to);
}
void copyRecord(LDQRecord& to, const CHGRecord& from) {
    std::memcpy(static_cast<void*>(&to), &from, sizeof to);
}

namespace {

using Kind = driver::FieldDeclaration::Kind;

// A field at `offset` in the buffer, `size` bytes there, and at `storedOffset` in a stored record
// of the first version, `storedWidth` bytes there (a text's width in characters).
driver::FieldDeclaration field(Kind kind, std::size_t offset, std::size_t size,
                               std::size_t storedOffset, std::size_t storedWidth) {
    return {kind, static_cast<int>(offset), static_cast<int>(size), static_cast<int>(storedOffset),
            static_cast<int>(storedWidth)};
}

// The width a field takes in a stored record: 1 for a flag byte, 4 for a number, and for a text
// its characters rather than its buffer bytes, so COMMENTS gives 1000.
template <typename T>
constexpr std::size_t storedWidthOf() {
    if constexpr (std::is_integral_v<T>)
        return sizeof(T);
    else if constexpr (std::is_same_v<T, rt::StoredInt32>)
        return 4;
    else
        return T::width;
}

// A single-text key: duplicates, case-insensitive, optional.
driver::KeyDeclaration textKey(const char* name, int field) {
    return {name, {{field}}, true, true, true};
}

}  // namespace

const driver::FileDeclaration& ledgerquillDeclaration() {
// The stored offsets of the first version are binding: a change breaks every existing file.
#define SCRIVELANDER_FIELD(kind, name, storedAt)                                    \
    field(Kind::kind, offsetof(LDQRecord, name), sizeof(LDQRecord::name), storedAt, \
          storedWidthOf<decltype(LDQRecord::name)>())
    // Each stored offset is the previous one plus that field's width, such as 1 + 100 = 101 for
    // TITLEKEY, and the last field must end the record: 2373 + 1000 = 3373. Only that end is
    // checked here, not the offsets between.
    static_assert(2373 + decltype(LDQRecord::COMMENTS)::width == kEntryStoredSize);
    // The keys find their fields by position, so the list must follow EntryField exactly. A key's
    // three flags are duplicates, case-insensitive and optional, in that order.
    static const driver::FileDeclaration declaration{
        "LEDGERQUILL",
        static_cast<int>(sizeof(LDQRecord)),
        static_cast<int>(kEntryStoredSize),
        {
            // In the order of their numbers (EntryField), which is their stored order.
            SCRIVELANDER_FIELD(Byte, DELETED, 0),
            SCRIVELANDER_FIELD(Text, NAMEKEY, 1),
            SCRIVELANDER_FIELD(Text, TITLEKEY, 101),
            SCRIVELANDER_FIELD(Text, CHAPTER, 201),
            SCRIVELANDER_FIELD(Text, REPORT, 225),
            SCRIVELANDER_FIELD(Text, DATE, 2225),
            SCRIVELANDER_FIELD(Text, GRADE, 2245),
            SCRIVELANDER_FIELD(Int32, CREATEDDATE, 2247),
            SCRIVELANDER_FIELD(Int32, CREATEDTIME, 2251),
            SCRIVELANDER_FIELD(Int32, CHANGEDDATE, 2255),
            SCRIVELANDER_FIELD(Int32, CHANGEDTIME, 2259),
            SCRIVELANDER_FIELD(Text, LASTNAME, 2263),
            SCRIVELANDER_FIELD(Text, FIRSTNAME, 2283),
            SCRIVELANDER_FIELD(Text, TITLE, 2303),
            SCRIVELANDER_FIELD(Byte, LISTBYTITLE, 2348),
            SCRIVELANDER_FIELD(Text, AUTHOR, 2349),
            SCRIVELANDER_FIELD(Text, COMMENTS, 2373),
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

// The function passed here reads LEDGERQUILLFILE when it is called, so the path can be set after
// this object is constructed.
LedgerquillFile::LedgerquillFile()
    // The path is the system's name of the file (UTF-8).
    : driver::File(ledgerquillDeclaration(), &LDQ, [] { return LEDGERQUILLFILE.str(); }) {
    setCollator(driver::desktopCollator());
}

// Defined after LDQ and LEDGERQUILLFILE, which it refers to: objects in one source file are
// initialised in the order of their definitions.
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

// A field that isLiveEntry() comes to test must be added here, or countEntries() would judge
// records by a field it never read.
const std::vector<int>& listedFields() {
    static const std::vector<int> fields{EntryField::DELETED,  EntryField::NAMEKEY,
                                         EntryField::TITLEKEY, EntryField::CHAPTER,
                                         EntryField::LASTNAME, EntryField::FIRSTNAME};
    return fields;
}

EntryCount countEntries(const std::string& path) {
    const rt::ErrorState before = rt::saveError();
    EntryCount count;
    LDQRecord record;
    driver::File file(ledgerquillDeclaration(), &record, [&path] { return path; });
    file.setCollator(driver::desktopCollator());
    file.open(driver::kReadOnlyDenyNone);
    // A file that fails to open with one of these two errors still counts as a class file, but
    // complete stays false and entries 0.
    count.classFile = rt::errorCode() == 0 || rt::errorCode() == rt::KeyFileMustBeRebuilt ||
                      rt::errorCode() == rt::InvalidDataFile;
    if (rt::errorCode() == 0) {
        file.set();
        file.next();  // the header record
        while (rt::errorCode() == 0) {
            file.next(listedFields());
            if (rt::errorCode() == 0 && isLiveEntry(record)) ++count.entries;
        }
        // Taken before close(), which may change the error state. Running out of records is the
        // normal end; another error leaves complete false, with the entries counted so far.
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
        // At most 20 + 2 + 20 + 2 + 45 + 1 = 90 characters, within the key's 100.
        LDQ.NAMEKEY = key + " (" + title + ")";
    }
    std::string key = title;
    // With one name missing, the joining blank stands at the front or the back, and left() and
    // clip() take it off: "Holes (Jo)" instead of "Holes (Jo )".
    if (!noName) key += " (" + std::string(rt::clip(rt::left(first + " " + last))) + ")";
    LDQ.TITLEKEY = key;
}
