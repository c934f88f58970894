/*
 * Checks searching without regard to case across scripts, the folding behind it, and the choice
 * between the ordinary and the Turkic folding. Tables of searches go through one helper, which
 * folds the needle, runs the search and compares the match with the stretch of the original
 * haystack it should cover. That matters because folding can change a text's length, while a match
 * is given in the haystack's own bytes. The last test changes the process's locale variables, so
 * it keeps a guard object that restores them at the end.
 */
#include "platform/runtime/case_folder.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

// A search and what it finds: the haystack's text before the match and the text the match covers
// (in the haystack's own bytes); no match where `covered` is null.
struct Search {
    const char* what;
    const char* haystack;
    const char* needle;
    const char* before;
    const char* covered;
};

void expectFinds(const rt::CaseFolder& folder, const Search& s) {
    // The haystack in a block of its own size, so a read past its end is one past the block.
    const std::string text(s.haystack);
    // A std::string keeps a terminating zero after its text, which would let a read one byte too
    // far go unnoticed. The vector holds the text's bytes alone.
    const std::vector<char> block(text.begin(), text.end());
    const std::string_view haystack(block.data(), block.size());
    const rt::CaseFolder::Match m = folder.find(haystack, folder.needle(s.needle));
    // A null `covered` means no match, while an empty one means a match of no length, which is
    // what an empty needle finds at the start.
    if (s.covered == nullptr) {
        EXPECT_FALSE(m.found) << s.what << ": found at " << m.start << ", " << m.length;
        return;
    }
    // The position means something only when there is a match. A failure leaves this helper alone,
    // so the caller's loop still goes on to the next row.
    ASSERT_TRUE(m.found) << s.what;
    // Counted in bytes, not characters. For "SS" in "Meißner" the match starts at 3, after "Mei",
    // and is 2 long, the two bytes of the sharp s.
    EXPECT_EQ(m.start, std::string_view(s.before).size()) << s.what;
    EXPECT_EQ(m.length, std::string_view(s.covered).size()) << s.what;
    EXPECT_EQ(std::string(haystack.substr(m.start, m.length)), s.covered) << s.what;
}

