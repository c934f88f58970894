// Data files of the second version: made and told apart from the first, UTF-8 texts stored
// packed and read back, texts refused before they are written, damaged records refused on every
// read, key order by the program's collator, and a file ordered by another collator.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/driver/collator.h"
#include "platform/driver/file.h"
#include "platform/runtime/collation.h"
#include "tests/driver/driver_test_support.h"

namespace {

using drivertest::Entry;
using drivertest::EntryFile;
using drivertest::query;

// Collators of the tests' own, of a name and version given.
class UpperCollator final : public driver::Collator {
public:
    // Name and version can be chosen apart from the sorting, so a test can have two collators that
    // sort alike and yet count as different to a data file.
    explicit UpperCollator(std::string name = "upper", std::string version = "1")
        : name_(std::move(name)), version_(std::move(version)) {}
    std::string name() const override { return name_; }
    std::string version() const override { return version_; }
    // Adds to `out` without clearing it. Only the letters a to z change: 'a' is 97 and becomes 65,
    // 'A'. The bytes of a multibyte UTF-8 character fall outside that range and pass through, so
    // accented letters sort after the plain ones.
    void appendSortKey(std::string_view utf8, std::string& out) const override {
        for (char c : utf8) out += c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
    }

private:
    std::string name_, version_;
};
using drivertest::ReverseCollator;

// Sorted by name, so that callers can compare the rows by index.
std::vector<std::string> meta(const std::string& path) {
    return query(path, "SELECT name || '=' || value FROM meta ORDER BY name");
}

// Last names in the order of a key, read through a view of the last name only.
std::vector<std::string> inOrder(EntryFile& f, const char* key) {
    driver::View view(f.file, {EntryField::LASTNAME});
    view.setOrder(key);
    view.open();
    EXPECT_ERROR(0);
    std::vector<std::string> names;
    for (view.next(); rt::errorCode() == 0; view.next()) names.push_back(f.rec.LASTNAME.str());
    EXPECT_ERROR(33);
    return names;
}

class SecondVersion : public testing::Test {
protected:
    drivertest::TempDir dir;
    // Declared after `dir` because its path comes from there. Members are destroyed in reverse, so
    // the file object goes before its directory does.
    EntryFile f{dir.file("class.svl"), 2};
};

TEST(DataFileVersion, CreateMakesTheVersionAskedAndTheFileSaysWhichItIs) {
    drivertest::TempDir dir;
    const UpperCollator collator("de_DE", "153.120");
    struct Case {
        int version;
        std::vector<std::string> meta;
    };
    const Case cases[] = {
        {1,
         {"format=Scrivelander data file", "key_fingerprint=", "keys=", "label=LEDGERQUILL",
          "record_size=3373", "version=1"}},
        {2,
         {"collation=de_DE", "collation_version=153.120", "format=Scrivelander data file",
          "key_fingerprint=", "keys=", "label=LEDGERQUILL",
          "record_layout=B255 T100 T100 T24 T2000 T20 T2 I I I I T20 T20 T45 B255 T24 T1000",
          "version=2"}},
    };
    for (const Case& c : cases) {
        EntryFile f(dir.file("v" + std::to_string(c.version) + ".svl"), c.version);
        f.file.setCollator(collator);
        // The version is known only while the file is open: 0 before, the number asked for while
        // open, and 0 again after close.
        EXPECT_EQ(f.file.version(), 0);
        f.createOpen();
        EXPECT_EQ(f.file.version(), c.version);
        f.file.close();
        EXPECT_EQ(f.file.version(), 0);
        std::vector<std::string> rows = meta(f.path);
        ASSERT_EQ(rows.size(), c.meta.size()) << c.version;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            // The keys and their fingerprint: only where the table gives them whole.
            if (c.meta[i] == "keys=" || c.meta[i] == "key_fingerprint=")
                rows[i] = rows[i].substr(0, c.meta[i].size());
            EXPECT_EQ(rows[i], c.meta[i]) << c.version;
        }
    }
}

