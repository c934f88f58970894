#include "platform/runtime/text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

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

namespace {

// A random text of up to `width` bytes drawn from bytes that make orders hard: blanks (also
// inside and at the end), bytes below the blank, commas, letters of both cases and Windows-1252
// high bytes.
std::string randomKey(std::mt19937& random, std::size_t width) {
    static const char kBytes[] = {' ', ' ',    ' ',    ',',    '(',    '\x01', '\x1F', 'A',
                                  'a', 'B',    'b',    'Z',    'z',    '\x8A', '\x9A', '\x9F',
                                  '0', '\xC9', '\xE9', '\xFF', '\xDF', '\x7F', '\x80', '\x00'};
    std::string s(random() % (width + 1), ' ');
    for (char& c : s) c = kBytes[random() % sizeof kBytes];
    return s;
}

int sign(std::strong_ordering o) {
    return o < 0 ? -1 : o > 0 ? 1 : 0;
}

template <std::size_t N>
int wordsOrder(const rt::Text<N>& a, const rt::Text<N>& b) {
    constexpr std::size_t kWords = (N + 2 + 7) / 8;
    std::uint64_t x[kWords], y[kWords];
    rt::orderWords<N>(a.view(), x);
    rt::orderWords<N>(b.view(), y);
    for (std::size_t i = 0; i < kWords; ++i)
        if (x[i] != y[i]) return x[i] < y[i] ? -1 : 1;
    return 0;
}

}  // namespace

// The words a sort compares order every pair of keys exactly as the text comparison does:
// trailing blanks not counting, a byte below the blank after an equal start, equal prefixes of
// any length, high bytes above the rest, capitals before small letters.
TEST(Text, OrderWordsOrderLikeTheTextComparison) {
    const char* fixed[] = {"",
                           " ",
                           "a",
                           "a ",
                           "a\x01",
                           "a\x00",
                           "a  b",
                           "ab",
                           "Adams, Jo (x)",
                           "Adams, Jo (x) ",
                           "Adams, Jo (x)\x1F",
                           "\xE9",
                           "\xC9",
                           "z"};
    std::vector<rt::Text<50>> keys;
    for (const char* k : fixed) keys.emplace_back(std::string_view(k));
    keys.emplace_back(std::string_view("a\0", 2));
    keys.emplace_back(std::string_view("a\0b", 3));
    std::mt19937 random(4711);
    const std::string base = "Holloway, Hannah (The Long Way ";
    for (int i = 0; i < 600; ++i) {
        // Many keys share a long start, as the names of a class do.
        const bool shared = random() % 2 == 0;
        keys.emplace_back(shared ? base + randomKey(random, 25) : randomKey(random, 50));
    }
    for (const auto& a : keys)
        for (const auto& b : keys)
            ASSERT_EQ(wordsOrder(a, b), sign(rt::compareText(a.view(), b.view())))
                << '"' << a.str() << "\" vs \"" << b.str() << '"';
    // A narrow width: the length bytes sit in the same word as the text.
    rt::Text<5> p = "ab", q = "ab\x01", r = "ab   ";
    EXPECT_EQ(wordsOrder(p, q), -1);
    EXPECT_EQ(wordsOrder(p, r), 0);
    EXPECT_EQ(wordsOrder(q, p), 1);
}

// Finding without regard to case gives what upper-casing the whole text and searching gives,
// accented letters of the character set included.
TEST(Text, FindIgnoringCaseMatchesUpperCasingFirst) {
    const struct {
        const char* haystack;
        const char* needle;  // in upper case, as Find passes it
        std::size_t at;
    } cases[] = {
        {"holes and Holes", "HOLES", 0},
        {"the HoLeS", "HOLES", 4},
        {"caf\xE9 au lait", "CAF\xC9", 0},  // e acute / E acute
        {"CAF\xC9", "CAF\xC9", 0},
        {"\xFFvonne", "\x9FVONNE", 0},  // y diaeresis / Y diaeresis
        {"x \x9Akoda", "\x8AKODA", 2},  // s caron / S caron
        {"\x9C"
         "uvre",
         "\x8CUVRE", 0},  // oe
        {"stra\xDF"
         "e",
         "STRA\xDF"
         "E",
         0},  // the sharp s has no capital: itself only
        {"hole", "HOLES", std::string_view::npos},
        {"abc", "B", 1},
        {"aaab", "AAB", 1},              // a false start before the match
        {"word   next", "WORD   N", 0},  // blanks count inside the text
        {"xyz", "", 0},
        {"", "A", std::string_view::npos},
        {"ab", "abc", std::string_view::npos},
        {"ABC", "aBC", std::string_view::npos},  // a small letter in the needle matches nothing
        {"\xE9t\xE9", "\xC9T\xC9", 0},
        {"end\xE9", "\xC9", 3},  // the match in the last byte
    };
    for (const auto& c : cases) {
        const std::string_view haystack(c.haystack), needle(c.needle);
        EXPECT_EQ(rt::findIgnoringCase(haystack, needle), c.at) << c.haystack << " / " << c.needle;
        if (needle == rt::upper(needle)) {
            EXPECT_EQ(rt::findIgnoringCase(haystack, needle),
                      std::string_view(rt::upper(haystack)).find(needle))
                << c.haystack;
        }
    }
    // Random texts over the letters whose case matters, against the upper-cased search.
    std::mt19937 random(99);
    const char kBytes[] = "aAbB \xE9\xC9\xFF\x9F\x9A\x8A\xDF";
    for (int i = 0; i < 3000; ++i) {
        std::string haystack(random() % 40, ' '), needle(1 + random() % 4, ' ');
        for (char& ch : haystack) ch = kBytes[random() % (sizeof kBytes - 1)];
        for (char& ch : needle) ch = kBytes[random() % (sizeof kBytes - 1)];
        needle = rt::upper(needle);
        ASSERT_EQ(rt::findIgnoringCase(haystack, needle),
                  std::string_view(rt::upper(haystack)).find(needle))
            << '"' << haystack << "\" / \"" << needle << '"';
    }
}
