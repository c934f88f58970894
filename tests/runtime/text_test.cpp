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
    EXPECT_EQ(t.room(), "ab" + std::string(18, ' '));
}

// A text holds its width in characters of any size, cut before a character, never inside one,
// and padded with blanks to its whole room of four bytes a character.
TEST(Text, AssignmentCountsCharactersAndNeverCutsOne) {
    struct Case {
        const char* name;
        std::string assigned;
        std::string kept;  // what the text holds
        std::string view;  // as wide as its width
    };
    const Case kCases[] = {
        {"ascii", "Adams", "Adams", "Adams"},
        {"two bytes each", "Łukasz", "Łukas", "Łukas"},
        {"short with accents", "Zoë", "Zoë", "Zoë  "},
        {"four bytes each", "😀😀😀😀😀😀", "😀😀😀😀😀", "😀😀😀😀😀"},
        {"mixed", "a€b王c", "a€b王c", "a€b王c"},
        {"a malformed byte counts as one",
         "a\xFF"
         "bcdef",
         "a\xFF"
         "bcd",
         "a\xFF"
         "bcd"},
        {"a truncated character at the end", "abcd\xE2\x82", "abcd\xE2\x82", "abcd\xE2\x82"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const rt::Text<5> t = c.assigned;
        EXPECT_EQ(t.str(), c.kept);
        EXPECT_EQ(t.view(), c.view);
        EXPECT_EQ(t.room().size(), 20u);
        EXPECT_EQ(rt::clip(t.room()), c.kept);
        EXPECT_TRUE(rt::isBlank(t.room().substr(c.kept.size())));
    }
    // The room bounds the bytes too: a character that would not fit in it whole is left out.
    char room[6];
    std::memset(room, 'x', sizeof room);
    rt::assignText(room, 5, 5, "\xF0\x9F\x98\x80\xF0\x9F\x98\x80");
    EXPECT_EQ(std::string(room, 6), "\xF0\x9F\x98\x80 x");
}

TEST(Text, ComparisonIgnoresTrailingBlanksAndOrdersByCode) {
    rt::Text<10> a = "Unit 2";
    rt::Text<24> b = "Unit 2   ";
    EXPECT_EQ(a, b);
    EXPECT_LT(rt::Text<10>("Unit 10"), rt::Text<10>("Unit 2"));
    EXPECT_LT(rt::Text<10>("Unit 2"), rt::Text<10>("unit 2"));
    EXPECT_LT(rt::Text<10>(", Jo"), rt::Text<10>("Adams"));
    // Codes above 127 sort after ASCII letters.
    EXPECT_LT(rt::Text<4>("Z"), rt::Text<4>("É"));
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
    // NUL and letters beyond ASCII are characters like any other.
    rt::Text<4> bytes = std::string_view("\0é", 3);
    EXPECT_EQ(bytes.view(), std::string_view("\0é  ", 5));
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
        {"", "", 0},
        {"", "   ", 0},
        {"a", "a  ", 0},
        {"a", "b", -1},
        {"B", "a", -1},
        {"ab", "a", 1},
        {"a", "a\t", -1},
        {"a b", "ab", -1},
        {"é", "z", 1},
        {"€", "\x7F", 1},
        {"ÿ", "þ", 1},
        {"Z", "É", -1},
        // UTF-8's byte order is the order of the code points: Š (U+0160) after é (U+00E9).
        {"Š", "é", 1},
        {"王", "😀", -1},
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
    constexpr Case kPairs[] = {
        {"josé", "JOSÉ"},
        {"zoë", "ZOË"},
        {"ærøskøbing", "ÆRØSKØBING"},
        {"œuvre", "ŒUVRE"},
        {"šžÿ", "ŠŽŸ"},
        {"àþ", "ÀÞ"},
        {"adams, jo (holes) 12", "ADAMS, JO (HOLES) 12"},
    };
    for (const Case& c : kPairs) {
        EXPECT_EQ(rt::upper(c.lower), c.upper) << c.lower;
        EXPECT_EQ(rt::lower(c.upper), c.lower) << c.upper;
    }
    // Characters without a case partner in the set stay as they are: sharp s, micro sign,
    // the multiplication and division signs, the euro sign, digits, punctuation; and so do the
    // characters the set does not hold, and malformed bytes.
    const std::string fixed = "ßµ×÷€ƒ09 ,.;[]łŁ王😀\xFF\xE2\x82";
    EXPECT_EQ(rt::upper(fixed), fixed);
    EXPECT_EQ(rt::lower(fixed), fixed);
    // Stored bytes are upper-cased byte by byte.
    EXPECT_EQ(rt::upperBytes("jos\xE9 \x9Akoda \xFF"), "JOS\xC9 \x8AKODA \x9F");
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
        {"abcdef", 1, 3, "abc"},
        {"abcdef", 2, 3, "bcd"},
        {"abcdef", 5, 10, "ef"},
        {"abcdef", 6, 1, "f"},
        {"abcdef", 7, 1, ""},
        {"abcdef", 0, 3, ""},
        {"abcdef", 3, 0, ""},
        {"", 1, 1, ""},
        {"José ", 4, 1, "é"},
        // Counted in characters, whatever bytes each takes.
        {"Łukasz", 2, 3, "uka"},
        {"王芳 Li", 2, 2, "芳 "},
        {"a😀b", 2, 5, "😀b"},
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
        {"cd", "abcdef", 1, 3},
        {"a", "abcdef", 1, 1},
        {"f", "abcdef", 1, 6},
        {"x", "abcdef", 1, 0},
        {"", "abcdef", 1, 0},
        {"ab", "abab", 2, 3},
        {"ab", "abab", 4, 0},
        {"ab", "abab", 9, 0},
        {"abc", "ab", 1, 0},
        {"é", "José", 1, 4},
        {"É", "José", 1, 0},
        {"  ", "a  b", 1, 2},
        // Places in characters: from the second character on, and found after accented ones.
        {"s", "Müllers", 1, 7},
        {"é", "éé", 2, 2},
        {"ko", "Škoda", 1, 2},
        {"芳", "王芳", 1, 2},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(rt::instring(c.needle, c.s, c.start), c.expected)
            << "'" << c.needle << "' in '" << c.s << "' from " << c.start;
}

}  // namespace