// The numbers count the fields from 0 in the order of the layout. T#11, for example, is the last
// name, the first of the two T20 that follow the four I.
TEST(DataFileVersion, TheSecondVersionsKeysNameTheirFieldsByNumber) {
    drivertest::TempDir dir;
    EntryFile f(dir.file("class.svl"), 2);
    f.createOpen();
    f.file.close();
    EXPECT_EQ(query(f.path, "SELECT value FROM meta WHERE name = 'keys'"),
              std::vector<std::string>{"LDQ:CREATEDKEY dup case req I#7 I#8 B#0\n"
                                       "LDQ:DELETEKEY dup nocase opt B#0\n"
                                       "LDQ:TITLEKEYKEY dup nocase opt T#13\n"
                                       "LDQ:STUDENTKEY dup nocase opt T#11\n"
                                       "LDQ:DATEKEY dup nocase opt T#5\n"
                                       "LDQ:AUTHORKEY dup nocase opt T#15\n"
                                       "LDQ:GRADEKEY dup nocase opt T#6\n"
                                       "LDQ:CHAPTERKEY dup nocase opt T#3\n"});
}

TEST(DataFileVersion, AVersionTheDriverDoesNotKnowIsRefused) {
    drivertest::TempDir dir;
    // An unknown version gives 75, and must do so before a file is made at the path.
    for (const int version : {0, 3, -1}) {
        EntryFile f(dir.file("class.svl"));
        f.file.create(version);
        EXPECT_ERROR(75);
        EXPECT_FALSE(std::filesystem::exists(f.path)) << version;
    }
    // A file of a version to come opens as a file of another layout.
    for (const char* version : {"3", "", "02"}) {
        // The stored version is matched as text: "02" is refused although its number would be 2,
        // and so is an empty value. The file itself is otherwise a sound one of the second
        // version.
        drivertest::makeDataFile(dir.file("class.svl"), {{.last = "Adams"}}, 2);
        query(dir.file("class.svl"),
              std::string("UPDATE meta SET value = '") + version + "' WHERE name = 'version'");
        EntryFile f(dir.file("class.svl"));
        f.file.open();
        EXPECT_ERROR(47);
        EXPECT_FALSE(f.file.isOpen());
    }
}

TEST(DataFileVersion, TheSecondVersionsLayoutHoldsTheLimitsOfItsFields) {
    drivertest::TempDir dir;
    // The same fields, but a flag that may hold 0 or 1 only.
    driver::FileDeclaration d = ledgerquillDeclaration();
    // Only the limit differs from the program's declaration, so a refusal can't come from the
    // place or width of a field.
    d.fields[EntryField::LISTBYTITLE].highest = 1;
    // The mismatch is tried both ways: first a file of the plain declaration is opened with the
    // limited one, then a file created with the limited one is opened with the plain one. In the
    // second version both give 47.
    for (const int version : drivertest::kVersions) {
        const std::string path = dir.file("v" + std::to_string(version) + ".svl");
        drivertest::makeDataFile(path, {{.last = "Adams"}}, version);
        LDQRecord r;
        driver::File f(d, &r, [path] { return path; });
        f.open();
        // The first version stores no limit: its layout is the same.
        EXPECT_ERROR(version == 1 ? 0 : 47);
        f.close();
        f.create(version);
        ASSERT_ERROR(0);
        EntryFile g(path);
        g.file.open();
        EXPECT_ERROR(version == 1 ? 0 : 47);
    }
}

TEST(DataFileVersion, ADeclarationWhoseLongestRecordPassesTheEndOffsetsIsNotOneOfTheSecond) {
    drivertest::TempDir dir;
    using Kind = driver::FieldDeclaration::Kind;
    // 6 bytes of head and 4 bytes a character: 16,382 characters fit the 16-bit offsets.
    for (const auto& [characters, second] : {std::pair{16382, 0}, std::pair{16383, 47}}) {
        // With 16,382 characters the longest record is 6 + 65,528 = 65,534 bytes, which a 16-bit
        // offset can still express. One character more makes 65,538, past 65,535.
        const std::string path = dir.file("wide.svl");
        // A text of N characters has room for 4N bytes in the buffer.
        const driver::FileDeclaration d{"WIDE",
                                        4 * characters + 4,
                                        characters + 4,
                                        {{Kind::Text, 0, 4 * characters, 0, characters},
                                         {Kind::Int32, 4 * characters, 4, characters, 4}},
                                        {{"TEXT", {{0}}, true, true, true}}};
        std::string record(static_cast<std::size_t>(4 * characters + 4), ' ');
        driver::File f(d, record.data(), [path] { return path; });
        // The first version takes both sizes, as it keeps no end offsets. That shows the later 47
        // is due to the second version and not to the declaration as such.
        f.create(1);
        EXPECT_ERROR(0) << characters;
        f.create(2);
        EXPECT_ERROR(second) << characters;
    }
}

