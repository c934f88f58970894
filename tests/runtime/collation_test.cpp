#include "platform/runtime/collation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <compare>
#include <cstring>
#include <string>
#include <vector>

#include "tests/runtime/locale_env.h"

namespace {

using rt::Collation;

std::string keyOf(const Collation& collation, std::string_view text) {
    std::string key;
    collation.appendSortKey(text, key);
    return key;
}

// The order of two keys as a file's key column compares them: memcmp, shorter first on a common
// beginning.
std::strong_ordering memcmpOrder(const std::string& a, const std::string& b) {
    const int c = std::memcmp(a.data(), b.data(), std::min(a.size(), b.size()));
    if (c != 0) return c < 0 ? std::strong_ordering::less : std::strong_ordering::greater;
    return a.size() <=> b.size();
}

const char* words(std::strong_ordering o) {
    return o == std::strong_ordering::less    ? "less"
           : o == std::strong_ordering::equal ? "equal"
                                              : "greater";
}

struct OrderCase {
    const char* locale;
    std::vector<std::string> names;  // in the order a reader of the language looks for them
};

const std::vector<OrderCase>& orderCases() {
    static const std::vector<OrderCase> cases = {
        // German: letters with marks sort with their letter, the mark counting after the letters.
        {"de_DE.UTF-8",
         {"Adams", "Ångström", "Becker", "Çelik", "Cohen", "Muller", "Müller", "Mumford", "Olsen",
          "Østergaard", "Otto", "Zimmer"}},
        // Swedish: Å, Ä, Ö are letters after Z; Æ goes with Ä, Ø with Ö.
        {"sv_SE.UTF-8",
         {"Zahl", "Zander", "Åberg", "Æbelø", "Ängel", "Ärlig", "Öberg", "Østergaard"}},
        // Danish: Æ, Ø, Å after Z, and a double A is Å.
        {"da_DK.UTF-8", {"Olsen", "Zahl", "Æbelø", "Østergaard", "Ågren", "Aagaard", "Åsted"}},
        {"nb_NO.UTF-8", {"Olsen", "Zahl", "Æbelø", "Østergaard", "Åsted"}},
        // Turkish: Ç after C, Ş after S, the dotless ı (capital I) before the dotted i (capital İ).
        {"tr_TR.UTF-8",
         {"Cem", "Çelik", "Demir", "Hakan", "ılık", "Irmak", "Işık", "İbrahim", "ilker", "Jale",
          "Selin", "Şahin", "Tarkan"}},
        // The root order: Latin, Greek, Cyrillic, Hangul, Han.
        {"C",
         {"Ioana Ștefănescu", "Łukasz", "Lyons", "Nguyen", "Nguyễn", "Sahin", "Şahin", "Zhou",
          "Αλέξανδρος", "Александрова", "김민준", "王芳"}},
    };
    return cases;
}

// Each locale's names come out of a sort by keys, and of a sort by compare(), in the reader's
// order, and no two of them are equal.
TEST(CollationTest, NamesComeInTheOrderOfTheirLanguage) {
    for (const OrderCase& c : orderCases()) {
        SCOPED_TRACE(c.locale);
        const Collation collation(c.locale);
        std::vector<std::string> byKeys = c.names;
        std::reverse(byKeys.begin(), byKeys.end());
        std::vector<std::string> byCompare = byKeys;
        std::stable_sort(byKeys.begin(), byKeys.end(), [&](const auto& a, const auto& b) {
            return memcmpOrder(keyOf(collation, a), keyOf(collation, b)) < 0;
        });
        std::stable_sort(byCompare.begin(), byCompare.end(),
                         [&](const auto& a, const auto& b) { return collation.compare(a, b) < 0; });
        EXPECT_EQ(byKeys, c.names);
        EXPECT_EQ(byCompare, c.names);
        for (std::size_t i = 1; i < c.names.size(); ++i)
            EXPECT_NE(keyOf(collation, c.names[i - 1]), keyOf(collation, c.names[i]))
                << c.names[i - 1] << " and " << c.names[i];
    }
}

// Case is ignored and accents count; trailing blanks are padding.
TEST(CollationTest, CaseIsIgnoredAccentsCount) {
    struct Case {
        const char* locale;
        const char* a;
        const char* b;
        bool equal;
    };
    const Case cases[] = {
        {"C", "ADAMS, JO", "Adams, Jo", true},
        {"C", "NGUYỄN", "Nguyễn", true},
        {"C", "ΑΛΈΞΑΝΔΡΟΣ", "Αλέξανδρος", true},  // a final sigma is a sigma
        {"C", "АЛЕКСАНДРОВА", "Александрова", true},
        {"C", "Adams", "Adams   ", true},
        {"C", "Éva", "Eva", false},
        {"C", "Nguyễn", "Nguyen", false},
        {"C", " Adams", "Adams", false},  // blanks count before a text
        {"de_DE.UTF-8", "MÜLLER", "müller", true},
        {"de_DE.UTF-8", "Müller", "Muller", false},
        {"tr_TR.UTF-8", "IŞIK", "ışık", true},
        {"tr_TR.UTF-8", "İNCİ", "inci", true},
        {"tr_TR.UTF-8", "INCI", "inci", false},  // a capital I is a dotless ı there
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + ": " + c.a + " / " + c.b);
        const Collation collation(c.locale);
        EXPECT_EQ(collation.compare(c.a, c.b) == 0, c.equal);
        EXPECT_EQ(keyOf(collation, c.a) == keyOf(collation, c.b), c.equal);
    }
}