const Search kSearches[] = {
    // Latin
    {"plain letters", "Adams, Jo", "JO", "Adams, ", "Jo"},
    {"sharp s against its folding", "Straße", "STRASSE", "", "Straße"},
    {"its folding against sharp s", "STRASSE", "straße", "", "STRASSE"},
    {"capital sharp s", "GROẞ", "groß", "", "GROẞ"},
    {"sharp s covered whole", "Meißner", "SS", "Mei", "ß"},
    {"a match ending inside sharp s", "Straße", "as", "", nullptr},
    {"one s of sharp s", "Große", "s", "", nullptr},
    {"the first of several", "Straße", "s", "", "S"},
    {"long s", "Weſt", "WEST", "", "Weſt"},
    {"Kelvin sign", "5 \u212A", "k", "5 ", "\u212A"},
    {"ff ligature", "Ta\uFB00y", "FF", "Ta", "\uFB00"},
    {"ff ligature whole word", "ta\uFB00y", "TAFFY", "", "ta\uFB00y"},
    {"one f of the ligature", "ta\uFB00y", "f", "", nullptr},
    {"title-case digraph", "ǅord", "ǆORD", "", "ǅord"},
    {"capital digraph against title case", "Ǆ", "ǅ", "", "Ǆ"},
    {"a sharp s that cannot be part of the match", "Weiß, Kay", "KAY", "Weiß, ", "Kay"},
    {"ASCII after other letters", "Łukasz Kowalski", "KOW", "Łukasz ", "Kow"},
    {"Polish letters", "ŁUKASZ", "łukasz", "", "ŁUKASZ"},
    {"j with caron, a letter and a mark when folded", "ǰ", "J\u030C", "", "ǰ"},
    {"j of j with caron", "ǰ", "j", "", nullptr},
    {"no such text", "Adams", "Baker", "", nullptr},
    {"needle longer than the haystack", "Jo", "Joanne", "", nullptr},
    {"empty needle", "Adams", "", "", ""},
    // Greek
    {"final sigma and capital sigma", "ΟΔΥΣΣΕΥΣ", "οδυσσευς", "", "ΟΔΥΣΣΕΥΣ"},
    {"sigma and final sigma", "Αλέξανδρος", "ΑΛΈΞΑΝΔΡΟΣ", "", "Αλέξανδρος"},
    {"iota subscript folds to a letter and iota", "ᾳ", "ΑΙ", "", "ᾳ"},
    {"iota of iota subscript", "ᾳ", "ι", "", nullptr},
    {"final sigma inside a word", "Ἀλέξανδρος Β", "ΡΟΣ", "Ἀλέξανδ", "ρος"},
    // Cyrillic
    {"Cyrillic", "Александрова", "АЛЕКСАНДРОВА", "", "Александрова"},
    {"Cyrillic io", "Ёлка", "ё", "", "Ё"},
    // Armenian: the ligature ech-yiwn folds to two letters
    {"Armenian", "Արամ", "արամ", "", "Արամ"},
    {"Armenian ligature", "Երևան", "ԵՐԵՒԱՆ", "", "Երևան"},
    {"half of the Armenian ligature", "Երևան", "րե", "", nullptr},
    // Cherokee folds its small letters to the capitals
    {"Cherokee", "ᏣᎳᎩ", "ꮳꮃꭹ", "", "ᏣᎳᎩ"},
    {"Cherokee small", "ꮳꮃꭹ", "ᎳᎩ", "ꮳ", "ꮃꭹ"},
    // Deseret, beyond the basic plane
    {"Deseret", "𐐔𐐯𐑅𐐨𐑉𐐯𐐻", "𐐼𐐯𐑅𐐨𐑉𐐯𐐻", "", "𐐔𐐯𐑅𐐨𐑉𐐯𐐻"},
    {"Deseret capital in the needle", "a 𐐼𐐯", "𐐔", "a ", "𐐼"},
    {"ASCII after Deseret", "𐐔𐐯 Kay", "KAY", "𐐔𐐯 ", "Kay"},
    // CJK and Hangul have no case
    {"CJK", "王芳", "芳", "王", "芳"},
    {"CJK in another order", "王芳", "芳王", "", nullptr},
    {"Hangul", "김민준", "민준", "김", "민준"},
    // Combining marks belong to the letter before them
    {"a letter and its mark", "Ame\u0301lie", "AME\u0301", "", "Ame\u0301"},
    {"a letter without its mark", "Ame\u0301lie", "AME", "", nullptr},
    {"a letter without its mark, then with none", "Ame\u0301lie Ame", "AME", "Ame\u0301lie ",
     "Ame"},
    {"precomposed letters", "Nguyễn", "NGUYỄN", "", "Nguyễn"},
    {"a letter with a mark is another letter", "Nguyễn", "nguyen", "", nullptr},
    {"dotted capital I outside Turkish", "İstanbul", "i\u0307stanbul", "", "İstanbul"},
    {"dotted capital I is not i outside Turkish", "İstanbul", "istanbul", "", nullptr},
    {"capital I is i outside Turkish", "ISTANBUL", "istanbul", "", "ISTANBUL"},
    // Broken UTF-8 matches nothing and is read no further than the text
    {"a broken byte before the match", "Ad\xFFoms", "OMS", "Ad\xFF", "oms"},
    {"a broken byte in a folded haystack", "\xFFStraße", "strasse", "\xFF", "Straße"},
    {"a cut sequence at the end", "Straße\xE2\x82", "STRASSE", "", "Straße"},
    {"only a cut sequence", "\xC3", "a", "", nullptr},
    {"a lone continuation byte", "\x9F", "ss", "", nullptr},
    {"a cut four-byte sequence before a letter", "\xF0\x90\x90K", "k", "\xF0\x90\x90", "K"},
    {"broken bytes in the needle match none", "a\xFFz", "A\xFFZ", "", nullptr},
    {"a cut sequence is not its character", "\xC3x", "\xC3\x9F", "", nullptr},
};

TEST(CaseFolder, FindsTheNeedleByItsFoldingAndCoversTheHaystacksOwnCharacters) {
    const rt::CaseFolder folder(false);
    for (const Search& s : kSearches) expectFinds(folder, s);
}

const Search kTurkicSearches[] = {
    {"dotted capital I is i", "İstanbul", "istanbul", "", "İstanbul"},
    {"capital I is dotless i", "ISPARTA", "ısparta", "", "ISPARTA"},
    {"capital I is not i", "ISPARTA", "isparta", "", nullptr},
    {"dotless i is capital I", "ılık", "ILIK", "", "ılık"},
    {"i is dotted capital I", "izmir", "İZMİR", "", "izmir"},
    {"other letters as everywhere", "Şahin", "ŞAHİN", "", "Şahin"},
    {"sharp s as everywhere", "Straße", "STRASSE", "", "Straße"},
};

TEST(CaseFolder, TheTurkicFoldingTellsTheTwoIsApart) {
    const rt::CaseFolder folder(true);
    for (const Search& s : kTurkicSearches) expectFinds(folder, s);
}

// A text and the whole of its folded form, with no search involved.
struct Folding {
    const char* text;
    const char* folded;
};