TEST_F(SecondVersion, TextsOfAnyScriptAreStoredPackedAndReadBackPadded) {
    f.createOpen();
    // The entries mix characters of one to four bytes, and the last has inner blanks, which must
    // be kept while trailing ones are not stored.
    const std::vector<Entry> entries = {
        {.last = "Nguyễn", .first = "Łukasz", .title = "王芳", .report = "Αλέξανδρος"},
        {.last = "Şahin", .first = "Ioana", .title = "Ștefănescu", .comments = "김민준 😀"},
        {.last = "Петров", .author = "a b  c"},
    };
    std::vector<std::int32_t> positions;
    for (const Entry& e : entries) positions.push_back(f.add(e));
    f.file.close();
    // Each record holds its head and its texts only.
    const std::vector<std::string> sizes =
        query(f.path, "SELECT length(data) FROM records ORDER BY pos");
    ASSERT_EQ(sizes.size(), entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        // Counts bytes, not characters, over the six fields that the entries use. The third record
        // has 12 bytes of Cyrillic and 6 of author, so with its head it takes 58.
        const std::size_t texts = e.last.size() + e.first.size() + e.title.size() +
                                  e.report.size() + e.comments.size() + e.author.size();
        EXPECT_EQ(sizes[i], std::to_string(40 + texts)) << i;
    }
    f.file.open(driver::kReadOnlyDenyNone);
    ASSERT_ERROR(0);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        LDQRecord expected;
        drivertest::fill(expected, entries[i]);
        f.rec.clear();
        // Leaves something in a field that the entries don't set. The read must blank it again, or
        // the comparison of the whole buffer fails.
        f.rec.GRADE = "x";
        f.file.get(positions[i]);
        ASSERT_ERROR(0);
        EXPECT_EQ(std::memcmp(&f.rec, &expected, sizeof expected), 0) << i;
    }
}

// Each bad text is tried through add and through put. Besides error 75, the test wants the message
// to name the field, and the position, the record count and the stored bytes to stay as they were.
TEST_F(SecondVersion, ATextItCannotStoreIsRefusedBeforeAnythingIsWritten) {
    f.createOpen();
    const std::int32_t pos = f.add({.last = "Adams"});
    const std::vector<std::string> before = query(f.path, "SELECT hex(data) FROM records");
    ASSERT_EQ(before.size(), 1u);
    struct Case {
        const char* name;
        std::function<void(LDQRecord&)> set;
        const char* says;
    };
    const Case cases[] = {
        {"a broken sequence",
         [](LDQRecord& r) {
             // The byte C3 announces a second byte of the same character, and 'a' can't be one.
             // The literal is in two parts because a hex escape takes in each hex digit that
             // follows, so the 'a' would otherwise become part of it.
             r.LASTNAME =
                 "Ad\xC3"
                 "ams";
         },
         "field 11 is not well-formed UTF-8"},
        {"a lone continuation byte", [](LDQRecord& r) { r.TITLE = "\x81"; },
         "field 13 is not well-formed UTF-8"},
        {"a byte 0", [](LDQRecord& r) { r.GRADE = std::string("A\0", 2); },
         "field 6 holds a byte 0"},
    };
    for (const Case& c : cases) {
        for (const bool add : {true, false}) {
            drivertest::fill(f.rec, {.last = "Baker"});
            c.set(f.rec);
            // Kept to show that a refused add leaves the buffer as the caller filled it. It is
            // compared for add only, since the other branch reads a record over the buffer.
            const LDQRecord buffer = f.rec;
            if (add) {
                f.file.add();
            } else {
                // The get makes the record current for put, but it also replaces the bad text with
                // "Adams", so the text has to be set a second time.
                f.file.get(pos);
                c.set(f.rec);
                f.file.put();
            }
            EXPECT_ERROR(75);
            EXPECT_NE(rt::error().find(c.says), std::string::npos) << c.name << ": " << rt::error();
            EXPECT_EQ(f.file.position(), pos) << c.name;
            if (add) {
                EXPECT_EQ(std::memcmp(&f.rec, &buffer, sizeof buffer), 0) << c.name;
            }
            EXPECT_EQ(f.file.records(), 1) << c.name;
        }
    }
    f.file.close();
    EXPECT_EQ(query(f.path, "SELECT hex(data) FROM records"), before);
}

