// The lines of a text box: the first lines of a paragraph, laid out over only as much of it as
// they need, are the lines a layout of the whole paragraph gives.

#include "platform/qt/internal/text_wrap.h"

#include <gtest/gtest.h>

#include <QTextLayout>
#include <QTextOption>
#include <cstdint>
#include <ostream>
#include <vector>

#include "platform/qt/internal/fonts.h"

namespace rt::qt {
// Stands in the namespace of LineSpan because the test library finds a PrintTo by the namespace of
// its argument; elsewhere a failed comparison would show raw bytes. A line of 5 characters from
// the start prints as "[0, +5]".
void PrintTo(const LineSpan& line, std::ostream* out) {
    *out << "[" << line.start << ", +" << line.length << "]";
}
}  // namespace rt::qt

namespace {

using rt::qt::LineSpan;

// The lines of the whole paragraph, the first `count` of them.
std::vector<LineSpan> wholeLayout(const QString& paragraph, const QFont& font, qreal width,
                                  int count) {
    QTextOption option;
    // A line breaks between words where it can, and inside a word only when the word alone is
    // wider than the line, so even a text with no blanks is split.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    QTextLayout layout(paragraph, font);
    layout.setTextOption(option);
    layout.beginLayout();
    std::vector<LineSpan> lines;
    // Stops at `count` lines or at the end of the text, whichever comes first, so a short
    // paragraph gives fewer lines than asked for and a count of 0 gives none.
    while (static_cast<int>(lines.size()) < count) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        // The width must be set before the start and length are read: it is this call that fills
        // the line with characters.
        line.setLineWidth(width);
        lines.push_back({line.textStart(), line.textLength()});
    }
    layout.endLayout();
    return lines;
}

QString repeated(const QString& piece, int times) {
    QString out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

// Words of random lengths, now and then a long one, runs of blanks, soft hyphens and dashes.
QString randomText(std::uint32_t seed, int words) {
    // The text follows from the seed alone, through unsigned arithmetic that wraps at 32 bits, so
    // a failing seed gives the same text again on every run.
    std::uint32_t state = seed * 2654435761u + 1;
    const auto next = [&state](std::uint32_t below) {
        state = state * 1664525u + 1013904223u;
        // The low eight bits are dropped because in a generator of this kind they repeat after few
        // steps. The result runs from 0 to `below` - 1, and `below` must not be 0.
        return (state >> 8) % below;
    };
    const QString letters = QStringLiteral("aeiouWmlitnrsAZ\u00eb\u00e9");
    QString text;
    for (int w = 0; w < words; ++w) {
        // One word in twenty or so (kind 0) has 40 to 119 letters, the others 1 to 11; kind 1 gets
        // a soft hyphen after about a third of its letters.
        const std::uint32_t kind = next(20);
        const int length =
            kind == 0 ? 40 + static_cast<int>(next(80)) : 1 + static_cast<int>(next(11));
        for (int i = 0; i < length; ++i) {
            text += letters.at(
                static_cast<qsizetype>(next(static_cast<std::uint32_t>(letters.size()))));
            if (kind == 1 && next(3) == 0) text += QChar(0x00AD);  // a soft hyphen
        }
        // About one gap in ten is a run of 2 to 31 blanks, and one in ten a dash with no blank,
        // which leaves a place to break between words that touch.
        switch (next(10)) {
            case 0:
                text += repeated(QStringLiteral(" "), 2 + static_cast<int>(next(30)));
                break;
            case 1:
                text += QStringLiteral("\u2014");
                break;
            case 2:
                text += QStringLiteral(", ");
                break;
            default:
                text += QLatin1Char(' ');
                break;
        }
    }
    return text;
}

struct Case {
    const char* what;
    QString text;
};

TEST(TextWrap, TheFirstLinesAreThoseOfTheWholeParagraph) {
    const Case cases[] = {
        {"prose", repeated(QStringLiteral("The quick brown fox jumps over the lazy dog. "), 40)},
        {"narrow letters", repeated(QStringLiteral("il li l "), 300)},
        {"wide letters", repeated(QStringLiteral("WMW MWM "), 300)},
        {"one word wider than many lines", repeated(QStringLiteral("x"), 3000)},
        {"a long word after a short one",
         QStringLiteral("a ") + repeated(QStringLiteral("Wm"), 900)},
        {"long runs of blanks",
         repeated(QStringLiteral("word") + repeated(QStringLiteral(" "), 90), 40)},
        {"soft hyphens", repeated(QStringLiteral("hy\u00adphen\u00adated\u00ad"), 200)},
        // Far more characters on a line than their average width suggests.
        {"soft hyphens in every gap",
         repeated(QStringLiteral("a\u00ad\u00ad\u00ad\u00ad\u00ad b "), 400)},
        {"marks over letters",
         repeated(QStringLiteral("e\u0301\u0301\u0301\u0301 o\u0308\u0308\u0308 "), 400)},
        {"a short text", QStringLiteral("Short.")},
        {"an empty paragraph", QString()},
        {"blanks only", repeated(QStringLiteral(" "), 500)},
    };
    // Two styles, four widths and four counts make 32 settings, each tried on the 12 fixed texts
    // and 40 random ones.
    for (const bool italic : {false, true}) {
        const QFont font = rt::qt::pageFont("Arial", 8, false, italic);
        for (const qreal width : {5063.0, 1396.0, 300.0, 40.0}) {
            for (const int count : {1, 2, 3, 7}) {
                for (const Case& c : cases) {
                    EXPECT_EQ(rt::qt::firstLines(c.text, font, width, count),
                              wholeLayout(c.text, font, width, count))
                        << c.what << ", width " << width << ", " << count << " lines"
                        << (italic ? ", italic" : "");
                }
                for (std::uint32_t seed = 1; seed <= 40; ++seed) {
                    // The seed named in a failure message, with the same 400 words, rebuilds the
                    // text that failed.
                    const QString text = randomText(seed, 400);
                    EXPECT_EQ(rt::qt::firstLines(text, font, width, count),
                              wholeLayout(text, font, width, count))
                        << "random text " << seed << ", width " << width << ", " << count
                        << " lines" << (italic ? ", italic" : "");
                }
            }
        }
    }
}

TEST(TextWrap, AnEmptyParagraphIsOneEmptyLineAndNoLinesAreAskedForNone) {
    const QFont font = rt::qt::pageFont("Arial", 8, false, false);
    // The one line starts at 0 and has length 0, though three were asked for: an empty paragraph
    // still takes up a line.
    EXPECT_EQ(rt::qt::firstLines(QString(), font, 5063, 3), (std::vector<LineSpan>{{0, 0}}));
    EXPECT_TRUE(rt::qt::firstLines(QStringLiteral("text"), font, 5063, 0).empty());
}

}  // namespace
