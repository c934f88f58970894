// The faces of report pages and windows draw names in every script: a character the page's face
// lacks is drawn from a Noto face, never as a missing-glyph box, and a PDF carries it as text.

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QGlyphRun>
#include <QLocale>
#include <QPainter>
#include <QPrinter>
#include <QRawFont>
#include <QSet>
#include <QTextLayout>
#include <algorithm>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "platform/qt/internal/fonts.h"
#include "platform/runtime/page_file.h"
#include "platform/runtime/report.h"
#include "tests/report_engine/world_names.h"
#include "tests/support/shell.h"
#include "tests/support/temp_dir.h"

namespace {

using testing_support::onPath;
using testing_support::output;
using testing_support::quoted;

struct Name {
    const char* text;
    const char* sansFace;   // the face that draws it in Arial
    const char* serifFace;  // and in Times New Roman
};

// The desktop's language here is one whose Han characters are the simplified ones (the toolkit
// keeps the faces it first resolved for the whole run, so one language is tested).
const Name kNames[] = {
    {"Nguyễn", "Liberation Sans", "Liberation Serif"},
    {"Łukasz", "Liberation Sans", "Liberation Serif"},
    {"Şahin", "Liberation Sans", "Liberation Serif"},
    {"Ioana Ștefănescu", "Liberation Sans", "Liberation Serif"},
    {"Αλέξανδρος", "Liberation Sans", "Liberation Serif"},
    {"Александрова", "Liberation Sans", "Liberation Serif"},
    {"王芳", "Noto Sans CJK SC", "Noto Serif CJK SC"},
    {"김민준", "Noto Sans CJK SC", "Noto Serif CJK SC"},
    {"فاطمة", "Noto Sans Arabic", "Noto Sans Arabic"},
    {"נועה", "Liberation Sans", "Liberation Serif"},
};

// The faces whose glyphs draw `text` in `font`, in the order they are used; `missing` counts
// the glyphs drawn as the missing-glyph box, and `unmapped` the characters none of those faces has.
struct Drawn {
    std::vector<std::string> faces;
    int missing = 0;
    QString unmapped;
};

Drawn draw(const QString& text, const QFont& font) {
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    Drawn drawn;
    std::vector<QRawFont> used;
    for (const QGlyphRun& run : layout.glyphRuns()) {
        used.push_back(run.rawFont());
        const std::string face = run.rawFont().familyName().toStdString();
        if (std::find(drawn.faces.begin(), drawn.faces.end(), face) == drawn.faces.end())
            drawn.faces.push_back(face);
        for (const quint32 glyph : run.glyphIndexes())
            if (glyph == 0) ++drawn.missing;
    }
    for (const uint c : text.toUcs4()) {
        if (c == ' ') continue;
        bool found = false;
        for (const QRawFont& raw : used) found = found || raw.supportsCharacter(c);
        if (!found) drawn.unmapped += QString::fromUcs4(reinterpret_cast<const char32_t*>(&c), 1);
    }
    return drawn;
}

TEST(Scripts, EveryNameIsDrawnFromAFaceThatHasItsCharacters) {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // The faces the program's pages and windows name, and two of the other kinds, with the face
    // that stands in for each here: their own letters keep its metrics.
    const struct {
        const char* face;
        const char* resolved;
    } faces[] = {{"Arial", "Liberation Sans"},
                 {"Impact", "Liberation Sans Narrow"},
                 {"MS Sans Serif", "Liberation Sans"},
                 {"Times New Roman", "Liberation Serif"},
                 {"Courier New", "Liberation Mono"}};
    for (const auto& f : faces) {
        const QFont font = rt::qt::pageFont(f.face, 10, false, false);
        EXPECT_EQ(QFontInfo(font).family().toStdString(), f.resolved) << f.face;
        const std::string kind = f.resolved;
        for (const Name& name : kNames) {
            SCOPED_TRACE(std::string(f.face) + ": " + name.text);
            const Drawn drawn = draw(QString::fromUtf8(name.text), font);
            EXPECT_EQ(drawn.missing, 0);
            EXPECT_EQ(drawn.unmapped.toStdString(), "");
            if (kind == "Liberation Sans") {
                EXPECT_EQ(drawn.faces, std::vector<std::string>{name.sansFace});
            } else if (kind == "Liberation Serif") {
                EXPECT_EQ(drawn.faces, std::vector<std::string>{name.serifFace});
            }
        }
    }
}

// What pdftotext gives back, in the form the names are written in: Arabic letters come back as
// the presentation forms they were drawn in, and right-to-left runs between embedding marks.
QString pdfText(const std::string& pdf) {
    QString text = QString::fromStdString(output("pdftotext -layout " + quoted(pdf) + " -"));
    text = text.normalized(QString::NormalizationForm_KC);
    text.remove(QChar(0x202B)).remove(QChar(0x202C)).remove(QChar(0x202A));
    return text;
}

TEST(Scripts, APdfOfTheNamesCarriesThemAsTextInEmbeddedFaces) {
    ASSERT_TRUE(onPath("pdffonts") && onPath("pdftotext"))
        << "poppler-utils is needed (scripts/deps installs it)";
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    testing_support::TempDir files;
    const std::string pdf = files.file("names.pdf");
    {
        // As reports are saved as PDF files: the page in thousandths of an inch.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(pdf));
        printer.setFullPage(true);
        QPainter painter(&printer);
        painter.scale(printer.resolution() / 1000.0, printer.resolution() / 1000.0);
        int y = 500;
        for (const char* face : {"Arial", "Times New Roman"}) {
            painter.setFont(rt::qt::pageFont(face, 14, false, false));
            for (const Name& name : kNames) {
                painter.drawText(QRectF(1000, y, 6000, 300),
                                 Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                                 QString::fromUtf8(name.text));
                y += 300;
            }
        }
    }
    const std::string fonts = output("pdffonts " + quoted(pdf));
    for (const char* face :
         {"LiberationSans", "LiberationSerif", "NotoSansCJKsc", "NotoSerifCJKsc", "NotoSansArabic"})
        EXPECT_NE(fonts.find(face), std::string::npos) << face << "\n" << fonts;
    // Every face is embedded: the "emb" column, fifth from the end of its line, says yes.
    std::istringstream table(fonts.substr(fonts.find("----")));
    std::string line;
    std::getline(table, line);
    std::size_t lines = 0;
    while (std::getline(table, line)) {
        std::istringstream words(line);
        std::vector<std::string> columns{std::istream_iterator<std::string>(words), {}};
        ASSERT_GE(columns.size(), 5u) << line;
        EXPECT_EQ(columns[columns.size() - 5], "yes") << line;
        ++lines;
    }
    EXPECT_EQ(lines, 5u) << fonts;
    const QString text = pdfText(pdf);
    for (const Name& name : kNames)
        EXPECT_EQ(text.count(QString::fromUtf8(name.text)), 2) << name.text << "\n"
                                                               << text.toStdString();
}

// The faces of a PDF, by the names pdffonts gives them, and whether each is embedded (the "emb"
// column, fifth from the end of its line).
std::vector<std::pair<std::string, bool>> pdfFaces(const std::string& pdf) {
    const std::string fonts = output("pdffonts " + quoted(pdf));
    std::vector<std::pair<std::string, bool>> faces;
    const std::size_t rule = fonts.find("----");
    if (rule == std::string::npos) return faces;
    std::istringstream table(fonts.substr(rule));
    std::string line;
    std::getline(table, line);
    while (std::getline(table, line)) {
        std::istringstream words(line);
        std::vector<std::string> columns{std::istream_iterator<std::string>(words), {}};
        if (columns.size() < 5) continue;
        faces.emplace_back(columns[0], columns[columns.size() - 5] == "yes");
    }
    return faces;
}

TEST(Scripts, EveryNameOfAClassIsDrawnWithoutAMissingGlyph) {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    for (const char* face : {"Arial", "Times New Roman", "Courier New", "MS Sans Serif"}) {
        const QFont font = rt::qt::pageFont(face, 10, false, false);
        for (const testing_support::WorldName& name : testing_support::kWorldNames) {
            SCOPED_TRACE(std::string(face) + ": " + name.text);
            const Drawn drawn = draw(QString::fromUtf8(name.text), font);
            EXPECT_EQ(drawn.missing, 0);
            EXPECT_EQ(drawn.unmapped.toStdString(), "");
        }
    }
}

// A page of every name, written as a report's pages are saved as a PDF: the PDF carries each
// name as text, in the order it reads, in faces it embeds.
TEST(Scripts, APdfOfAPageOfTheNamesHoldsThemAsText) {
    ASSERT_TRUE(onPath("pdffonts") && onPath("pdftotext"))
        << "poppler-utils is needed (scripts/deps installs it)";
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    rt::PageFile page;
    page.width = 8500;
    page.height = 11000;
    int y = 500;
    for (const char* face : {"Arial", "Times New Roman"}) {
        for (const testing_support::WorldName& name : testing_support::kWorldNames) {
            rt::PageItem item;
            item.kind = rt::PageItem::Kind::Text;
            item.text = name.text;
            item.face = face;
            item.points = 14;
            item.box = {1000, y, 6000, 280};
            item.clip = item.box;
            page.items.push_back(item);
            y += 300;
        }
    }
    testing_support::TempDir files;
    const std::string pagePath = files.file("page00001.svp");
    const std::string pdf = files.file("names.pdf");
    ASSERT_TRUE(rt::writePageFile(pagePath, page)) << rt::error();
    ASSERT_TRUE(rt::savePagesAsPdf({pagePath}, pdf)) << rt::error();

    const auto faces = pdfFaces(pdf);
    std::string listed;
    for (const auto& [name, embedded] : faces) {
        listed += name + "\n";
        EXPECT_TRUE(embedded) << name;
    }
    for (const char* face :
         {"LiberationSans", "LiberationSerif", "NotoSansCJKsc", "NotoSerifCJKsc", "NotoSansArabic",
          "NotoSansDevanagari", "NotoSerifDevanagari", "NotoSansThai", "NotoSerifThai", "Symbola"})
        EXPECT_NE(listed.find(face), std::string::npos) << face << "\n" << listed;
    const QString text = pdfText(pdf);
    for (const testing_support::WorldName& name : testing_support::kWorldNames) {
        if (!name.pdfText) continue;
        const QString written =
            QString::fromUtf8(name.text).normalized(QString::NormalizationForm_KC);
        EXPECT_EQ(text.count(written), 2) << name.text << "\n" << text.toStdString();
    }
}

}  // namespace