TEST_F(SecondVersion, StoredTextGivesAFieldOfAStoredRecordInPlace) {
    drivertest::TempDir other;
    for (const int version : drivertest::kVersions) {
        EntryFile g(other.file("v" + std::to_string(version) + ".svl"), version);
        g.createOpen();
        g.add({.last = "Adams", .first = "Jo", .title = "Holes"});
        g.file.set();
        std::vector<std::string> seen;
        // Returning false for each record makes the walk run to its end, hence the 33 below. The
        // texts are copied into `seen`, because the record is only lent to the callback.
        g.file.nextWhere([&](std::string_view stored) {
            for (const int field : std::initializer_list<int>{
                     EntryField::LASTNAME, EntryField::TITLE, EntryField::CHAPTER,
                     EntryField::CREATEDDATE, -1, EntryField::COUNT})
                seen.emplace_back(g.file.storedText(stored, field));
            return false;
        });
        EXPECT_ERROR(33);
        // The first version gives a text at its full width, blanks included, and the second
        // without padding. A number field, -1 and COUNT, which is one past the last field, give an
        // empty text in both.
        const std::vector<std::string> expected =
            version == 1 ? std::vector<std::string>{"Adams" + std::string(15, ' '),
                                                    "Holes" + std::string(40, ' '),
                                                    std::string(24, ' '),
                                                    "",
                                                    "",
                                                    ""}
                         : std::vector<std::string>{"Adams", "Holes", "", "", "", ""};
        EXPECT_EQ(seen, expected) << version;
    }
}

TEST_F(SecondVersion, CaseInsensitiveKeysFollowTheCollatorAndCaseSensitiveOnesTheCodePoints) {
    const ReverseCollator reverse;
    const UpperCollator upper;
    struct Case {
        const driver::Collator& collator;
        std::vector<std::string> byStudent;
    };
    // With `upper`, "adams" and "Adams" have the same key and stay in the order they were added. Å
    // is C3 85 and Ç is C3 87 in UTF-8, so both come after the plain letters, Å first. `reverse`
    // keeps case apart, which puts the small letters before the capitals.
    const Case cases[] = {
        {upper, {"adams", "Adams", "Baker", "baker", "Ångström", "Çelik"}},
        {reverse, {"Çelik", "Ångström", "baker", "adams", "Baker", "Adams"}},
    };
    for (const Case& c : cases) {
        EntryFile g(dir.file(c.collator.name() + ".svl"), 2);
        g.file.setCollator(c.collator);
        g.createOpen();
        for (const char* name : {"adams", "Baker", "Ångström", "Adams", "baker", "Çelik"})
            g.add({.last = name, .createdDate = 1});
        EXPECT_EQ(inOrder(g, LDQ_STUDENTKEY), c.byStudent) << c.collator.name();
        // The created key heeds case and holds no text: record order for equal stamps.
        EXPECT_EQ(
            inOrder(g, LDQ_CREATEDKEY),
            (std::vector<std::string>{"adams", "Baker", "Ångström", "Adams", "baker", "Çelik"}));
    }
}

// The program keys its files with the desktop's collator: accented names among their letters,
// the collator's locale and version recorded in the file.
TEST_F(SecondVersion, TheDesktopsCollatorOrdersNamesAsItsLanguageAndIsRecordedInTheFile) {
    const rt::Collation& desktop = rt::Collation::desktop();
    // Another locale may sort these names differently, so the test is skipped there.
    if (desktop.locale() != "root") GTEST_SKIP() << "the order below is the root collation's";
    f.file.setCollator(driver::desktopCollator());
    f.createOpen();
    for (const char* name : {"Zander", "adams", "Baker", "Ångström", "Adams", "baker", "Çelik"})
        f.add({.last = name, .createdDate = 1});
    // Ångström stands among the names in A here, not after the last plain letter as in an order by
    // bytes. Names that differ in case alone keep the order in which they were added.
    EXPECT_EQ(inOrder(f, LDQ_STUDENTKEY),
              (std::vector<std::string>{"adams", "Adams", "Ångström", "Baker", "baker", "Çelik",
                                        "Zander"}));
    const std::vector<std::string> rows = meta(f.path);
    EXPECT_EQ(rows[0], "collation=root");
    EXPECT_EQ(rows[1], "collation_version=" + desktop.version());
}