// Texts that are no UTF-8: each ill-formed sequence counts as U+FFFD, and nothing past the text
// is read (the last view ends inside a character whose last byte follows it).
TEST(CollationTest, IllFormedUtf8CountsAsReplacementCharacters) {
    struct Case {
        std::string_view text;
        const char* readAs;
    };
    static const char kCut[] = "Ad\xC3\xA9";
    const Case cases[] = {
        {"\xFF", "\xEF\xBF\xBD"},
        {"A\x80z", "A\xEF\xBF\xBDz"},
        {"Ad\xC3", "Ad\xEF\xBF\xBD"},
        {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},                  // an overlong '/'
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // a surrogate
        {std::string_view(kCut, 3), "Ad\xEF\xBF\xBD"},
    };
    const Collation collation("C");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.readAs);
        EXPECT_EQ(keyOf(collation, c.text), keyOf(collation, c.readAs));
        EXPECT_EQ(collation.compare(c.text, c.readAs), std::strong_ordering::equal);
    }
}

// Every key ends with its one 0x00, and for every pair of texts the keys' memcmp order is
// compare()'s.
TEST(CollationTest, KeysOrderAsCompare) {
    std::vector<std::string> texts = {"",
                                      " ",
                                      "\xCC\x81",
                                      "ADAMS",
                                      "Adams",
                                      "Adam",
                                      "adams ",
                                      "Ad\xC3",
                                      "\xFF",
                                      "A\x80z",
                                      std::string("a\0b", 3)};
    for (const OrderCase& c : orderCases())
        texts.insert(texts.end(), c.names.begin(), c.names.end());
    for (const char* locale : {"C", "de_DE.UTF-8", "sv_SE.UTF-8", "da_DK.UTF-8", "tr_TR.UTF-8"}) {
        SCOPED_TRACE(locale);
        const Collation collation(locale);
        std::vector<std::string> keys;
        for (const std::string& t : texts) {
            keys.push_back(keyOf(collation, t));
            EXPECT_EQ(keys.back().find('\0'), keys.back().size() - 1) << t;
        }
        for (std::size_t i = 0; i < texts.size(); ++i)
            for (std::size_t j = 0; j < texts.size(); ++j) {
                const std::strong_ordering byKeys = memcmpOrder(keys[i], keys[j]);
                const std::strong_ordering byCompare = collation.compare(texts[i], texts[j]);
                EXPECT_EQ(words(byKeys), std::string(words(byCompare)))
                    << texts[i] << " / " << texts[j];
            }
    }
}

// Keys laid one after another (a last name's, then a first name's) order by the first text, and
// by the second only where the first are equal, also where one first text's key is the
// beginning of the other's (the empty text and a lone accent).
TEST(CollationTest, KeysOneAfterAnotherOrderTextByText) {
    struct Name {
        const char* last;
        const char* first;
    };
    const std::vector<Name> inOrder = {
        {"", "王芳"},    {"\xCC\x81", "Al"}, {"Adam", "Zoe"}, {"ADAMS", "Al"},
        {"Adams", "Jo"}, {"Adams", "王芳"},  {"Ådams", "Al"}, {"Adamson", ""},
    };
    const Collation collation("C");
    auto keyOfName = [&](const Name& n) {
        std::string key;
        collation.appendSortKey(n.last, key);
        collation.appendSortKey(n.first, key);
        return key;
    };
    for (std::size_t i = 1; i < inOrder.size(); ++i) {
        SCOPED_TRACE(std::string(inOrder[i - 1].last) + ", " + inOrder[i - 1].first + " before " +
                     inOrder[i].last + ", " + inOrder[i].first);
        EXPECT_EQ(memcmpOrder(keyOfName(inOrder[i - 1]), keyOfName(inOrder[i])),
                  std::strong_ordering::less);
    }
    // A key is appended: what was in the buffer stays.
    std::string key = "kept";
    collation.appendSortKey("Adams", key);
    EXPECT_EQ(key, "kept" + keyOf(collation, "Adams"));
}