namespace {

// A random text of up to `width` characters drawn from characters that make orders hard:
// blanks (also inside and at the end), characters below the blank, commas, letters of both
// cases, and letters beyond ASCII whose Windows-1252 order is not their code points' order.
std::string randomKey(std::mt19937& random, std::size_t width) {
    static const char* const kCharacters[] = {" ", " ", " ", ",",    "(", "\x01", "\x1F", "A", "a",
                                              "B", "b", "Z", "z",    "Š", "š",    "Ÿ",    "0", "É",
                                              "é", "ÿ", "ß", "\x7F", "€", "Œ",    "Ž"};
    std::string s;
    const std::size_t n = random() % (width + 1);
    for (std::size_t i = 0; i < n; ++i)
        s += kCharacters[random() % (sizeof kCharacters / sizeof *kCharacters)];
    return s;
}

int sign(std::strong_ordering o) {
    return o < 0 ? -1 : o > 0 ? 1 : 0;
}

template <std::size_t N>
int wordsOrder(const rt::Text<N>& a, const rt::Text<N>& b) {
    constexpr std::size_t kWords = (N + 2 + 7) / 8;
    std::uint64_t x[kWords], y[kWords];
    EXPECT_TRUE(rt::orderWords<N>(a.room(), x)) << a.str();
    EXPECT_TRUE(rt::orderWords<N>(b.room(), y)) << b.str();
    for (std::size_t i = 0; i < kWords; ++i)
        if (x[i] != y[i]) return x[i] < y[i] ? -1 : 1;
    return 0;
}

}  // namespace

// Texts are listed in the order of their characters' Windows-1252 codes, the order a class file
// of the first version keeps its keys in: it differs from the code points' in the 0x80 block.
TEST(Text, ListedOrderIsWindows1252sCodeOrder) {
    const CompareCase kCases[] = {
        {"Šimek", "Émile", -1},   // 0x8A before 0xC9, though U+0160 comes after U+00C9
        {"Œuvre", "Ädams", -1},   // 0x8C before 0xC4
        {"Žák", "Zoë", 1},        // 0x8E after Z
        {"Ÿvonne", "Ávila", -1},  // 0x9F before 0xC1
        {"€", "é", -1},           // 0x80
        {"Adams", "Adams  ", 0},
        {"Adams", "Adams\x01", -1},
        {"", " ", 0},
        {"Ärger", "Ärgerlich", -1},
        // A character Windows-1252 has no code for comes after every one it has.
        {"Łukasz", "ÿ", 1},
        {"王芳", "Łukasz", 1},
    };
    for (const CompareCase& c : kCases) {
        EXPECT_EQ(sign(rt::compareListed(c.a, c.b)), c.sign) << c.a << " vs " << c.b;
        EXPECT_EQ(sign(rt::compareListed(c.b, c.a)), -c.sign) << c.b << " vs " << c.a;
    }
}

// The words a sort compares order every pair of keys exactly as the listed order does: trailing
// blanks not counting, a character below the blank after an equal start, equal prefixes of any
// length, Windows-1252's high codes above the rest, capitals before small letters.
TEST(Text, OrderWordsOrderLikeTheListedOrder) {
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
                           "é",
                           "É",
                           "Š",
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
        keys.emplace_back(shared ? base + randomKey(random, 19) : randomKey(random, 50));
    }
    for (const auto& a : keys)
        for (const auto& b : keys)
            ASSERT_EQ(wordsOrder(a, b), sign(rt::compareListed(a.room(), b.room())))
                << '"' << a.str() << "\" vs \"" << b.str() << '"';
    // A narrow width: the length bytes sit in the same word as the text.
    rt::Text<5> p = "ab", q = "ab\x01", r = "ab   ";
    EXPECT_EQ(wordsOrder(p, q), -1);
    EXPECT_EQ(wordsOrder(p, r), 0);
    EXPECT_EQ(wordsOrder(q, p), 1);
    // A character without a code: the words are not exact, and order it at or after the rest.
    std::uint64_t words[2];
    EXPECT_FALSE(rt::orderWords<5>(rt::Text<5>("Łukas").room(), words));
}

// Finding without regard to case in stored bytes (Windows-1252) gives what upper-casing the whole
// text and searching gives, accented letters of the character set included.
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
        if (needle == rt::upperBytes(needle)) {
            EXPECT_EQ(rt::findIgnoringCase(haystack, needle),
                      std::string_view(rt::upperBytes(haystack)).find(needle))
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
        needle = rt::upperBytes(needle);
        ASSERT_EQ(rt::findIgnoringCase(haystack, needle),
                  std::string_view(rt::upperBytes(haystack)).find(needle))
            << '"' << haystack << "\" / \"" << needle << '"';
    }
}