TEST_F(SecondVersion, AViewsTextTiesFollowTheCollator) {
    const ReverseCollator reverse;
    f.file.setCollator(reverse);
    f.createOpen();
    // The last names are equal, so the student key can't separate the records and the order comes
    // from the tie alone. The repeated "a" shows that equal ties lose no record.
    for (const char* first : {"b", "a", "c", "a"}) f.add({.last = "Same", .first = first});
    driver::View view(f.file, {EntryField::FIRSTNAME});
    view.setOrder(LDQ_STUDENTKEY);
    view.setTies({{EntryField::FIRSTNAME}});
    view.open();
    std::vector<std::string> firsts;
    for (view.next(); rt::errorCode() == 0; view.next()) firsts.push_back(f.rec.FIRSTNAME.str());
    EXPECT_ERROR(33);
    EXPECT_EQ(firsts, (std::vector<std::string>{"c", "b", "a", "a"}));
}

TEST(SecondVersionOrder, AFileOrderedByAnotherCollatorIsRebuiltBeforeItIsWrittenAndReadAsItIs) {
    const UpperCollator made("upper", "1");
    const ReverseCollator reverse;
    // Both sort exactly as `made` does. The file must still ask for a rebuild, because the name
    // and the version are compared, not the order they would give.
    const UpperCollator renamed("sv_SE", "1"), newer("upper", "2");
    struct Case {
        const char* name;
        const driver::Collator& now;
        std::vector<std::string> rebuiltOrder;
    };
    const Case cases[] = {
        {"another collator", reverse, {"Cole", "Baker", "Adams"}},
        {"another name", renamed, {"Adams", "Baker", "Cole"}},
        {"another version", newer, {"Adams", "Baker", "Cole"}},
    };
    for (const Case& c : cases) {
        drivertest::TempDir dir;
        EntryFile f(dir.file("class.svl"), 2);
        f.file.setCollator(made);
        f.createOpen();
        for (const char* name : {"Baker", "Cole", "Adams"}) f.add({.last = name});
        f.file.close();

        f.file.setCollator(c.now);
        // Read only: in the order the file holds.
        f.file.open(driver::kReadOnlyDenyNone);
        ASSERT_ERROR(0);
        EXPECT_EQ(inOrder(f, LDQ_STUDENTKEY), (std::vector<std::string>{"Adams", "Baker", "Cole"}))
            << c.name;
        f.file.close();
        // Opened for writing, the file would get new keys in one order among old ones in another.
        // It is refused with 46 and stays closed, while the read-only open above succeeded.
        f.file.open();
        EXPECT_ERROR(46);
        EXPECT_FALSE(f.file.isOpen()) << c.name;

        // The build starts from a closed file and leaves it open, so the view can be read straight
        // away.
        f.file.build();
        ASSERT_ERROR(0);
        EXPECT_EQ(inOrder(f, LDQ_STUDENTKEY), c.rebuiltOrder) << c.name;
        f.file.close();
        EXPECT_EQ(
            query(f.path, "SELECT value FROM meta WHERE name LIKE 'collation%' ORDER BY name"),
            (std::vector<std::string>{c.now.name(), c.now.version()}))
            << c.name;
        f.file.open();
        EXPECT_ERROR(0);
        // And the one it was made by now meets a file of another order.
        f.file.close();
        // The check works in both directions: after the rebuild, the collator that first made the
        // file is the foreign one.
        f.file.setCollator(made);
        f.file.open();
        EXPECT_ERROR(46);
    }
}

