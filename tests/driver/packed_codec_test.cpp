// The record of the second version: a head of numbers and end offsets, then the texts in UTF-8
// without their trailing blanks; what a stored record must be to be read, what a buffer must
// hold to be written, and its key values.

#include "platform/driver/internal/packed_codec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/runtime/error.h"
#include "tests/driver/driver_test_support.h"

namespace {

using Kind = driver::FieldDeclaration::Kind;

// A buffer of 38 bytes: a flag of 0 or 1, a number, a name of 3 characters and a note of 5, each
// text with room for 4 bytes a character, and a grade of any value.
enum : int { Flag, Number, Name, Note, Grade };
// The sizes follow the order of the enum, so the fields start at 0, 1, 5, 17 and 37. A text's room
// is four bytes for each character of its limit: 3 * 4 = 12 for the name, 5 * 4 = 20 for the note.
constexpr int kBufferSize = 1 + 4 + 12 + 20 + 1;

driver::FileDeclaration packedDeclaration() {
    driver::FileDeclaration d{"PACKED", kBufferSize, kBufferSize, {}, {}};
    // These must stand in the order of the enum, whose values index them. The flag's last number
    // is its highest value, 1. The grade gives none, which the codec's layout description shows as
    // B255.
    d.fields = {
        {Kind::Byte, 0, 1, 0, 1, 1}, {Kind::Int32, 1, 4, 1, 4},  {Kind::Text, 5, 12, 5, 3},
        {Kind::Text, 17, 20, 17, 5}, {Kind::Byte, 37, 1, 37, 1},
    };
    // Tests reach these by position as well as by name, so their order matters: keys[0] is
    // optional and ignores case, keys[1] is the same text required and with case heeded, keys[2]
    // joins two numeric fields.
    d.keys = {{"NAME", {{Name}}, true, true, true},
              {"NAMECASE", {{Name}}, true, false, false},
              {"NUMBER", {{Number}, {Flag}}, true, false, false}};
    return d;
}

// What a test puts in a buffer. The defaults make a blank record, and the texts are given in UTF-8
// without padding.
struct Values {
    unsigned char flag = 0;
    std::int32_t number = 0;
    std::string name, note;
    unsigned char grade = 0;
};

// Starts from all blanks, so a text shorter than its room comes out padded. A name must fit in 12
// bytes and a note in 20, or they would run into the field after them.
std::string bufferOf(const Values& v) {
    std::string b(kBufferSize, ' ');
    b[0] = static_cast<char>(v.flag);
    // Lowest byte first: 258 is 0x0102 and gives 02 01 00 00. The cast to unsigned in the loop
    // makes a negative number shift as its bit pattern, so -1 gives four bytes of 0xFF.
    for (int i = 0; i < 4; ++i)
        b[1 + i] = static_cast<char>(static_cast<std::uint32_t>(v.number) >> (8 * i));
    b.replace(5, v.name.size(), v.name);
    b.replace(17, v.note.size(), v.note);
    b[37] = static_cast<char>(v.grade);
    return b;
}

// The pointer lasts only as long as the string. A temporary from bufferOf() may be passed this way
// because it lives until the end of the full expression that holds the call.
const unsigned char* bytes(const std::string& s) {
    return reinterpret_cast<const unsigned char*>(s.data());
}
unsigned char* bytes(std::string& s) {
    return reinterpret_cast<unsigned char*>(s.data());
}

// A collator of the tests' own: ASCII letters upper-cased.
class UpperCollator final : public driver::Collator {
public:
    std::string name() const override { return "upper"; }
    std::string version() const override { return "1"; }
    // Bytes of characters beyond ASCII pass unchanged, as they lie outside a to z. The key is
    // added to what `out` already holds.
    void appendSortKey(std::string_view utf8, std::string& out) const override {
        for (char c : utf8) out += c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
    }
};
// One that orders otherwise: every byte inverted (UTF-8 has no byte 0xFF, so none becomes 0).
class ReverseCollator final : public driver::Collator {
public:
    std::string name() const override { return "reverse"; }
    std::string version() const override { return "1"; }
    // 'a' (0x61) becomes 0x9E and 'b' (0x62) becomes 0x9D, so "b" sorts before "a".
    void appendSortKey(std::string_view utf8, std::string& out) const override {
        for (char c : utf8) out += static_cast<char>(~static_cast<unsigned char>(c));
    }
};

std::string hex(std::string_view s) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    // Taken as unsigned, or a byte above 0x7F could be negative and index before the digits.
    for (unsigned char c : s) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// The grade is declared last but is stored before both ends, because the head gathers all numbers
// first: 1 + 4 + 1 bytes, then two ends of 2 bytes each, 10 in all. An end counts from the start
// of the record, not of the text.
TEST(DriverPackedCodec, StoresTheHeadThenTheTextsWithoutTheirTrailingBlanks) {
    const driver::PackedCodec codec(packedDeclaration());
    EXPECT_EQ(codec.layoutDescription(), "B1 I T3 T5 B255");
    std::string stored;
    ASSERT_TRUE(codec.encode(bytes(bufferOf({1, 258, "Bo", "a b", 7})), stored).ok());
    // flag, number, grade; the end of the name (10 + 2) and of the note (12 + 3).
    EXPECT_EQ(hex(stored),
              "01"
              "02010000"
              "07"
              "0c00"
              "0f00" +
                  hex("Bo") + hex("a b"));
}

struct RoundTrip {
    const char* name;
    Values values;
};
// Each text stays within its limit in characters while its byte length varies: "Łuk" is 3
// characters in 4 bytes. The lowest number is written as -2147483647 - 1 because 2147483648 does
// not fit an int.
const RoundTrip kRoundTrips[] = {
    {"blank", {}},
    {"ascii", {1, -5, "Bo", "notes", 255}},
    {"two-byte characters", {0, 7, "Łuk", "Şahin", 3}},
    {"three-byte characters", {0, 2147483647, "王芳", "김민준", 0}},
    {"a four-byte character", {1, -2147483647 - 1, "😀", "a😀", 0}},
    {"inner blanks kept", {0, 0, " a", "a  b", 0}},
    {"only the note", {0, 0, "", "Ioana", 0}},
};
class PackedRoundTrip : public testing::TestWithParam<RoundTrip> {};

TEST_P(PackedRoundTrip, ReadsBackWhatWasWrittenPaddedWithBlanks) {
    const driver::PackedCodec codec(packedDeclaration());
    const std::string buffer = bufferOf(GetParam().values);
    std::string stored;
    ASSERT_TRUE(codec.encode(bytes(buffer), stored).ok());
    ASSERT_TRUE(codec.check(stored).ok()) << hex(stored);
    EXPECT_EQ(codec.text(stored, Name), GetParam().values.name);
    EXPECT_EQ(codec.text(stored, Note), GetParam().values.note);
    EXPECT_EQ(codec.text(stored, Number), "");
    // Filled with 'x', not blanks, so that padding which decode() failed to write would show.
    std::string back(kBufferSize, 'x');
    codec.decode(stored, bytes(back));
    EXPECT_EQ(hex(back), hex(buffer));
    // A projection fills only its fields.
    std::string some(kBufferSize, 'x');
    codec.decode(stored, bytes(some), {Note});
    EXPECT_EQ(some.substr(17, 20), buffer.substr(17, 20));
    // Once the note's 20 bytes are set back to 'x', the whole buffer must be 'x' again, which
    // proves that no byte outside 17..36 was touched.
    some.replace(17, 20, 20, 'x');
    EXPECT_EQ(some, std::string(kBufferSize, 'x'));
}
INSTANTIATE_TEST_SUITE_P(Records, PackedRoundTrip, testing::ValuesIn(kRoundTrips),
                         [](const auto& info) { return drivertest::testName(info.param.name); });

struct Refusal {
    const char* name;
    Values values;
    const char* says;  // a part of the text of the refusal
};
// 0xC3 opens a two-byte sequence that '(' cannot continue, C0 AF is '/' in two bytes instead of
// one, and ED A0 80 encodes U+D800. The text with a byte 0 needs its length given, or it would end
// at the 0. "Łuka" takes 5 of its 12 bytes, so only the count of characters refuses it.
const Refusal kWriteRefusals[] = {
    {"a broken sequence", {0, 0, "a\xC3(", "", 0}, "field 2 is not well-formed UTF-8"},
    {"an overlong form", {0, 0, "", "\xC0\xAF", 0}, "field 3 is not well-formed UTF-8"},
    {"a surrogate", {0, 0, "\xED\xA0\x80", "", 0}, "field 2 is not well-formed UTF-8"},
    {"a byte 0", {0, 0, std::string("a\0b", 3), "", 0}, "field 2 holds a byte 0"},
    {"more characters than its limit", {0, 0, "Łuka", "", 0}, "4 characters, more than its 3"},
    {"a flag above its highest", {2, 0, "", "", 0}, "field 0 holds 2, more than its 1"},
};
class PackedWriteRefusal : public testing::TestWithParam<Refusal> {};

TEST_P(PackedWriteRefusal, Gives75AndNothingToStore) {
    const driver::PackedCodec codec(packedDeclaration());
    // Not empty at first, so the last check shows that a refused encode() clears what the caller
    // had there.
    std::string stored = "left";
    const driver::Status s = codec.encode(bytes(bufferOf(GetParam().values)), stored);
    EXPECT_EQ(s.code(), rt::BadValue);
    EXPECT_NE(s.systemText().find(GetParam().says), std::string::npos) << s.systemText();
    EXPECT_EQ(stored, "");
}
INSTANTIATE_TEST_SUITE_P(Buffers, PackedWriteRefusal, testing::ValuesIn(kWriteRefusals),
                         [](const auto& info) { return drivertest::testName(info.param.name); });

// A stored record of flag 1, number 5, grade 9, the name "Bo" and the note "abc": 10 bytes of
// head, the name at 10..12, the note at 12..15.
std::string goodRecord() {
    // The length 10 is given because the head holds zero bytes, at which a plain literal would be
    // cut. The ends are at bytes 6 and 8, lowest byte first: 0x0C is 12 and 0x0F is 15.
    return std::string("\x01\x05\x00\x00\x00\x09\x0c\x00\x0f\x00", 10) + "Bo" + "abc";
}

struct Damage {
    const char* name;
    std::function<void(std::string&)> damage;
    const char* says;
};
// Each case changes a good record in place. An end may lie between the end before it (or the head)
// and the record's length, hence 10..15 for the name and 12..15 for the note. Setting r[9] to 1
// makes the note's end 0x010F, 271, which shows that the high byte is read too.
const Damage kDamages[] = {
    {"shorter than its head", [](std::string& r) { r.resize(9); }, "shorter than its 10-byte head"},
    {"empty", [](std::string& r) { r.clear(); }, "shorter than its 10-byte head"},
    {"an end before the head", [](std::string& r) { r[6] = 9; }, "outside 10..15"},
    {"ends falling", [](std::string& r) { r[8] = 11; }, "outside 12..15"},
    {"an end past the record", [](std::string& r) { r[8] = 16; }, "outside 12..15"},
    {"an end past 255", [](std::string& r) { r[9] = 1; }, "outside 12..15"},
    {"bytes after the last text", [](std::string& r) { r += "d"; }, "1 bytes after its last text"},
    {"a broken sequence", [](std::string& r) { r[13] = '\xC3'; },
     "field 3 that is not well-formed"},
    {"a sequence cut by the end of its text",
     [](std::string& r) {
         // C5 81 is one character, "Ł". With the name's end at 11 the name keeps only C5 and the
         // note begins with 81, so each text must be well-formed by itself, not just the bytes of
         // both together.
         r.replace(10, 2, "\xC5\x81");
         r[6] = 11;
     },
     "field 2 that is not well-formed"},
    {"a trailing blank", [](std::string& r) { r[11] = ' '; }, "trailing blank in field 2"},
    {"a byte 0", [](std::string& r) { r[12] = '\0'; }, "holds a byte 0"},
    {"more characters than its limit",
     [](std::string& r) {
         // Both ends move by the two inserted bytes, 12 to 14 and 15 to 17, so the record stays
         // consistent and only the name "Boxy" is wrong.
         r.insert(12, "xy");
         r[6] = 14;
         r[8] = 17;
     },
     "field 2 that holds 4 characters, more than its 3"},
    {"a flag above its highest", [](std::string& r) { r[0] = 2; },
     "holds 2 in field 0, more than its 1"},
};
class PackedDamage : public testing::TestWithParam<Damage> {};

TEST_P(PackedDamage, IsInvalidDataWithWhatIsWrong) {
    const driver::PackedCodec codec(packedDeclaration());
    std::string record = goodRecord();
    // The record must pass before it is damaged, or the refusal below could have another cause.
    ASSERT_TRUE(codec.check(record).ok());
    GetParam().damage(record);
    const driver::Status s = codec.check(record);
    EXPECT_EQ(s.code(), rt::InvalidDataFile) << hex(record);
    EXPECT_NE(s.systemText().find(GetParam().says), std::string::npos) << s.systemText();
}
INSTANTIATE_TEST_SUITE_P(Records, PackedDamage, testing::ValuesIn(kDamages),
                         [](const auto& info) { return drivertest::testName(info.param.name); });

TEST(DriverPackedCodec, ATextOfARecordNotCheckedGivesNoByteOutsideIt) {
    const driver::PackedCodec codec(packedDeclaration());
    std::string record = goodRecord();
    record[8] = 40;  // the note's end past the record
    EXPECT_EQ(codec.text(record, Note), "abc");
    // The name's end is cut back to the record's length, 15, so the name runs from 10 through the
    // note's bytes. The note would now start at 30, past the record, and is empty.
    record[6] = 30;  // the name's too
    EXPECT_EQ(codec.text(record, Name), "Boabc");
    EXPECT_EQ(codec.text(record, Note), "");
    record[6] = 12;
    record[8] = 11;  // the note's end before its start
    EXPECT_EQ(codec.text(record, Note), "");
    // Nine bytes do not hold the whole head, so no text is given.
    EXPECT_EQ(codec.text(record.substr(0, 9), Name), "");
}

TEST(DriverPackedCodec, AGradeOfAnyValueIsReadWhenTheDeclarationSetsNoHighest) {
    const driver::PackedCodec codec(packedDeclaration());
    std::string record = goodRecord();
    record[5] = '\xFF';
    EXPECT_TRUE(codec.check(record).ok());
}

// Key values of names in each rule, sorted as memcmp sorts them.
std::vector<std::string> ordered(const std::vector<std::string>& names, const char* keyName,
                                 const driver::Collator& collator) {
    const driver::FileDeclaration d = packedDeclaration();
    const driver::PackedCodec codec(d);
    // The result refers into `d`, which is why the declaration is kept in a variable. `keyName`
    // must be one of the declared names, as the search result is used directly.
    const driver::KeyDeclaration& key = *std::find_if(
        d.keys.begin(), d.keys.end(), [&](const auto& k) { return k.name == keyName; });
    std::vector<std::pair<std::string, std::string>> keyed;
    // The names must not be blank under an optional key, which would then give no value to take.
    for (const std::string& n : names)
        keyed.emplace_back(*codec.key(key, bytes(bufferOf({0, 0, n, "", 0})), collator), n);
    // Stable, so names with equal key values keep the order they were given in: "Al" and "al" both
    // become "AL" under the upper-case rule, and the expected lists rely on it.
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> out;
    for (const auto& [k, n] : keyed) out.push_back(n);
    return out;
}

struct KeyOrder {
    const char* name;
    const char* key;
    // A reference, so the collator must outlive the table; both are constants defined just before
    // it.
    const driver::Collator& collator;
    std::vector<std::string> names, expected;
};
const UpperCollator kUpper;
const ReverseCollator kReverse;
// "Éva" comes last with case heeded because its first byte, 0xC3, is above every ASCII letter.
// Under the reversing collator "a" still precedes "ab": its bytes are inverted, but a text that
// ends first sorts first.
const KeyOrder kKeyOrders[] = {
    {"case heeded: code point order",
     "NAMECASE",
     kUpper,
     {"bo", "Bo", "Éva", "Ed", "E"},
     {"Bo", "E", "Ed", "bo", "Éva"}},
    {"case ignored by upper case",
     "NAME",
     kUpper,
     {"bob", "Al", "ALA", "al", "b"},
     {"Al", "al", "ALA", "b", "bob"}},
    {"case ignored by a collator that reverses",
     "NAME",
     kReverse,
     {"a", "c", "b", "ab"},
     {"c", "b", "a", "ab"}},
    {"a shorter text before the longer it begins",
     "NAME",
     kUpper,
     {"Abc", "Ab", "A"},
     {"A", "Ab", "Abc"}},
};
class PackedKeyOrder : public testing::TestWithParam<KeyOrder> {};

TEST_P(PackedKeyOrder, FollowsTheRuleOfTheKey) {
    EXPECT_EQ(ordered(GetParam().names, GetParam().key, GetParam().collator), GetParam().expected);
}
INSTANTIATE_TEST_SUITE_P(Keys, PackedKeyOrder, testing::ValuesIn(kKeyOrders),
                         [](const auto& info) { return drivertest::testName(info.param.name); });

TEST(DriverPackedCodec, KeyValuesOfNumbersAreTheFirstVersionsAndABlankOptionalKeyHoldsNone) {
    const driver::FileDeclaration d = packedDeclaration();
    const driver::PackedCodec codec(d);
    const std::string buffer = bufferOf({1, -1, "", "", 0});
    // The number is stored highest byte first with its sign bit flipped, so that comparing bytes
    // orders negatives before positives: -1 is ffffffff and becomes 7fffffff, just below 0 at
    // 80000000. The flag follows as 01.
    EXPECT_EQ(hex(*codec.key(d.keys[2], bytes(buffer), kUpper)), "7fffffff01");
    EXPECT_FALSE(codec.key(d.keys[0], bytes(buffer), kUpper).has_value());
    // A required key of a blank text holds the empty text.
    EXPECT_EQ(hex(*codec.key(d.keys[1], bytes(buffer), kUpper)), "00");
}

// A byte 0 closes each text, and no stored text may hold one. The keys begin 41 00 and 41 42, so
// "A" sorts first whatever its number. Without the 0, the number's first byte, ff, would be
// compared with 42 and "A" would sort last.
TEST(DriverPackedCodec, ATextComponentEndsBeforeTheComponentAfterIt) {
    // Name then number: "A" with the highest number before "AB" with the lowest.
    driver::KeyDeclaration key{"NAMENUMBER", {{Name}, {Number}}, true, false, false};
    const driver::PackedCodec codec(packedDeclaration());
    const auto a = codec.key(key, bytes(bufferOf({0, 2147483647, "A", "", 0})), kUpper);
    const auto ab = codec.key(key, bytes(bufferOf({0, -2147483647 - 1, "AB", "", 0})), kUpper);
    EXPECT_LT(*a, *ab);
    // The same must hold when the text comes from the collator: "a" becomes "A" and still has to
    // end before "AB".
    key.caseInsensitive = true;
    EXPECT_LT(*codec.key(key, bytes(bufferOf({0, 2147483647, "a", "", 0})), kUpper),
              *codec.key(key, bytes(bufferOf({0, -2147483647 - 1, "AB", "", 0})), kUpper));
}

}  // namespace
