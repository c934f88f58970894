#pragma once
// The order of the texts of case-insensitive keys in a data file of the second version. The
// program gives the driver its collator (the locale of the desktop); a file records the name and
// version of the collator its key values were made with, and a file opened with another one is
// in another order (see File::open()).

#include <string>
#include <string_view>

namespace driver {

class Collator {
public:
    virtual ~Collator() = default;
    // The locale the collator orders by, as the file records it ("de_DE").
    virtual std::string name() const = 0;
    // The version of its rules: key values made by another version may order otherwise.
    virtual std::string version() const = 0;
    // Appends the sort key of a well-formed UTF-8 text: bytes that memcmp orders as the collator
    // orders the texts, letters compared without their case, and no byte 0x00 among them.
    virtual void appendSortKey(std::string_view utf8, std::string& out) const = 0;
};

// The collator of a File the program gave none: the text's bytes with the ASCII letters
// upper-cased (name "C", version "1"), so code point order otherwise.
const Collator& plainCollator();

// The desktop's collator, the one the program keys its class files with: the runtime's
// (rt::Collation::desktop(): the locale of LC_ALL, LC_COLLATE or LANG), opened when a file of
// the second version first needs it.
const Collator& desktopCollator();

}  // namespace driver