TEST(CaseFolder, FoldsFully) {
    // Folding may shorten a text or lengthen it: the ff ligature goes from three bytes to two, and
    // İ from two to three, an i and a combining dot. Small Cherokee letters turn into capitals, so
    // folding is not the same as lower case. Broken bytes come through unchanged.
    const Folding kFoldings[] = {
        {"STRASSE Straße", "strasse strasse"},
        {"Ǆǅǆ", "ǆǆǆ"},
        {"\uFB00", "ff"},
        {"ΣσςΣ", "σσσσ"},
        {"İ", "i\u0307"},
        {"ẞ", "ss"},
        {"𐐀", "𐐨"},
        {"ꭰᏸ", "ᎠᏰ"},
        {"王芳", "王芳"},
        {"Ad\xFFoms\xC3", "ad\xFFoms\xC3"},
    };
    const rt::CaseFolder folder(false);
    for (const Folding& f : kFoldings) EXPECT_EQ(folder.fold(f.text), f.folded) << f.text;
    EXPECT_EQ(rt::CaseFolder(true).fold("Iİı"), "ıiı");
}

// The desktop's locale variables, set for one test and put back as they were.
class Locale {
public:
    Locale() {
        for (std::size_t i = 0; i < kNames.size(); ++i) {
            const char* v = std::getenv(kNames[i]);
            // Copies the text, because the pointer from getenv may not survive a later setenv. A
            // variable that is not set leaves its entry empty, which differs from one set to an
            // empty string.
            if (v) saved_[i] = v;
        }
    }
    ~Locale() {
        // An empty entry makes set remove the variable, so one that did not exist before the test
        // does not exist after it.
        for (std::size_t i = 0; i < kNames.size(); ++i) set(kNames[i], saved_[i]);
    }
    // No value removes the variable, while an empty string sets it to nothing. The table of
    // desktops needs both cases.
    static void set(const char* name, const std::optional<std::string>& value) {
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }

    static constexpr std::array<const char*, 3> kNames{"LC_ALL", "LC_CTYPE", "LANG"};

private:
    // Entry i belongs to kNames[i], so the two arrays must keep the same length and order.
    std::array<std::optional<std::string>, 3> saved_;
};

// One desktop's settings and the folding they should lead to. A null pointer stands for a variable
// that is not set.
struct Desktop {
    const char* lcAll;
    const char* lcCtype;
    const char* lang;
    bool turkic;
};

TEST(CaseFolder, TheDesktopsLanguageChoosesTheTurkicFolding) {
    // The first variable that is set and not empty decides, in the order LC_ALL, LC_CTYPE, LANG.
    // So an English LC_ALL outweighs a Turkish LANG, while two empty values let "tr" through. The
    // language code is compared whole: "tr@latin" is Turkish, "trv_TW" is not.
    const Desktop kDesktops[] = {
        {"tr_TR.UTF-8", nullptr, nullptr, true},
        {nullptr, "az_AZ.UTF-8", "en_GB.UTF-8", true},
        {"", "", "tr", true},
        {nullptr, nullptr, "tr@latin", true},
        {"en_US.UTF-8", "tr_TR.UTF-8", "tr_TR.UTF-8", false},
        {nullptr, "de_DE.UTF-8", "tr_TR.UTF-8", false},
        {nullptr, nullptr, "trv_TW", false},
        {nullptr, nullptr, nullptr, false},
        {"C", nullptr, nullptr, false},
    };
    // Must come before the first change, since it saves the values it finds. Its destructor puts
    // them back however the test is left.
    const Locale kept;
    for (const Desktop& d : kDesktops) {
        const auto value = [](const char* v) {
            // Null is turned into an empty optional here, as building a std::string from a null
            // pointer is undefined.
            return v ? std::optional<std::string>(v) : std::nullopt;
        };
        Locale::set("LC_ALL", value(d.lcAll));
        Locale::set("LC_CTYPE", value(d.lcCtype));
        Locale::set("LANG", value(d.lang));
        const std::string said = std::string(d.lcAll ? d.lcAll : "-") + " " +
                                 (d.lcCtype ? d.lcCtype : "-") + " " + (d.lang ? d.lang : "-");
        EXPECT_EQ(rt::turkicDesktop(), d.turkic) << said;
        // Asked for again in each round after the variables have changed, so the folder returned
        // has to follow the present environment and not the one of the first call.
        const rt::CaseFolder& folder = rt::CaseFolder::forDesktop();
        EXPECT_EQ(folder.find("ISPARTA", folder.needle("isparta")).found, !d.turkic) << said;
        EXPECT_EQ(folder.find("İzmir", folder.needle("izmir")).found, d.turkic) << said;
    }
}

}  // namespace
