// The record codec: each field carried between its place in a stored record and its place in the
// record buffer, and a file whose buffer is laid out otherwise than its stored records.

#include "platform/driver/internal/record_codec.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "data/ledgerquill.h"
#include "tests/driver/driver_test_support.h"

namespace {

using Kind = driver::FieldDeclaration::Kind;

// A buffer of 43 bytes laid out otherwise than the stored record of 14: the number first, the
// flag, then the texts with room for four bytes a character; its last two bytes are its own and
// never stored.
constexpr int kBufferSize = 43;
// The stored widths add up to this with no gaps: the name takes bytes 0 to 5, the title 6 to 8,
// the number 9 to 12 and the flag 13.
constexpr int kStoredSize = 14;
// These number the rows of kFields. They index `fields` and name key components too, so their
// order must stay the order of that table.
enum : int { Name, Title, Number, Flag };

// One field with a sample value. The tests build the buffer from `value`, and expect the same
// bytes in the stored record, so its length must equal the field's stored width.
struct FieldRow {
    const char* name;
    driver::FieldDeclaration field;
    std::string value;  // the field's stored bytes
};
// After the kind come the place and size in the buffer, then the place and width in the stored
// record. The name has 24 bytes in the buffer for 6 stored ones, the title 12 for 3. The number's
// bytes are little-endian 0x0102, which is 258, and its string is given a length because it
// contains zeros.
const FieldRow kFields[] = {
    {"name", {Kind::Text, 5, 24, 0, 6}, "Bo    "},
    {"title", {Kind::Text, 29, 12, 6, 3}, "T1 "},
    {"number", {Kind::Int32, 0, 4, 9, 4}, std::string("\x02\x01\x00\x00", 4)},
    {"flag", {Kind::Byte, 4, 1, 13, 1}, std::string("\x01", 1)},
};

// Builds a new declaration for each call, so a test can spoil its copy without touching another's.
// The fields go in by table order, which is what makes the enum values valid in the two keys.
driver::FileDeclaration shuffled() {
    driver::FileDeclaration d{"SHUFFLED", kBufferSize, kStoredSize, {}, {}};
    for (const FieldRow& row : kFields) d.fields.push_back(row.field);
    d.keys = {{"NAME", {{Name}}, true, true, true}, {"NUMBER", {{Number}}, true, false, false}};
    return d;
}

// A field's value as the buffer holds it: a text padded with blanks to its room.
std::string held(const FieldRow& row) {
    // The name becomes "Bo" and 22 blanks. For the number and the flag the buffer size equals the
    // stored width, so the resize adds nothing to them.
    std::string value = row.value;
    value.resize(static_cast<std::size_t>(row.field.size), ' ');
    return value;
}

// A buffer of filler with every field set to its value.
std::string filledBuffer(char filler) {
    // The fields cover bytes 0 to 40, so the filler survives only in bytes 41 and 42. Each
    // replacement is as long as what it replaces, which keeps the later offsets right.
    std::string buffer(kBufferSize, filler);
    for (const FieldRow& row : kFields)
        buffer.replace(row.field.offset, held(row).size(), held(row));
    return buffer;
}

// The pointer reaches into the string itself, so decode writes straight into it. It holds only
// until the string is resized or destroyed.
unsigned char* bytes(std::string& s) {
    return reinterpret_cast<unsigned char*>(s.data());
}

// A round trip: encode from one buffer, decode into another that starts with a different filler. A
// field that decode failed to write would show up as 'x'.
TEST(DriverRecordCodec, CarriesEveryFieldBetweenItsStoredPlaceAndItsPlaceInTheBuffer) {
    const driver::RecordCodec codec(shuffled());
    std::string record = filledBuffer('-');
    std::string stored;
    ASSERT_TRUE(codec.encode(bytes(record), stored).ok());
    ASSERT_EQ(stored.size(), static_cast<std::size_t>(kStoredSize));
    std::string back(kBufferSize, 'x');
    ASSERT_TRUE(codec.decode(stored, bytes(back)));
    for (const FieldRow& row : kFields) {
        EXPECT_EQ(stored.substr(row.field.storedOffset, row.value.size()), row.value) << row.name;
        EXPECT_EQ(back.substr(row.field.offset, held(row).size()), held(row)) << row.name;
    }
    // The buffer's own bytes are neither stored nor touched by a read.
    EXPECT_EQ(back.substr(41), "xx");
    // This buffer differs from the first in bytes 41 and 42 alone. An equal stored record
    // therefore proves that they do not leak into it.
    std::string other = filledBuffer('+');
    std::string again;
    ASSERT_TRUE(codec.encode(bytes(other), again).ok());
    EXPECT_EQ(again, stored);
}

TEST(DriverRecordCodec, FillsOnlyTheFieldsAskedFor) {
    const driver::RecordCodec codec(shuffled());
    std::string record = filledBuffer('-');
    std::string stored;
    ASSERT_TRUE(codec.encode(bytes(record), stored).ok());
    std::string back(kBufferSize, 'x');
    // With a list of fields, decode writes those and no others: bytes 29 to 40 for the title and
    // byte 4 for the flag. The whole buffer is compared, so a stray write anywhere is seen.
    ASSERT_TRUE(codec.decode(stored, bytes(back), {Title, Flag}));
    std::string expected(kBufferSize, 'x');
    for (int n : {Title, Flag})
        expected.replace(kFields[n].field.offset, held(kFields[n]).size(), held(kFields[n]));
    EXPECT_EQ(back, expected);
}

TEST(DriverRecordCodec, RefusesAStoredRecordOfAnotherSizeAndLeavesTheBufferAlone) {
    const driver::RecordCodec codec(shuffled());
    // The only size accepted is 14. The sizes tried are an empty record, one byte too few, one too
    // many, and the size of the buffer, which could be mistaken for that of the record.
    for (std::size_t size : {0u, 13u, 15u, 43u}) {
        const std::string stored(size, 'a');
        std::string back(kBufferSize, 'x');
        EXPECT_FALSE(codec.decode(stored, bytes(back))) << size;
        EXPECT_FALSE(codec.decode(stored, bytes(back), {Name})) << size;
        EXPECT_EQ(back, std::string(kBufferSize, 'x')) << size;
    }
}

TEST(DriverRecordCodec, ADeclarationOfFieldsThatDoNotFitIsRefused) {
    struct Row {
        const char* change;
        // A plain function pointer is enough, because the lambdas capture nothing.
        void (*apply)(driver::FileDeclaration&);
    };
    // Each row spoils one thing in a sound declaration. The name moved to 38 would end at 62 in a
    // buffer of 43; the title moved to 12 would end at 15 in a record of 14. The number and the
    // flag have size and width changed together, so that the two still agree and the width itself
    // is what is refused. Key field 4 is one past the flag.
    const Row rows[] = {
        {"past the buffer", [](auto& d) { d.fields[Name].offset = kBufferSize - 5; }},
        {"before the buffer", [](auto& d) { d.fields[Flag].offset = -1; }},
        {"past the stored record", [](auto& d) { d.fields[Title].storedOffset = kStoredSize - 2; }},
        {"stored in another width", [](auto& d) { d.fields[Title].storedWidth = 2; }},
        {"a text with room for one byte a character", [](auto& d) { d.fields[Name].size = 6; }},
        {"a number of three bytes",
         [](auto& d) { d.fields[Number].size = d.fields[Number].storedWidth = 3; }},
        {"a flag of two bytes",
         [](auto& d) { d.fields[Flag].size = d.fields[Flag].storedWidth = 2; }},
        {"an empty text", [](auto& d) { d.fields[Name].size = d.fields[Name].storedWidth = 0; }},
        {"no stored record", [](auto& d) { d.storedRecordSize = 0; }},
        {"a key of no field", [](auto& d) { d.keys[1].components[0].field = 4; }},
        {"a key before the fields", [](auto& d) { d.keys[0].components[0].field = -1; }},
        {"a key of no component", [](auto& d) { d.keys[0].components.clear(); }},
    };
    drivertest::TempDir dir;
    const std::string path = dir.file("refused.svl");
    char buffer[kBufferSize];
    {
        // A sound file is put at the path first, so that a refused create has something it could
        // destroy. The block ends this File before the bytes are read.
        driver::File sound(shuffled(), buffer, [&path] { return path; });
        sound.create();
        ASSERT_ERROR(0);
    }
    const std::string before = drivertest::readBytes(path);
    // Both create and open must refuse the declaration with 47, and the comparison after the loop
    // shows that none of the attempts changed the file already there.
    for (const Row& r : rows) {
        driver::FileDeclaration d = shuffled();
        r.apply(d);
        driver::File file(d, buffer, [&path] { return path; });
        file.create();
        EXPECT_ERROR(47) << r.change;
        file.open();
        EXPECT_ERROR(47) << r.change;
        EXPECT_FALSE(file.isOpen()) << r.change;
    }
    EXPECT_EQ(drivertest::readBytes(path), before);
}

// LEDGERQUILL's stored record is the first version's, whatever room the buffer's texts have.
TEST(DriverRecordCodec, LedgerquillsRecordIsStoredInTheFirstVersionsLayout) {
    const driver::RecordCodec codec(ledgerquillDeclaration());
    LDQRecord r;
    testing_support::fill(r, {"Adams", "Jo", "Holes", "Unit 1", "Sachar", "A report.", "Good.", 1,
                              "B+", "72687", -3, 8640000});
    r.LISTBYTITLE = 1;
    r.NAMEKEY = "Adams, Jo (Holes)";
    r.TITLEKEY = "Holes (Jo Adams)";
    std::string stored;
    ASSERT_TRUE(codec.encode(reinterpret_cast<const unsigned char*>(&r), stored).ok());
    ASSERT_EQ(stored.size(), kEntryStoredSize);
    // The title is 45 bytes wide from 2303, so its last byte is at 2347, the flag at 2348 and the
    // next text at 2349. The texts end in a blank so that the start of the padding is compared
    // too.
    const struct {
        const char* field;
        std::size_t at;
        std::string bytes;
    } places[] = {
        {"name key", 1, "Adams, Jo (Holes) "},
        {"title key", 101, "Holes (Jo Adams) "},
        {"last name", 2263, "Adams" + std::string(15, ' ') + "Jo "},
        {"title then the flag", 2303 + 44, " \x01Sachar "},
        {"comments, the last field", 2373, "Good. "},
    };
    for (const auto& place : places)
        EXPECT_EQ(stored.substr(place.at, place.bytes.size()), place.bytes) << place.field;
    LDQRecord back;
    // The buffer is dirtied first, so the comparison of the whole struct holds only if decode
    // writes the padding of the texts as well as their characters.
    std::memset(static_cast<void*>(&back), 'x', sizeof back);
    ASSERT_TRUE(codec.decode(stored, reinterpret_cast<unsigned char*>(&back)));
    EXPECT_EQ(std::memcmp(&back, &r, sizeof r), 0);
}

// The file stores the stored layout and gives the buffer's, in every way it is read.
TEST(DriverRecordCodec, AFileOfAnotherBufferLayoutStoresTheStoredLayout) {
    drivertest::TempDir dir;
    const std::string path = dir.file("shuffled.svl");
    char buffer[kBufferSize];
    // Copies into the same array, because the File was given its address. The string must have at
    // least 43 bytes.
    const auto set = [&buffer](const std::string& bytes) {
        std::memcpy(buffer, bytes.data(), sizeof buffer);
    };
    const auto at = [&buffer](int offset, int size) {
        return std::string(buffer + offset, static_cast<std::size_t>(size));
    };
    driver::File file(shuffled(), buffer, [&path] { return path; });
    file.create();
    file.open();
    ASSERT_ERROR(0);
    // Only the lowest byte of the number is replaced; the next one keeps its 1 from the table. The
    // numbers stored are thus 258, 257 and 259, in the order the records are added.
    const auto add = [&](const char* name, const char* title, char number) {
        std::string record = filledBuffer('-');
        record.replace(5, 24, std::string(name) + std::string(24 - std::strlen(name), ' '));
        record.replace(29, 12, std::string(title) + std::string(12 - std::strlen(title), ' '));
        record[0] = number;
        set(record);
        file.add();
        ASSERT_ERROR(0);
    };
    add("Bo", "T1", 2);
    add("al", "T2", 1);
    add("Al", "T3", 3);
    file.close();
    // Read as the stored layout: "Bo" and four blanks, "T1" and one blank, 02 01 00 00 for 258,
    // then 01 for the flag.
    EXPECT_EQ(drivertest::query(path, "SELECT hex(data) FROM records WHERE pos = 1"),
              std::vector<std::string>{"426F202020205431200201000001"});

    file.open();
    ASSERT_ERROR(0);
    set(std::string(kBufferSize, 'x'));
    file.get(2);
    ASSERT_ERROR(0);
    EXPECT_EQ(at(5, 36), "al" + std::string(22, ' ') + "T2" + std::string(10, ' '));
    EXPECT_EQ(buffer[0], 1);
    EXPECT_EQ(at(41, 2), "xx");

    // A walk that wants few records sees them as stored.
    std::vector<std::string> seen;
    file.set();
    // The test is on the stored bytes and heeds case, so "al" at position 2 is passed over and the
    // walk stops at 3. `seen` proves that the records before it were shown as well.
    const auto startsWithA = [&](std::string_view stored) {
        seen.emplace_back(stored.substr(0, 2));
        return stored[0] == 'A';
    };
    file.nextWhere(startsWithA);
    ASSERT_ERROR(0);
    EXPECT_EQ(file.position(), 3);
    EXPECT_EQ(seen, (std::vector<std::string>{"Bo", "al", "Al"}));

    // In key order, with a tie on the title, a view filling the title alone.
    driver::View byName(file, {Title});
    // "al" and "Al" are equal in this key, which ignores case, so the title decides: T2 before T3.
    // "Bo" follows with T1.
    byName.setOrder("NAME");
    byName.setTies({{Title, driver::View::Tie::As::Text}});
    byName.open();
    std::vector<std::string> titles;
    set(std::string(kBufferSize, 'x'));
    for (byName.next(); rt::errorCode() == 0; byName.next()) titles.push_back(at(29, 3));
    EXPECT_ERROR(33);
    EXPECT_EQ(titles, (std::vector<std::string>{"T2 ", "T3 ", "T1 "}));
    // Number, flag and name take up bytes 0 to 28. They are still 'x' after the whole walk, since
    // the view fills the title alone.
    EXPECT_EQ(at(0, 29), std::string(29, 'x'));
    driver::View byNumber(file, {Name});
    byNumber.setOrder("NUMBER");
    byNumber.open();
    std::vector<std::string> names;
    for (byNumber.next(); rt::errorCode() == 0; byNumber.next()) names.push_back(at(5, 2));
    EXPECT_EQ(names, (std::vector<std::string>{"al", "Bo", "Al"}));
    file.close();

    // Keys rebuilt from the stored records are the ones the writes gave.
    const std::string keys = "SELECT hex(k1) || '/' || hex(k2) FROM records ORDER BY pos";
    const std::vector<std::string> written = drivertest::query(path, keys);
    // With the index gone and the keys empty, the file can't be read in key order, so open answers
    // 46 until build has made them again from the stored data.
    drivertest::query(path, "DROP INDEX records_k1; UPDATE records SET k1 = NULL, k2 = NULL");
    file.open();
    EXPECT_ERROR(46);
    file.build();
    ASSERT_ERROR(0);
    file.close();
    EXPECT_EQ(drivertest::query(path, keys), written);
    // The name key is "BO" in capitals, filled up to 6 bytes with zeros. The number key is 258
    // with its high byte first and its sign bit flipped, so that comparing bytes puts negative
    // numbers before positive ones.
    EXPECT_EQ(written.front(), "424F00000000/80000102");
}

}  // namespace
