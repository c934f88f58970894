#pragma once
// The order in which people of a language look for names: a collator of the desktop's locale
// (or of a named one), comparing texts and making the sort keys that the class file's keys
// store, so that a key column compared byte by byte lists the entries in that order.
//
// Case is ignored and accents count (secondary strength): "ADAMS, JO" and "Adams, Jo" are equal,
// "Éva" and "Eva" are not. Trailing blanks do not count (the record's texts are blank-padded), so
// "Adams" and "Adams   " are equal too.

#include <compare>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace rt {

class Collation {
public:
    // The collation of a locale named as the C library names one ("de_DE.UTF-8@euro", "sv_SE",
    // "tr") or with a script ("sr_Latn_RS"). "C", "POSIX", their ".UTF-8" forms and the empty
    // name give the root collation, the order of the Unicode collation table that no language
    // tailors. A locale the collator has no rules of falls back to the rules of its language,
    // and failing that to the root collation; locale() says which was used. This never fails: a
    // collator that cannot be opened at all (the library refuses a name too long for it) gives
    // the root collation, which the library holds compiled in (only an exhausted memory,
    // std::bad_alloc, stops it).
    explicit Collation(std::string_view localeName);
    ~Collation();
    Collation(const Collation&) = delete;
    Collation& operator=(const Collation&) = delete;

    // The desktop's collation, made at the first call: the locale of LC_ALL, else LC_COLLATE,
    // else LANG (a variable set to the empty text counts as unset), else the root collation.
    static const Collation& desktop();

    // The locale the environment names for collation as above ("" when none does).
    static std::string desktopLocaleName();

    // The locale name a collator is opened with for a name of the C library's: the codeset is
    // dropped, "@latin" and "@cyrillic" become the script, any other modifier is dropped;
    // "C" and "POSIX" become "" (the root). "de_DE.UTF-8@euro" gives "de_DE", "sr_RS@latin"
    // gives "sr_Latn_RS".
    static std::string collatorLocaleName(std::string_view cLocaleName);

    // Appends the sort key of a UTF-8 text to out. Keys compare with memcmp (shorter first on a
    // common beginning) as compare() orders their texts. A key ends with one 0x00 byte and holds
    // no other: the collator's keys are made of its weights, which are never 0, and of 0x01
    // between levels; the 0x00 it ends them with is kept. So keys of several texts laid one
    // after another compare text by text, as a key of a last name then a first name must: a
    // key that is a beginning of another ends where the other goes on with a byte above 0x00.
    // Text that is not well-formed UTF-8 is keyed as the collator's library reads it: a stray
    // continuation byte, a character cut short, and each byte of an overlong form or of an
    // encoded surrogate, count as one U+FFFD REPLACEMENT CHARACTER each. Nothing past the view
    // is read.
    void appendSortKey(std::string_view utf8, std::string& out) const;

    // The first bytes of a text's key as sorting in memory orders by, read straight from the
    // UTF-8 and no further than they reach: up to `size` bytes into out, their count returned.
    // A count below `size` is the whole key; memcmp of such beginnings, zeros after a shorter
    // one, orders as compare() does until two beginnings of `size` bytes are equal. They are not
    // the stored keys of appendSortKey() and compare only with one another.
    std::size_t sortKeyBeginning(std::string_view utf8, unsigned char* out, std::size_t size) const;

    // The order of two UTF-8 texts, agreeing with their sort keys (equal for equal keys).
    std::strong_ordering compare(std::string_view a, std::string_view b) const;

    // The letter of the letter bar a text is filed under: 1 to 26 for the last of the letters A
    // to Z whose primary weight (the letter itself, without accents or case) does not come after
    // that of the text's first character, so "Émile" and, in German, "Özdemir" are filed under
    // their letters E and O; 27 for a first character that comes after Z as a letter of its own
    // (Swedish Ö, Cyrillic, CJK), 0 for one that comes before A (a digit) and for an empty text.
    // Texts in this collation's order have letters that never go down.
    int letterOf(std::string_view utf8) const;

    // The locale whose rules are used ("de" for de_DE, "root" for the root collation): what a
    // class file records beside its keys.
    const std::string& locale() const;

    // The collator's version as the collator's library writes it ("153.120", "153.120.42"):
    // keys made under another version may order differently.
    const std::string& version() const;

private:
    struct Collator;
    std::unique_ptr<Collator> collator_;
};

}  // namespace rt
