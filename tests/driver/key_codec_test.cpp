#include "platform/driver/internal/key_codec.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>

#include "data/ledgerquill.h"
#include "platform/runtime/text.h"
#include "tests/support/key_values.h"

namespace {

using driver::KeyComponent;
using driver::KeyDeclaration;
using Kind = KeyComponent::Kind;

int sign(int v) {
    return (v > 0) - (v < 0);
}
int sign(std::strong_ordering o) {
    return o < 0 ? -1 : o > 0 ? 1 : 0;
}
int byteOrder(const std::string& a, const std::string& b) {
    const int c = std::memcmp(a.data(), b.data(), std::min(a.size(), b.size()));
    return sign(c != 0 ? c : static_cast<int>(a.size()) - static_cast<int>(b.size()));
}

TEST(DriverKeyCodec, Int32KeepsNumericOrderAndRoundTrips) {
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

// A key of one text component over a record that is just that text.
std::optional<std::string> textValue(const std::string& text, bool caseInsensitive, int width = 8) {
    const KeyDeclaration key{"T", {{Kind::Text, 0, width}}, true, caseInsensitive, false};
    std::string record(static_cast<std::size_t>(width), ' ');
    record.replace(0, text.size(), text);
    return driver::encodeKey(key, reinterpret_cast<const unsigned char*>(record.data()));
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
        const int expected = sign(rt::compareText(r.a, r.b));
        EXPECT_EQ(byteOrder(*textValue(r.a, false), *textValue(r.b, false)), expected)
            << '"' << r.a << "\" vs \"" << r.b << '"';
        const int expectedNoCase = sign(rt::compareText(rt::upper(r.a), rt::upper(r.b)));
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
    const auto* bytes = reinterpret_cast<const unsigned char*>(&r);
    for (const KeyDeclaration& key : keys)
        EXPECT_EQ(driver::encodeKey(key, bytes).has_value(), !key.optional) << key.name;

    r.TITLE = "   ";  // blanks only are still blank
    r.DELETED = 1;
    r.GRADE = "A";
    for (const KeyDeclaration& key : keys) {
        const bool held =
            key.name == LDQ_CREATEDKEY || key.name == LDQ_DELETEKEY || key.name == LDQ_GRADEKEY;
        EXPECT_EQ(driver::encodeKey(key, bytes).has_value(), held) << key.name;
    }
}

TEST(DriverKeyCodec, DecodingAKeyValueRestoresItsComponents) {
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
    for (const KeyDeclaration& key : ledgerquillDeclaration().keys) {
        const auto value = driver::encodeKey(key, reinterpret_cast<const unsigned char*>(&r));
        ASSERT_TRUE(value.has_value()) << key.name;
        EXPECT_EQ(static_cast<int>(value->size()), driver::keyWidth(key)) << key.name;
        LDQRecord back;
        back.clear();
        ASSERT_TRUE(
            testing_support::decodeKey(key, *value, reinterpret_cast<unsigned char*>(&back)));
        for (const KeyComponent& c : key.components) {
            std::string original(reinterpret_cast<const char*>(&r) + c.offset, c.width);
            if (c.kind == Kind::Text && key.caseInsensitive) original = rt::upper(original);
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(&back) + c.offset, c.width),
                      original)
                << key.name << " at " << c.offset;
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
    const Row rows[] = {
        {"name", [](auto& d) { d.keys[2].name = "LDQ:TITLE2"; }},
        {"duplicates", [](auto& d) { d.keys[2].duplicates = false; }},
        {"case", [](auto& d) { d.keys[2].caseInsensitive = false; }},
        {"optional", [](auto& d) { d.keys[2].optional = false; }},
        {"offset", [](auto& d) { d.keys[2].components[0].offset += 1; }},
        {"width", [](auto& d) { d.keys[2].components[0].width -= 1; }},
        {"kind", [](auto& d) { d.keys[1].components[0].kind = Kind::Text; }},
        {"order", [](auto& d) { std::swap(d.keys[2], d.keys[3]); }},
        {"one key less", [](auto& d) { d.keys.pop_back(); }},
    };
    for (const Row& r : rows) {
        driver::FileDeclaration d = base;
        r.apply(d);
        EXPECT_NE(driver::fingerprint(driver::keyDescription(d)), print) << r.change;
    }
}

}  // namespace
