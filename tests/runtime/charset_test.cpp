#include "platform/runtime/charset.h"

#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>

namespace {

struct Storable {
    const char* name;
    const char* utf8;
    const char* bytes;  // Windows-1252
    const char16_t* utf16;
};

// Hex escapes are split from the letters after them ("\xE9" "a") so they end where they should.
constexpr Storable kStorable[] = {
    {"Jose", "Jos\u00E9", "Jos\xE9", u"Jos\u00E9"},
    {"Zoe", "Zo\u00EB", "Zo\xEB", u"Zo\u00EB"},
    {"Aeroeskoebing", "\u00C6r\u00F8sk\u00F8bing",
     "\xC6r\xF8sk\xF8"
     "bing",
     u"\u00C6r\u00F8sk\u00F8bing"},
    {"Oeuvre", "\u0152uvre", "\x8Cuvre", u"\u0152uvre"},
    {"CurlyQuotes", "\u201CHoles\u201D and \u2018Wonder\u2019", "\x93Holes\x94 and \x91Wonder\x92",
     u"\u201CHoles\u201D and \u2018Wonder\u2019"},
    {"Euro", "5 \u20AC", "5 \x80", u"5 \u20AC"},
    {"Dashes", "a\u2013b\u2014c\u2026",
     "a\x96"
     "b\x97"
     "c\x85",
     u"a\u2013b\u2014c\u2026"},
    {"Carons", "\u0160\u0161\u017D\u017E", "\x8A\x9A\x8E\x9E", u"\u0160\u0161\u017D\u017E"},
    {"YDiaeresis", "\u0178\u00FF", "\x9F\xFF", u"\u0178\u00FF"},
    {"Trademark", "\u2122\u2022\u2020\u2021\u2030", "\x99\x95\x86\x87\x89",
     u"\u2122\u2022\u2020\u2021\u2030"},
    {"Ascii", "Adams, Jo (Holes)", "Adams, Jo (Holes)", u"Adams, Jo (Holes)"},
    {"UnassignedByte", "\u0081\u009D", "\x81\x9D", u"\u0081\u009D"},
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

    std::u16string leftOut16 = u"stale";
    bytes.clear();
    EXPECT_TRUE(rt::fromUtf16(c.utf16, bytes, &leftOut16));
    EXPECT_EQ(bytes, c.bytes);
    EXPECT_EQ(leftOut16, u"");
    EXPECT_EQ(rt::toUtf16(c.bytes), std::u16string(c.utf16));
}

INSTANTIATE_TEST_SUITE_P(Charset, StorableText, testing::ValuesIn(kStorable),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Charset, EveryByteRoundTripsToADistinctCharacter) {
    std::set<std::u16string> seen;
    for (int b = 0; b < 256; ++b) {
        const std::string byte(1, static_cast<char>(b));
        std::string back;
        EXPECT_TRUE(rt::fromUtf8(rt::toUtf8(byte), back)) << b;
        EXPECT_EQ(back, byte) << b;
        const std::u16string u = rt::toUtf16(byte);
        ASSERT_EQ(u.size(), 1u) << b;
        EXPECT_TRUE(rt::fromUtf16(u, back)) << b;
        EXPECT_EQ(back, byte) << b;
        EXPECT_TRUE(seen.insert(u).second) << "two bytes give U+" << std::hex << int(u[0]);
        EXPECT_TRUE(rt::isStorable(u[0])) << b;
    }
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
    EXPECT_EQ(kept.find('?'), std::string::npos);
    // Without a report wanted, the same is kept.
    std::string again;
    EXPECT_FALSE(rt::fromUtf8(c.utf8, again));
    EXPECT_EQ(again, c.kept);
}

INSTANTIATE_TEST_SUITE_P(Charset, RefusedText, testing::ValuesIn(kRefused),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Charset, Utf16RefusalsKeepTheRest) {
    std::string kept;
    std::u16string leftOut;
    EXPECT_FALSE(rt::fromUtf16(u"Zo\u00EB \U0001F600 \u0142", kept, &leftOut));
    EXPECT_EQ(kept, "Zo\xEB  ");
    EXPECT_EQ(leftOut, u"\U0001F600\u0142");

    // A lone surrogate, either half, is invalid.
    const char16_t lone[] = {u'a', 0xD800, u'b', 0xDC00, 0};
    EXPECT_FALSE(rt::fromUtf16(lone, kept, &leftOut));
    EXPECT_EQ(kept, "ab");
    EXPECT_EQ(leftOut, u"\uFFFD\uFFFD");
    const char16_t trailingHigh[] = {u'x', 0xD83D, 0};
    EXPECT_FALSE(rt::fromUtf16(trailingHigh, kept, &leftOut));
    EXPECT_EQ(kept, "x");
}

TEST(Charset, NulAndControlBytesSurvive) {
    const std::string bytes("a\0b\x01\x7F", 5);
    std::string back;
    EXPECT_TRUE(rt::fromUtf8(rt::toUtf8(bytes), back));
    EXPECT_EQ(back, bytes);
}

}  // namespace

// A path is counted in characters, whatever bytes each takes, and shown with every character of
// it: the shown text reads back as the path it was made from, and keeps as bytes what
// Windows-1252 has.
TEST(Charset, ShownNamesKeepEveryCharacterAndCountThem) {
    struct Case {
        const char* name;
        const char* utf8;
        std::size_t characters;
        const char* shown;  // what shown() gives
    };
    const Case kCases[] = {
        {"Ascii", "/home/t/class.svl", 17, "/home/t/class.svl"},
        {"DashAndUmlaut", "Klasse 4\u00E4 \u2013 L\u00E4sning.svl", 23,
         "Klasse 4\xE4 \x96 L\xE4sning.svl"},
        {"Cyrillic", "\u041A\u043B\u0430\u0441\u0441\u044B/4\u0430.svl", 13,
         "\x81"
         "41A;\x81"
         "43B;\x81"
         "430;\x81"
         "441;\x81"
         "441;\x81"
         "44B;/4\x81"
         "430;.svl"},
        {"Chinese", "\u738B\u82B3.svl", 6,
         "\x81"
         "738B;\x81"
         "82B3;.svl"},
        {"OutsideTheBasicPlane", "\U0001F4DA.svl", 5,
         "\x81"
         "1F4DA;.svl"},
        // The one byte that starts a reference is itself written as one.
        {"TheReferenceByte", "a\u0081b", 3,
         "a\x81"
         "81;b"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rt::characterCount(c.utf8), c.characters);
        EXPECT_EQ(rt::shown(c.utf8), c.shown);
        EXPECT_EQ(rt::shownToUtf8(rt::shown(c.utf8)), c.utf8);
        EXPECT_EQ(rt::toUtf32(c.utf8).size(), c.characters);
    }
}

// Text that shown() did not make reads as Windows-1252: a 0x81 not followed by a reference is
// the character U+0081.
TEST(Charset, ABrokenReferenceReadsAsItsBytes) {
    const char* kCases[] = {"\x81",
                            "\x81;",
                            "\x81"
                            "41A",
                            "\x81"
                            "G;",
                            "\x81"
                            "D800;",
                            "\x81"
                            "110000;",
                            "\x81"
                            "0000041A;"};
    for (const char* text : kCases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(rt::shownToUtf8(text), rt::toUtf8(text));
    }
}
