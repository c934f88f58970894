#include "platform/runtime/charset.h"

#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace {

struct Storable {
    const char* name;
    const char* utf8;
    const char* bytes;  // Windows-1252
};

// Hex escapes are split from the letters after them ("\xE9" "a") so they end where they should.
constexpr Storable kStorable[] = {
    {"Jose", "Jos\u00E9", "Jos\xE9"},
    {"Zoe", "Zo\u00EB", "Zo\xEB"},
    {"Aeroeskoebing", "\u00C6r\u00F8sk\u00F8bing",
     "\xC6r\xF8sk\xF8"
     "bing"},
    {"Oeuvre", "\u0152uvre", "\x8Cuvre"},
    {"CurlyQuotes", "\u201CHoles\u201D and \u2018Wonder\u2019", "\x93Holes\x94 and \x91Wonder\x92"},
    {"Euro", "5 \u20AC", "5 \x80"},
    {"Dashes", "a\u2013b\u2014c\u2026",
     "a\x96"
     "b\x97"
     "c\x85"},
    {"Carons", "\u0160\u0161\u017D\u017E", "\x8A\x9A\x8E\x9E"},
    {"YDiaeresis", "\u0178\u00FF", "\x9F\xFF"},
    {"Trademark", "\u2122\u2022\u2020\u2021\u2030", "\x99\x95\x86\x87\x89"},
    {"Ascii", "Adams, Jo (Holes)", "Adams, Jo (Holes)"},
    {"UnassignedByte", "\u0081\u009D", "\x81\x9D"},
};

void PrintTo(const Storable& c, std::ostream* os) {
    *os << c.name;
}

class StorableText : public testing::TestWithParam<Storable> {};

TEST_P(StorableText, RoundTripsThroughBothForms) {
    const Storable& c = GetParam();
    std::string bytes;
    std::string leftOut = "stale";
    EXPECT_TRUE(rt::fromUtf8(c.utf8, bytes, &leftOut));
    EXPECT_EQ(bytes, c.bytes);
    EXPECT_EQ(leftOut, "");
    EXPECT_EQ(rt::toUtf8(c.bytes), c.utf8);
    EXPECT_EQ(rt::unstorable(c.utf8), "");
}

INSTANTIATE_TEST_SUITE_P(Charset, StorableText, testing::ValuesIn(kStorable),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Charset, EveryByteRoundTripsToADistinctCharacter) {
    std::set<std::u32string> seen;
    for (int b = 0; b < 256; ++b) {
        const std::string byte(1, static_cast<char>(b));
        std::string back;
        EXPECT_TRUE(rt::fromUtf8(rt::toUtf8(byte), back)) << b;
        EXPECT_EQ(back, byte) << b;
        const std::u32string u = rt::toUtf32(rt::toUtf8(byte));
        ASSERT_EQ(u.size(), 1u) << b;
        EXPECT_TRUE(seen.insert(u).second) << "two bytes give U+" << std::hex << int(u[0]);
        EXPECT_TRUE(rt::isStorable(u[0])) << b;
        // The code a character is listed by is its byte.
        EXPECT_EQ(rt::listedCode(u[0]), static_cast<std::uint32_t>(b)) << b;
    }
    // A character without a byte is listed after every one that has one, by its code point.
    EXPECT_EQ(rt::listedCode(U'\u0142'), 0x100u + 0x142u);
    EXPECT_EQ(rt::listedCode(U'\U0001F600'), 0x100u + 0x1F600u);
}

TEST(Charset, IsStorable) {
    EXPECT_TRUE(rt::isStorable(U'\u20AC'));
    EXPECT_TRUE(rt::isStorable(U'\u0081'));
    EXPECT_TRUE(rt::isStorable(U'\u00FF'));
    EXPECT_TRUE(rt::isStorable(U'\u0178'));
    // The C1 controls whose bytes hold other characters.
    EXPECT_FALSE(rt::isStorable(U'\u0080'));
    EXPECT_FALSE(rt::isStorable(U'\u0099'));
    EXPECT_FALSE(rt::isStorable(U'\u0100'));
    EXPECT_FALSE(rt::isStorable(U'\u0142'));
    EXPECT_FALSE(rt::isStorable(U'\uFFFD'));
    EXPECT_FALSE(rt::isStorable(U'\U0001F600'));
}

struct Refused {
    const char* name;
    const char* utf8;
    const char* kept;  // Windows-1252
    const char* leftOut;
};

constexpr Refused kRefused[] = {
    {"PolishL", "Micha\u0142", "Micha", "\u0142"},
    {"Lodz", "\u0141\u00F3d\u017A",
     "\xF3"
     "d",
     "\u0141\u017A"},
    {"Emoji", "A\U0001F600B", "AB", "\U0001F600"},
    {"Cjk", "\u65E5\u672C\u8A9E", "", "\u65E5\u672C\u8A9E"},
    {"EuroKeptCjkNot", "\u20AC\u4E2D", "\x80", "\u4E2D"},
    {"C1ControlWithoutByte", "a\u0080b", "ab", "\u0080"},
    {"GreekAndCyrillic", "\u03B1\u0436x", "x", "\u03B1\u0436"},
    // Invalid UTF-8 is left out too and reported as U+FFFD, one for each broken piece.
    {"StrayByte",
     "A\xFF"
     "B",
     "AB", "\uFFFD"},
    {"StrayContinuation",
     "\x80"
     "x",
     "x", "\uFFFD"},
    {"Truncated", "Jos\xC3", "Jos", "\uFFFD"},
    {"Overlong",
     "\xC0\xAF"
     "a",
     "a", "\uFFFD\uFFFD"},
    {"OverlongThreeBytes", "\xE0\x80\xAF", "", "\uFFFD\uFFFD\uFFFD"},
    {"Surrogate",
     "\xED\xA0\x80"
     "z",
     "z", "\uFFFD\uFFFD\uFFFD"},
    {"PastUnicode", "\xF4\x90\x80\x80", "", "\uFFFD\uFFFD\uFFFD\uFFFD"},
    {"BrokenThenValid", "\xE2\x82\u00E9", "\xE9", "\uFFFD"},
};