// The locale comes from LC_ALL, else LC_COLLATE, else LANG, a variable set empty counting as
// unset; the collation uses the rules of the language, or the root ones.
TEST(CollationTest, TheEnvironmentNamesTheLocale) {
    struct Case {
        const char* all;
        const char* collate;
        const char* lang;
        const char* collatorName;
        const char* locale;
    };
    const Case cases[] = {
        {"sv_SE.UTF-8", "da_DK.UTF-8", "tr_TR.UTF-8", "sv_SE", "sv"},
        {nullptr, "da_DK.UTF-8", "tr_TR.UTF-8", "da_DK", "da"},
        {"", "da_DK.UTF-8", "tr_TR.UTF-8", "da_DK", "da"},
        {nullptr, "", "tr_TR.UTF-8", "tr_TR", "tr"},
        {nullptr, nullptr, nullptr, "", "root"},
        {"C", "da_DK.UTF-8", "tr_TR.UTF-8", "", "root"},
        {"POSIX", nullptr, nullptr, "", "root"},
        {"C.UTF-8", nullptr, nullptr, "", "root"},
        {nullptr, nullptr, "de_DE.UTF-8@euro", "de_DE", "root"},  // German uses the root rules
        {nullptr, "sr_RS.UTF-8@latin", nullptr, "sr_Latn_RS", "sr_Latn"},
        {nullptr, "sr_RS.UTF-8", nullptr, "sr_RS", "sr"},
        {nullptr, nullptr, "sv_FI.UTF-8", "sv_FI", "sv"},
        {"xx_YY.UTF-8", nullptr, nullptr, "xx_YY", "root"},  // no rules: the root's
        {"!!", nullptr, nullptr, "!!", "root"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("LC_ALL=") + (c.all ? c.all : "-") + " LC_COLLATE=" +
                     (c.collate ? c.collate : "-") + " LANG=" + (c.lang ? c.lang : "-"));
        const LocaleEnv env("LC_COLLATE", c.all, c.collate, c.lang);
        const std::string name = Collation::desktopLocaleName();
        EXPECT_EQ(Collation::collatorLocaleName(name), c.collatorName);
        const Collation collation(name);
        EXPECT_EQ(collation.locale(), c.locale);
    }
}

// A locale the collator's library will not open at all (a name too long for it) is no error: the
// root collation orders the names, and the locale says so.
TEST(CollationTest, ALocaleThatCannotBeOpenedGivesTheRootCollation) {
    const Collation collation(std::string(100, 'a'));
    EXPECT_EQ(collation.locale(), "root");
    EXPECT_EQ(collation.compare("Åsa", "Zoe"), std::strong_ordering::less);
    EXPECT_EQ(collation.compare("ASA", "asa"), std::strong_ordering::equal);
}

// The version is the collator's, in the form a file records: at least two numbers with dots.
TEST(CollationTest, TheVersionIsNumbersWithDots) {
    for (const char* locale : {"C", "sv_SE.UTF-8"}) {
        const std::string version = Collation(locale).version();
        EXPECT_NE(version.find('.'), std::string::npos) << version;
        EXPECT_EQ(version.find_first_not_of("0123456789."), std::string::npos) << version;
        EXPECT_NE(version.front(), '0') << version;
    }
}

}  // namespace

namespace {

// The letter bar's letter of a name: its first letter as the language counts letters, 27 past Z
// for a letter of its own after Z, 0 before A.
TEST(CollationTest, TheLetterBarFilesNamesByTheirLanguagesLetters) {
    const struct {
        const char* locale;
        const char* text;
        int letter;
    } cases[] = {
        {"sv", "Adams", 1},
        {"sv", "zander", 26},
        {"sv", "\u00D6berg", 27},
        {"sv", "\u00C5ngstr\u00F6m", 27},
        {"sv", "\u00C7elik", 3},
        {"sv", "\u00C9mile", 5},
        {"de", "\u00D6berg", 15},
        {"de", "\u00E5ngstr\u00F6m", 1},
        {"de", "\u0141ukasz", 12},
        {"de", "\u0160imek", 19},
        {"root", "\u0410\u043D\u043D\u0430", 27},
        {"root", "\u738B\u82B3", 27},
        {"root", "2b", 0},
        {"root", "   ", 0},
        {"root", "", 0},
        {"root", "M  ", 13},
    };
    for (const auto& c : cases) {
        const Collation collation(c.locale);
        EXPECT_EQ(collation.letterOf(c.text), c.letter) << c.locale << " " << c.text;
    }
}

}  // namespace