TEST(SecondVersionOrder, ABuildOfAnOpenFileRebuildsInTheOrderOfTheCollatorGivenSince) {
    drivertest::TempDir dir;
    const UpperCollator upper;
    const ReverseCollator reverse;
    EntryFile f(dir.file("class.svl"), 2);
    f.file.setCollator(upper);
    f.createOpen();
    for (const char* name : {"Baker", "Adams"}) f.add({.last = name});
    // A collator set on an open file doesn't change the order it holds; the view below still gives
    // Adams before Baker. The new one takes effect with the build.
    f.file.setCollator(reverse);
    EXPECT_EQ(inOrder(f, LDQ_STUDENTKEY), (std::vector<std::string>{"Adams", "Baker"}));
    f.file.build();
    ASSERT_ERROR(0);
    // And what is written afterwards is keyed in that order too.
    f.add({.last = "Able"});
    // In reverse order "Adams" comes before "Able", since 'd' is greater than 'b'. A key made by
    // the old collator would have put "Able" elsewhere.
    EXPECT_EQ(inOrder(f, LDQ_STUDENTKEY), (std::vector<std::string>{"Baker", "Adams", "Able"}));
    f.file.close();
    EXPECT_EQ(query(f.path, "SELECT value FROM meta WHERE name = 'collation'"),
              std::vector<std::string>{"reverse"});
    f.file.open();
    EXPECT_ERROR(0);
}

// The names stay in the order A, b, which ignores case. Had the reversing collator been used, "b"
// would come first, and had the file been checked against it, the open would have failed.
TEST(SecondVersionOrder, AFileOfTheFirstVersionHasNoCollatorToDiffer) {
    drivertest::TempDir dir;
    const ReverseCollator reverse;
    EntryFile f(dir.file("class.svl"), 1);
    f.createOpen();
    f.add({.last = "b"});
    f.add({.last = "A"});
    f.file.close();
    f.file.setCollator(reverse);
    f.file.open();
    ASSERT_ERROR(0);
    EXPECT_EQ(inOrder(f, LDQ_STUDENTKEY), (std::vector<std::string>{"A", "b"}));
}

// The stored record of "Adams" alone: 40 bytes of head, then the last name, the only text.
// The end offsets are little-endian uint16 at 18 + 2 * (the text's number among the texts).
constexpr std::size_t kLastNameEnd = 18 + 2 * 6, kFirstNameEnd = 18 + 2 * 7,
                      kCommentsEnd = 18 + 2 * 10;

// Writes the low byte first: 45 becomes 2D 00. Only 16 bits are kept, so `end` must not pass
// 65,535.
void setEnd(std::string& r, std::size_t at, std::size_t end) {
    r[at] = static_cast<char>(end & 0xFF);
    r[at + 1] = static_cast<char>(end >> 8);
}
// Makes the last name `n` bytes longer, moving the ends of the texts after it.
void growLastName(std::string& r, std::size_t n) {
    // 45 is the end of "Adams", which lies at 40 to 44, so this works only on the untouched
    // record. The later texts are empty, which is why their ends all take the same new value, 45 +
    // n.
    r.insert(45, n, 'x');
    for (std::size_t at = kLastNameEnd; at <= kCommentsEnd; at += 2) setEnd(r, at, 45 + n);
}

// Two capital digits per byte, as SQLite's hex() writes them. Going through unsigned char keeps
// the index from turning negative for bytes of 80 and above.
std::string hex(std::string_view s) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : s) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}
// The reverse of hex() for the value read from the database. Digits are taken in pairs, and a
// single one left at the end is ignored.
std::string unhex(const std::string& h) {
    std::string out;
    for (std::size_t i = 0; i + 1 < h.size(); i += 2)
        out += static_cast<char>(std::stoi(h.substr(i, 2), nullptr, 16));
    return out;
}