void PrintTo(const Refused& c, std::ostream* os) {
    *os << c.name;
}

class RefusedText : public testing::TestWithParam<Refused> {};

TEST_P(RefusedText, IsLeftOutAndReported) {
    const Refused& c = GetParam();
    std::string kept = "stale";
    std::string leftOut;
    EXPECT_FALSE(rt::fromUtf8(c.utf8, kept, &leftOut));
    EXPECT_EQ(kept, c.kept);
    EXPECT_EQ(leftOut, c.leftOut);
    // The one rule of what a class file stores says the same.
    EXPECT_EQ(rt::unstorable(c.utf8), c.leftOut);
    EXPECT_EQ(kept.find('?'), std::string::npos);
    // Without a report wanted, the same is kept.
    std::string again;
    EXPECT_FALSE(rt::fromUtf8(c.utf8, again));
    EXPECT_EQ(again, c.kept);
}

INSTANTIATE_TEST_SUITE_P(Charset, RefusedText, testing::ValuesIn(kRefused),
                         [](const auto& info) { return std::string(info.param.name); });

// A character is read whole or, when malformed, as U+FFFD over as few bytes as it takes; nothing
// past the text is read, however it ends.
TEST(Charset, NextCharacterReadsOneCharacterAndNoFurther) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<char32_t> characters;
        std::vector<std::size_t> ends;
    };
    const Case kCases[] = {
        {"Ascii", "ab", {U'a', U'b'}, {1, 2}},
        {"TwoBytes", "é!", {U'é', U'!'}, {2, 3}},
        {"ThreeAndFour", "€😀", {U'€', U'\U0001F600'}, {3, 7}},
        {"TruncatedAtTheEnd", std::string("a\xF0\x9F\x98", 4), {U'a', U'\uFFFD'}, {1, 4}},
        {"LeadThenAscii", "\xE2x", {U'\uFFFD', U'x'}, {1, 2}},
        {"StrayContinuation", "\x80\x80", {U'\uFFFD', U'\uFFFD'}, {1, 2}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        std::vector<char32_t> characters;
        std::vector<std::size_t> ends;
        for (std::size_t i = 0; i < c.text.size();) {
            characters.push_back(rt::nextCharacter(c.text, i));
            ends.push_back(i);
        }
        EXPECT_EQ(characters, c.characters);
        EXPECT_EQ(ends, c.ends);
    }
}

TEST(Charset, NulAndControlBytesSurvive) {
    const std::string bytes("a\0b\x01\x7F", 5);
    std::string back;
    EXPECT_TRUE(rt::fromUtf8(rt::toUtf8(bytes), back));
    EXPECT_EQ(back, bytes);
}

}  // namespace

// A path is counted in characters, whatever bytes each takes.
TEST(Charset, CharacterCountCountsCodePoints) {
    struct Case {
        const char* name;
        const char* utf8;
        std::size_t characters;
    };
    const Case kCases[] = {
        {"Ascii", "/home/t/class.svl", 17},
        {"DashAndUmlaut", "Klasse 4\u00E4 \u2013 L\u00E4sning.svl", 23},
        {"Cyrillic", "\u041A\u043B\u0430\u0441\u0441\u044B/4\u0430.svl", 13},
        {"Chinese", "\u738B\u82B3.svl", 6},
        {"OutsideTheBasicPlane", "\U0001F4DA.svl", 5},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rt::characterCount(c.utf8), c.characters);
        EXPECT_EQ(rt::toUtf32(c.utf8).size(), c.characters);
    }
}

// What a field takes follows the open class file: a file of the first version takes what
// Windows-1252 has; one of the second any character but the C1 controls, a surrogate, U+FFFD
// and what lies past U+10FFFF. The edges of each range.
TEST(FieldTakes, TheOpenFilesVersionDecidesAndTheEdgesHold) {
    struct Case {
        char32_t c;
        bool first, second;
    };
    const Case kCases[] = {
        {U'a', true, true},        {U'\u00E9', true, true},      {U'\u0080', false, false},
        {U'\u009F', false, false}, {U'\u00A0', true, true},      {U'\u015B', false, true},
        {U'\u738B', false, true},  {0xD800, false, false},       {0xDFFF, false, false},
        {U'\uFFFD', false, false}, {U'\U0001F600', false, true}, {U'\U0010FFFF', false, true},
        {0x110000, false, false},
    };
    const rt::FieldCharacters before = rt::fieldCharacters();
    for (const Case& c : kCases) {
        SCOPED_TRACE(static_cast<unsigned>(c.c));
        rt::setFieldCharacters(rt::FieldCharacters::Windows1252);
        EXPECT_EQ(rt::fieldTakes(c.c), c.first);
        rt::setFieldCharacters(rt::FieldCharacters::Unicode);
        EXPECT_EQ(rt::fieldTakes(c.c), c.second);
    }
    rt::setFieldCharacters(before);
}
