#pragma once
// Names of a class of today, in UTF-8 as a page holds them: Latin with the accents of Vietnamese,
// Polish, Turkish and Romanian, Greek, Cyrillic, Chinese, Korean, Arabic, Hebrew alone and beside
// Latin, letters with combining marks, Devanagari, Thai and an emoji.

namespace testing_support {

struct WorldName {
    const char* text;
    bool rightToLeft;  // whether the name reads from the right (its first letter's script does)
    // Whether a PDF gives the name back as text: the toolkit's PDF writer gives a glyph that no
    // one character of its face draws (a Devanagari conjunct) and a character beyond U+FFFF no
    // text, though it draws them.
    bool pdfText = true;
};

inline constexpr WorldName kWorldNames[] = {
    {"Nguyễn", false},
    {"Łukasz", false},
    {"Şahin", false},
    {"Ioana Ștefănescu", false},
    {"Αλέξανδρος", false},
    {"Александрова", false},
    {"王芳", false},
    {"김민준", false},
    {"محمد الأحمد", true},
    {"דוד כהן", true},
    {"Cohen, דוד", false},
    {"Zoe\u0308 Ame\u0301lie", false},  // e and a combining diaeresis, e and a combining acute
    {"अनन्या", false, false},
    {"สมชาย", false},
    {"Lena 🌻", false, false},
    {"Mia ☕", false},
};

}  // namespace testing_support
