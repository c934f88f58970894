#pragma once
// The text Find looks for in a class file of the second version, whose records hold their texts
// in UTF-8: searched in each text field by itself, exactly or by its case folding.

#include <string>
#include <string_view>

#include "platform/runtime/case_folder.h"

class FindText {
public:
    // Where the text lies in a field: its first character (from 1) and the number of characters
    // it covers there (which, with case ignored, may differ from the text's own: "STRASSE"
    // covers the six of "Straße"). Characters are code points, as the entry fields count them.
    struct Marks {
        int first = 0;
        int count = 0;
        bool found() const { return first != 0; }
    };

    // `utf8` as typed; with `ignoreCase` it is found by its full case folding, in the desktop's
    // language (rt::CaseFolder::forDesktop()).
    FindText(std::string utf8, bool ignoreCase);

    // Where the text first lies in the UTF-8 of one field; first 0 when nowhere.
    Marks in(std::string_view field) const;
    // Whether a stored record of the second version is live and holds the text in one of its
    // text fields; a text never runs from one field into the next.
    bool heldBy(std::string_view stored) const;

private:
    rt::CaseFolder::Match match(std::string_view field) const;

    std::string text_;
    const rt::CaseFolder* folder_ = nullptr;  // set when case is ignored
    rt::CaseFolder::Needle folded_;
};