// One way to spoil the stored record of "Adams", and a part of the error text that must report it.
// `name` also becomes the name of the test case.
struct Damage {
    const char* name;
    std::function<void(std::string&)> damage;
    const char* says;
};
// An end must lie between the end before it and the length of the record, here 45 and 45, so both
// 44 and 46 are refused. Bytes 40 to 44 hold "Adams": index 41 is its 'd', and index 44 its last
// letter. Growing by 10 gives a text of 15 bytes, with the bad byte among its first eight; growing
// by 16 gives 21 characters for a field of 20.
const Damage kDamages[] = {
    {"a head cut short", [](std::string& r) { r.resize(39); }, "shorter than its 40-byte head"},
    {"an end before the one before it", [](std::string& r) { setEnd(r, kFirstNameEnd, 44); },
     "end 44 of field 12 outside 45..45"},
    {"an end past the record", [](std::string& r) { setEnd(r, kCommentsEnd, 46); },
     "outside 45..45"},
    {"bytes after the last text", [](std::string& r) { r += "x"; }, "after its last text"},
    {"not UTF-8", [](std::string& r) { r[41] = '\xC3'; }, "field 11 that is not well-formed UTF-8"},
    {"a trailing blank", [](std::string& r) { r[44] = ' '; }, "trailing blank in field 11"},
    {"a byte 0", [](std::string& r) { r[42] = '\0'; }, "field 11 that holds a byte 0"},
    // In a text long enough to be read eight bytes at a time.
    {"a byte 0 in a longer text",
     [](std::string& r) {
         growLastName(r, 10);
         r[41] = '\0';
     },
     "field 11 that holds a byte 0"},
    {"not UTF-8 in a longer text",
     [](std::string& r) {
         growLastName(r, 10);
         r[46] = '\xFF';
     },
     "field 11 that is not well-formed UTF-8"},
    {"more characters than the field holds", [](std::string& r) { growLastName(r, 16); },
     "holds 21 characters, more than its 20"},
};
class SecondVersionDamage : public testing::TestWithParam<Damage> {};

TEST_P(SecondVersionDamage, IsRefusedWith36OnEveryReadBeforeAByteIsUsed) {
    drivertest::TempDir dir;
    const std::string path = dir.file("class.svl");
    drivertest::makeDataFile(path, {{.last = "Adams"}, {.last = "Baker"}}, 2);
    const std::vector<std::string> rows =
        query(path, "SELECT hex(data) FROM records WHERE pos = 1");
    ASSERT_EQ(rows.size(), 1u);
    std::string record = unhex(rows[0]);
    ASSERT_EQ(record.size(), 45u);
    GetParam().damage(record);
    // Only the data is changed; the keys stay as they were. The damaged record is therefore still
    // the first one that a walk in key order meets.
    query(path, "UPDATE records SET data = X'" + hex(record) + "' WHERE pos = 1");

    EntryFile f(path, 2);
    f.file.open();
    ASSERT_ERROR(0);
    // Run after each kind of read: the error is 36 with the expected text, the last name in the
    // buffer is unchanged, and the file has no current record.
    const auto refused = [&](const char* read) {
        EXPECT_ERROR(36);
        EXPECT_NE(rt::error().find(GetParam().says), std::string::npos)
            << read << ": " << rt::error();
        EXPECT_EQ(f.rec.LASTNAME.str(), "untouched") << read;
        EXPECT_EQ(f.file.position(), 0) << read;
    };
    f.rec.LASTNAME = "untouched";
    f.file.get(1);
    refused("get");
    f.file.set();
    f.file.next();
    refused("next");
    bool shown = false;
    f.file.set();
    // The callback notes that it was called and would accept the record. It must not be called, as
    // the damage has to be found before the caller sees the bytes.
    f.file.nextWhere([&](std::string_view) { return shown = true; });
    refused("nextWhere");
    EXPECT_FALSE(shown);
    // Tried with and without ties, because a view with ties needs the first name out of the record
    // to order it, so it has another reason to read the damaged data.
    for (const bool ties : {false, true}) {
        driver::View view(f.file, {});
        view.setOrder(LDQ_STUDENTKEY);
        if (ties) view.setTies({{EntryField::FIRSTNAME}});
        view.open();
        view.next();
        refused(ties ? "a view with ties" : "a view");
    }
    // The record after it reads as it was written.
    f.file.get(2);
    EXPECT_ERROR(0);
    EXPECT_EQ(f.rec.LASTNAME.str(), "Baker");
    f.file.close();
    // A rebuild of the keys refuses it too, and changes nothing.
    const std::string before = drivertest::readBytes(path);
    // The file is closed here, so the build works on what is stored. It must fail as a whole: the
    // bytes on disk are compared before and after it.
    f.file.build();
    EXPECT_ERROR(36);
    EXPECT_EQ(drivertest::readBytes(path), before);
}
INSTANTIATE_TEST_SUITE_P(Records, SecondVersionDamage, testing::ValuesIn(kDamages),
                         [](const auto& info) { return drivertest::testName(info.param.name); });

}  // namespace
