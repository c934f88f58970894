/*
 * Checks that key values can be compared as plain bytes and still sort like the data they come
 * from. A record buffer goes through RecordCodec to its stored form, encodeKey turns that into a
 * key value or into nothing, and the tests compare the bytes or decode them back. The last two
 * tests cover the text that describes a set of keys and the fingerprint computed from it. The
 * tests share no state: each one builds its own records and works on copies of the declaration.
 */
#include "platform/driver/internal/key_codec.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>

#include "data/ledgerquill.h"
#include "platform/driver/internal/record_codec.h"
#include "platform/runtime/text.h"
#include "tests/support/key_values.h"

namespace {

using driver::FieldDeclaration;
using driver::KeyComponent;
using driver::KeyDeclaration;
using Kind = FieldDeclaration::Kind;

// Reduces a result to -1, 0 or 1, since memcmp promises only the sign of what it returns, not its
// size.
int sign(int v) {
    return (v > 0) - (v < 0);
}
int sign(std::strong_ordering o) {
    return o < 0 ? -1 : o > 0 ? 1 : 0;
}
// Orders two strings by unsigned bytes and lets the length decide when one is a prefix of the
// other: "AB" against "AB\x01" ties on two bytes, then 2 - 3 gives -1.
int byteOrder(const std::string& a, const std::string& b) {
    const int c = std::memcmp(a.data(), b.data(), std::min(a.size(), b.size()));
    return sign(c != 0 ? c : static_cast<int>(a.size()) - static_cast<int>(b.size()));
}

TEST(DriverKeyCodec, Int32KeepsNumericOrderAndRoundTrips) {
    // The values sit where a raw copy of the integer would sort wrongly. With the low byte first,
    // 255 is FF 00 and 256 is 00 01, so 256 would come first; -1 is all FF bytes and would sort
    // above 0.
    const std::int32_t values[] = {INT32_MIN, INT32_MIN + 1, -65536, -256,  -1,      0,
                                   1,         255,           256,    72687, 8640000, INT32_MAX - 1,
                                   INT32_MAX};
    for (std::int32_t a : values) {
        EXPECT_EQ(testing_support::decodeInt32(driver::encodeInt32(a)), a);
        for (std::int32_t b : values)
            EXPECT_EQ(byteOrder(driver::encodeInt32(a), driver::encodeInt32(b)),
                      sign((a > b) - (a < b)))
                << a << " vs " << b;
    }
}

// The stored form of an entry record, which key values are computed from.
std::string storedOf(const LDQRecord& r) {
    std::string stored;
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and cannot be
    // used in a function that returns a string.
    EXPECT_TRUE(driver::RecordCodec(ledgerquillDeclaration())
                    .encode(reinterpret_cast<const unsigned char*>(&r), stored)
                    .ok());
    return stored;
}
// The pointer is valid only while the string lives unchanged, so callers keep the stored record in
// a named variable.
const unsigned char* bytesOf(const std::string& s) {
    return reinterpret_cast<const unsigned char*>(s.data());
}

// A key of one text component over a stored record that is just that text.
std::optional<std::string> textValue(const std::string& text, bool caseInsensitive, int width = 8) {
    const std::vector<FieldDeclaration> fields{{Kind::Text, 0, 4 * width, 0, width}};
    // The key is not optional, so even a blank text yields a value; the tests dereference the
    // result without checking it.
    const KeyDeclaration key{"T", {{0}}, true, caseInsensitive, false};
    std::string record(static_cast<std::size_t>(width), ' ');
    // Overwrites the leading blanks, so "Unit 2" becomes six characters and two blanks. The text
    // must not be longer than width, or the record would grow past it.
    record.replace(0, text.size(), text);
    return driver::encodeKey(key, fields, reinterpret_cast<const unsigned char*>(record.data()));
}

TEST(DriverKeyCodec, TextOrdersLikeTheRuntimeComparison) {
    struct Row {
        const char* a;
        const char* b;
    };
    const Row rows[] = {
        {"AB", "AB\x01"},  // a shorter text sorts first even before a control character
        {"AB", "AB C"},   {"Unit 10", "Unit 2"}, {"Unit 2", "unit 2"}, {"", "A"},
        {"Z", "\xC9"},    {"A B", "A"},          {"same", "same"},     {"\x01", " \x01"},
    };
    for (const Row& r : rows) {
        // The runtime's own comparison supplies the expected order, so a key may not sort
        // differently from a comparison made in the program.
        const int expected = sign(rt::compareText(r.a, r.b));
        EXPECT_EQ(byteOrder(*textValue(r.a, false), *textValue(r.b, false)), expected)
            << '"' << r.a << "\" vs \"" << r.b << '"';
        const int expectedNoCase = sign(rt::compareText(rt::upperBytes(r.a), rt::upperBytes(r.b)));
        EXPECT_EQ(byteOrder(*textValue(r.a, true), *textValue(r.b, true)), expectedNoCase)
            << '"' << r.a << "\" vs \"" << r.b << "\" ignoring case";
    }
}

TEST(DriverKeyCodec, CaseInsensitiveKeysUseTheRuntimesUpperCase) {
    EXPECT_EQ(textValue("adams", true), textValue("ADAMS", true));
    EXPECT_EQ(textValue("\xE9mile", true), textValue("\xC9MILE", true));  // é and É
    EXPECT_NE(textValue("adams", false), textValue("ADAMS", false));
}

TEST(DriverKeyCodec, OptionalKeysHoldNoRecordWhoseComponentsAreBlankOrZero) {
    LDQRecord r;
    r.clear();
    const auto& keys = ledgerquillDeclaration().keys;
    const auto& fields = ledgerquillDeclaration().fields;
    const std::string blank = storedOf(r);
    for (const KeyDeclaration& key : keys)
        EXPECT_EQ(driver::encodeKey(key, fields, bytesOf(blank)).has_value(), !key.optional)
            << key.name;

    r.TITLE = "   ";  // blanks only are still blank
    r.DELETED = 1;
    r.GRADE = "A";
    const std::string stored = storedOf(r);
    const auto* bytes = bytesOf(stored);
    for (const KeyDeclaration& key : keys) {
        // LDQ:CREATEDKEY is not optional and holds every record; the other two are held through
        // DELETED and GRADE. The title of three blanks must not bring in the title key.
        const bool held =
            key.name == LDQ_CREATEDKEY || key.name == LDQ_DELETEKEY || key.name == LDQ_GRADEKEY;
        EXPECT_EQ(driver::encodeKey(key, fields, bytes).has_value(), held) << key.name;
    }
}

TEST(DriverKeyCodec, DecodingAKeyValueRestoresItsComponents) {
    // Every optional key needs a component that is neither blank nor zero here, otherwise it would
    // have no value to decode.
    LDQRecord r;
    r.clear();
    r.TITLE = "Holes";
    r.LASTNAME = "de Vries";
    r.AUTHOR = "Sachar";
    r.CHAPTER = "Unit 2";
    r.GRADE = "b";
    r.DATE = "72687";
    r.DELETED = 1;
    r.CREATEDDATE = -3;
    r.CREATEDTIME = 8640000;
    const auto& fields = ledgerquillDeclaration().fields;
    const std::string stored = storedOf(r);
    for (const KeyDeclaration& key : ledgerquillDeclaration().keys) {
        const auto value = driver::encodeKey(key, fields, bytesOf(stored));
        ASSERT_TRUE(value.has_value()) << key.name;
        EXPECT_EQ(static_cast<int>(value->size()), driver::keyWidth(key, fields)) << key.name;
        // Starts as a blank record of the same size; only the bytes of the key's own components
        // are compared afterwards.
        std::string back(stored.size(), ' ');
        ASSERT_TRUE(testing_support::decodeKey(key, fields, *value,
                                               reinterpret_cast<unsigned char*>(back.data())));
        for (const KeyComponent& component : key.components) {
            const FieldDeclaration& c = fields[static_cast<std::size_t>(component.field)];
            const auto at = static_cast<std::size_t>(c.storedOffset);
            const auto width = static_cast<std::size_t>(c.storedWidth);
            std::string original = stored.substr(at, width);
            // A key that ignores case holds upper case, so the original spelling is lost: "de
            // Vries" comes back as "DE VRIES".
            if (c.kind == Kind::Text && key.caseInsensitive) original = rt::upperBytes(original);
            EXPECT_EQ(back.substr(at, width), original) << key.name << " at " << at;
        }
    }
}

TEST(DriverKeyCodec, FingerprintChangesWithEveryPartOfAKey) {
    const driver::FileDeclaration base = ledgerquillDeclaration();
    const std::string print = driver::fingerprint(driver::keyDescription(base));
    EXPECT_EQ(print, driver::fingerprint(driver::keyDescription(ledgerquillDeclaration())));
    EXPECT_EQ(print.size(), 16u);

    struct Row {
        const char* change;
        std::function<void(driver::FileDeclaration&)> apply;
    };
    // Each row changes one property to a value it does not already have. keys[2] is declared dup,
    // nocase and opt, so setting any of these to false is a real change.
    const Row rows[] = {
        {"name", [](auto& d) { d.keys[2].name = "LDQ:TITLE2"; }},
        {"duplicates", [](auto& d) { d.keys[2].duplicates = false; }},
        {"case", [](auto& d) { d.keys[2].caseInsensitive = false; }},
        {"optional", [](auto& d) { d.keys[2].optional = false; }},
        {"field", [](auto& d) { d.keys[2].components[0].field = EntryField::AUTHOR; }},
        {"stored offset", [](auto& d) { d.fields[EntryField::TITLE].storedOffset += 1; }},
        {"stored width", [](auto& d) { d.fields[EntryField::TITLE].storedWidth -= 1; }},
        {"kind", [](auto& d) { d.fields[EntryField::DELETED].kind = Kind::Text; }},
        {"order", [](auto& d) { std::swap(d.keys[2], d.keys[3]); }},
        {"one key less", [](auto& d) { d.keys.pop_back(); }},
    };
    for (const Row& r : rows) {
        // A fresh copy for each row keeps one change from hiding behind an earlier one.
        driver::FileDeclaration d = base;
        r.apply(d);
        EXPECT_NE(driver::fingerprint(driver::keyDescription(d)), print) << r.change;
    }
}

// Every class file made so far keeps this text in its meta table and opens only while the
// declaration still gives it, whatever the record buffer's layout: a field moved in the buffer
// alone leaves it as it is.
TEST(DriverKeyCodec, TheKeysOfLedgerquillAreDescribedAsEveryExistingFileHoldsThem) {
    // One line per key, in declaration order. T@2303+45 is a text component of 45 bytes at stored
    // offset 2303; a key with several components lists them in order.
    const std::string stored =
        "LDQ:CREATEDKEY dup case req I@2247+4 I@2251+4 B@0+1\n"
        "LDQ:DELETEKEY dup nocase opt B@0+1\n"
        "LDQ:TITLEKEYKEY dup nocase opt T@2303+45\n"
        "LDQ:STUDENTKEY dup nocase opt T@2263+20\n"
        "LDQ:DATEKEY dup nocase opt T@2225+20\n"
        "LDQ:AUTHORKEY dup nocase opt T@2349+24\n"
        "LDQ:GRADEKEY dup nocase opt T@2245+2\n"
        "LDQ:CHAPTERKEY dup nocase opt T@201+24\n";
    driver::FileDeclaration d = ledgerquillDeclaration();
    EXPECT_EQ(driver::keyDescription(d), stored);
    // The literal pins the fingerprint function as well: changing how it computes fails here even
    // when the description stays the same.
    EXPECT_EQ(driver::fingerprint(stored), "0fcfbbf728a85c0f");
    // Moves every field in the buffer by the same 7 bytes and leaves storedOffset alone, which is
    // the offset the description uses.
    for (driver::FieldDeclaration& f : d.fields) f.offset += 7;
    d.recordSize += 7;
    EXPECT_EQ(driver::keyDescription(d), stored);
}

}  // namespace
