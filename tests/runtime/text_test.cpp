#include "platform/runtime/text.h"

#include <gtest/gtest.h>

namespace {

TEST(Text, AssignmentCutsAndPads) {
    rt::Text<5> t = "abcdefg";
    EXPECT_EQ(t.view(), "abcde");
    t = "ab";
    EXPECT_EQ(t.view(), "ab   ");
    EXPECT_EQ(t.str(), "ab");
}

TEST(Text, ComparisonIgnoresTrailingBlanksAndOrdersByCode) {
    rt::Text<10> a = "Unit 2";
    rt::Text<24> b = "Unit 2   ";
    EXPECT_EQ(a, b);
    EXPECT_LT(rt::Text<10>("Unit 10"), rt::Text<10>("Unit 2"));
    EXPECT_LT(rt::Text<10>("Unit 2"), rt::Text<10>("unit 2"));
    EXPECT_LT(rt::Text<10>(", Jo"), rt::Text<10>("Adams"));
    // Codes above 127 sort after ASCII letters.
    EXPECT_LT(rt::Text<4>("Z"), rt::Text<4>("\xC9"));
}

}  // namespace

namespace {

TEST(Text, AssignmentFromTextsAndEmptyViews) {
    rt::Text<24> wide = "Unit 2 and a long chapter name";
    rt::Text<15> narrow = wide;
    EXPECT_EQ(narrow.view(), "Unit 2 and a lo");
    narrow = rt::Text<3>("ab");
    EXPECT_EQ(narrow.view(), "ab             ");
    narrow = std::string_view{};
    EXPECT_EQ(narrow.view(), std::string(15, ' '));
    EXPECT_TRUE(narrow.blank());
    narrow = "x";
    narrow.clear();
    EXPECT_TRUE(narrow.blank());
    // Bytes above 127 and NUL are characters like any other.
    rt::Text<4> bytes = std::string_view("\0\xE9", 2);
    EXPECT_EQ(bytes.view(), std::string_view("\0\xE9  ", 4));
}

TEST(Text, ComparesWithPlainTexts) {
    const rt::Text<10> t = "Adams";
    EXPECT_EQ(t, std::string_view("Adams"));
    EXPECT_EQ(t, std::string_view("Adams  "));
    EXPECT_FALSE(t == std::string_view(" Adams"));  // leading blanks count
    EXPECT_LT(t, std::string_view("Adamsa"));
    EXPECT_GT(t, std::string_view("Adam"));
}

struct CompareCase {
    const char* a;
    const char* b;
    int sign;
};

TEST(Text, CompareTextOrdersByUnsignedCode) {
    constexpr CompareCase kCases[] = {
        {"", "", 0},      {"", "   ", 0},      {"a", "a  ", 0},     {"a", "b", -1},
        {"B", "a", -1},   {"ab", "a", 1},      {"a", "a\t", -1},    {"a b", "ab", -1},
        {"\xE9", "z", 1}, {"\x80", "\x7F", 1}, {"\xFF", "\xFE", 1}, {"Z", "\xC9", -1},
    };
    for (const CompareCase& c : kCases) {
        const auto order = rt::compareText(c.a, c.b);
        const int sign = order < 0 ? -1 : order > 0 ? 1 : 0;
        EXPECT_EQ(sign, c.sign) << "'" << c.a << "' vs '" << c.b << "'";
    }
}

TEST(Text, ClipLeftLen) {
    EXPECT_EQ(rt::clip("  ab  "), "  ab");
    EXPECT_EQ(rt::clip("   "), "");
    EXPECT_EQ(rt::clip(""), "");
    EXPECT_EQ(rt::left("  ab  "), "ab  ");
    EXPECT_EQ(rt::left("   "), "");
    EXPECT_EQ(rt::len("ab  "), 2u);
    EXPECT_EQ(rt::len("  ab"), 4u);
    EXPECT_EQ(rt::len("    "), 0u);
    EXPECT_TRUE(rt::isBlank(""));
    EXPECT_TRUE(rt::isBlank("   "));
    EXPECT_FALSE(rt::isBlank(" \t "));
}

TEST(Text, CaseMapsTheLettersOfTheCharacterSet) {
    struct Case {
        const char* lower;
        const char* upper;
    };
    // José, Zoë, Ærøskøbing, œuvre, šž, ÿ/Ÿ
    constexpr Case kPairs[] = {
        {"jos\xE9", "JOS\xC9"},
        {"zo\xEB", "ZO\xCB"},
        {"\xE6r\xF8sk\xF8"
         "bing",
         "\xC6R\xD8SK\xD8"
         "BING"},
        {"\x9Cuvre", "\x8CUVRE"},
        {"\x9A\x9E\xFF", "\x8A\x8E\x9F"},
        {"\xE0\xFE", "\xC0\xDE"},
        {"adams, jo (holes) 12", "ADAMS, JO (HOLES) 12"},
    };
    for (const Case& c : kPairs) {
        EXPECT_EQ(rt::upper(c.lower), c.upper) << c.lower;
        EXPECT_EQ(rt::lower(c.upper), c.lower) << c.upper;
    }
    // Characters without a case partner in the set stay as they are: sharp s, micro sign,
    // the multiplication and division signs, the euro sign, digits, punctuation.
    const std::string fixed =
        "\xDF\xB5\xD7\xF7\x80\x83"
        "09 ,.;[]";
    EXPECT_EQ(rt::upper(fixed), fixed);
    EXPECT_EQ(rt::lower(fixed), fixed);
    // Every byte maps back through the other case when it has a partner.
    for (int b = 0; b < 256; ++b) {
        const char c = static_cast<char>(b);
        if (rt::upper(c) != c) {
            EXPECT_EQ(rt::lower(rt::upper(c)), c) << b;
        }
        if (rt::lower(c) != c) {
            EXPECT_EQ(rt::upper(rt::lower(c)), c) << b;
        }
    }
}

TEST(Text, Sub) {
    struct Case {
        const char* s;
        std::size_t start;
        std::size_t length;
        const char* expected;
    };
    constexpr Case kCases[] = {
        {"abcdef", 1, 3, "abc"}, {"abcdef", 2, 3, "bcd"}, {"abcdef", 5, 10, "ef"},
        {"abcdef", 6, 1, "f"},   {"abcdef", 7, 1, ""},    {"abcdef", 0, 3, ""},
        {"abcdef", 3, 0, ""},    {"", 1, 1, ""},          {"Jos\xE9 ", 4, 1, "\xE9"},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(rt::sub(c.s, c.start, c.length), c.expected)
            << c.s << " from " << c.start << " for " << c.length;
}

TEST(Text, Instring) {
    struct Case {
        const char* needle;
        const char* s;
        std::size_t start;
        std::size_t expected;
    };
    constexpr Case kCases[] = {
        {"cd", "abcdef", 1, 3},    {"a", "abcdef", 1, 1},     {"f", "abcdef", 1, 6},
        {"x", "abcdef", 1, 0},     {"", "abcdef", 1, 0},      {"ab", "abab", 2, 3},
        {"ab", "abab", 4, 0},      {"ab", "abab", 9, 0},      {"abc", "ab", 1, 0},
        {"\xE9", "Jos\xE9", 1, 4}, {"\xC9", "Jos\xE9", 1, 0}, {"  ", "a  b", 1, 2},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(rt::instring(c.needle, c.s, c.start), c.expected)
            << "'" << c.needle << "' in '" << c.s << "' from " << c.start;
}

}  // namespace
