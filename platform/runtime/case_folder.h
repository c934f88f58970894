#pragma once
// A search that ignores case in any script: texts compared by their full Unicode case folding
// ("straße" and "STRASSE" are one, so are "ς", "σ" and "Σ", and "ﬀ" and "ff").

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

// Whether the desktop's language folds the dotted and the dotless i apart: Turkish or Azerbaijani
// by LC_ALL, else LC_CTYPE, else LANG (the first of them set and not empty).
bool turkicDesktop();

class CaseFolder {
public:
    // Where a needle was found in a haystack: its first byte and the number of bytes it covers,
    // in the haystack's own UTF-8 (which folding may make longer or shorter than the needle).
    struct Match {
        std::size_t start = 0;
        std::size_t length = 0;
        bool found = false;
    };

    // A text to look for, folded once.
    class Needle {
    public:
        const std::string& folded() const { return folded_; }

    private:
        friend class CaseFolder;
        std::string folded_;
        bool ascii_ = true;
        // Whether it held a byte that is not part of well-formed UTF-8: it then matches nothing.
        bool broken_ = false;
        // The ASCII bytes of the folded needle, one bit each.
        std::array<std::uint64_t, 2> bytes_{};
        // For an ASCII needle: the first bytes (UTF-8) of the characters whose folding holds one
        // of its bytes without being that byte.
        std::vector<unsigned char> leads_;
        // The haystack's ASCII bytes that fold to the needle's first byte (at most two).
        std::array<unsigned char, 2> first_{};
        // For a needle with a character outside ASCII: the characters (UTF-8) one of which a
        // haystack holds wherever the needle can match, as each folds to that character or to
        // a text holding it.
        std::vector<std::string> keys_;
    };

    // The folder of the desktop's language (see turkicDesktop()), asked again at each call; each
    // of the two folders is built once, on first use.
    static const CaseFolder& forDesktop();

    // The default folding, or with `turkic` the Turkish and Azerbaijani one ("I" folds to "ı",
    // "İ" to "i"; by default "İ" folds to "i̇", an i and a combining dot).
    explicit CaseFolder(bool turkic);

    // The full case folding of a UTF-8 text. A byte that is not part of well-formed UTF-8 is
    // kept as it is.
    std::string fold(std::string_view utf8) const;

    // A UTF-8 text folded to be looked for, by this folder's find(), in any number of haystacks.
    Needle needle(std::string_view utf8) const;

    // The first place of `haystack` (UTF-8) whose folding is the needle's. A match starts and ends
    // at the edges of the haystack's characters: one that would begin or end inside the folding
    // of one character ("s" in "ß", whose folding is "ss") is no match, as marking half of "ß"
    // cannot be shown; nor is one that ends before a combining mark, which belongs to the letter
    // before it ("e" is not found in an "é" written as "e" and U+0301, as it is not in the "é" of
    // one code point). Texts are compared as they stand, not normalized: "é" of one code point
    // and "é" written as "e" and U+0301 are not one. An empty needle is found at 0, covering
    // nothing; a needle holding a byte that is not part of well-formed UTF-8 is found nowhere.
    // Such a byte of the haystack matches nothing; the search reads no byte outside the haystack.
    Match find(std::string_view haystack, const Needle& needle) const;

    // The memory the folder's tables take, in bytes.
    std::size_t tableBytes() const;

private:
    // The folding of one well-formed character `c`, written to `out` (room for kMostBytes);
    // returns its length.
    static constexpr std::size_t kMostBytes = 16;
    std::size_t foldOne(char32_t c, char* out) const;
    // Whether the haystack holds a character whose folding holds one of the needle's ASCII bytes
    // and is not that byte itself (then the needle may match there, which the search of the
    // haystack's own bytes would not see).
    bool foldsToNeedlesBytes(std::string_view haystack, const Needle& needle) const;
    Match findAscii(std::string_view haystack, const Needle& needle) const;
    Match findFolded(std::string_view haystack, const Needle& needle) const;
    bool endsBeforeMark(std::string_view haystack, std::size_t end) const;

    bool turkic_;
    // The basic plane in blocks of 256 characters: blockOf_[c >> 8] is the block of `c` in
    // entries_ (block 0 holds only characters that fold to themselves and is shared), and an
    // entry is 0 for a character that folds to itself or the place of its folding in pool_
    // (a length byte, then the folding's UTF-8).
    std::array<std::uint16_t, 256> blockOf_{};
    std::vector<std::uint16_t> entries_;
    std::string pool_;
    // The characters of the basic plane whose folding holds an ASCII byte, one bit each.
    std::array<std::uint64_t, 1024> toAscii_{};
    // Whether any character beyond the basic plane folds to one with an ASCII byte.
    bool beyondToAscii_ = false;
    // Whether any character beyond the basic plane folds to a text holding one of it.
    bool beyondToBasic_ = false;
    // Each ASCII byte's folding when it is ASCII itself; 0xFF where it is not (the Turkic "I").
    std::array<unsigned char, 128> ascii_{};
};

}  // namespace rt
