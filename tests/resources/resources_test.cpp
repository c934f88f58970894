/*
 * Checks the embedded pictures and help page through the paths that res::imagePath and
 * res::helpDocument give. The picture tests share one list of names and sizes: each name is turned
 * into a resource path, and the file there is loaded, measured, drawn into a transparent image and
 * examined pixel by pixel, or compared with the folder's contents. The help tests read the page as
 * text, searching its raw HTML for links and outside content and its parsed form for the title and
 * wording. Tests that load resources run in a fixture that first sees to it that a Qt application
 * object exists; the name mapping test compares strings only and does without.
 */
#include "resources/resources.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSet>
#include <QSvgRenderer>
#include <QTextDocument>

#include <memory>
#include <string>
#include <vector>

namespace {

// Every image the windows and reports name, spelt as they spell it, with its natural size.
struct NamedImage {
    std::string name;
    // Width and height alike in pixels, since the drawings are square. Size 16 also marks the
    // letters: the test that compares them picks its pictures by that value.
    int size;
};

// Gives 41 entries for 40 drawings, because rozev.bmp and ROZEV.BMP lead to the same file. A new
// picture has to be added here and to the count in the folder test, or that test fails.
std::vector<NamedImage> namedImages() {
    std::vector<NamedImage> images;
    images.push_back({"LA.ICO", 16});
    // The loop starts at B because the icon for A goes by the name LA.ICO. With it the letters
    // come out in alphabetical order, 26 in all, and the letter test names a letter by its
    // position.
    for (char c = 'B'; c <= 'Z'; ++c) images.push_back({std::string(1, c) + ".ICO", 16});
    for (const char* button : {"book2.ICO", "bookcopy.ICO", "cancel.ICO", "save.ICO", "undo.ICO",
                               "bookfind.ICO", "note.ICO", "printer.ico", "exit.ico", "zoom.ico"}) {
        images.push_back({button, 32});
    }
    images.push_back({"book.ico", 32});
    images.push_back({"rozev.bmp", 32});
    images.push_back({"ROZEV.BMP", 32});
    images.push_back({"BOOK3.BMP", 40});
    images.push_back({"crest3.bmp", 64});
    return images;
}

QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

// An unreadable file and an empty one both give an empty array, so a caller has to check for
// emptiness before it draws conclusions from the content.
QByteArray readResource(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

// Draws at the size the file itself declares, one image pixel to each unit of that size. The
// transparent fill must come first: a new QImage holds undefined pixels, and the callers read
// alpha to tell what was drawn.
QImage render(QSvgRenderer& renderer) {
    QImage image(renderer.defaultSize(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    return image;
}

// Share of the image's pixels that the drawing covers.
double coverage(const QImage& image) {
    int covered = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Alpha runs from 0 to 255, so a pixel counts only when it is more than about half
            // opaque. Faint antialiased edges are left out.
            if (qAlpha(image.pixel(x, y)) > 128) ++covered;
        }
    }
    // The cast comes before the division, which would otherwise give 0 for anything short of full
    // cover. For 16 by 16 pixels with 128 covered the result is 0.5. An image without pixels gives
    // 0.0/0, which is not a number and fails the caller's greater-than check.
    return double(covered) / (image.width() * image.height());
}

class Resources : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Qt allows one application object per process, so one made elsewhere is used as it is,
        // and app_ then stays null.
        if (QCoreApplication::instance() == nullptr) {
            // The platform is read when the application is constructed, so it must be set before
            // that. The offscreen one needs no display, and a value given from outside is kept.
            if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
                qputenv("QT_QPA_PLATFORM", "offscreen");
            }
            // QGuiApplication keeps a reference to argc and uses argv as long as it lives, so
            // these are static and outlast this function.
            static int argc = 1;
            static char name[] = "resources_tests";
            static char* argv[] = {name, nullptr};
            app_ = std::make_unique<QGuiApplication>(argc, argv);
        }
    }
    // Destroys the application before main returns instead of leaving it to static destruction.
    // When app_ is null this does nothing.
    static void TearDownTestSuite() { app_.reset(); }
    static inline std::unique_ptr<QGuiApplication> app_;
};

// The rows fix the rules of the mapping: case is ignored, the extension is replaced by .svg or
// added where there is none, trailing blanks and a leading folder with a backslash are dropped. So
// "pictures\Cancel.ico" gives ":/images/cancel.svg". An empty or blank name gives an empty path,
// not a path to a nameless file.
TEST(ImagePath, MapsTheProgramsImageNamesToTheirDrawings) {
    struct Row {
        const char* name;
        const char* path;
    } rows[] = {
        {"LA.ICO", ":/images/la.svg"},
        {"Z.ICO", ":/images/z.svg"},
        {"book2.ICO", ":/images/book2.svg"},
        {"bookcopy.ICO", ":/images/bookcopy.svg"},
        {"book.ico", ":/images/book.svg"},
        {"rozev.bmp", ":/images/rozev.svg"},
        {"ROZEV.BMP", ":/images/rozev.svg"},
        {"BOOK3.BMP", ":/images/book3.svg"},
        {"crest3", ":/images/crest3.svg"},
        {"note.ICO     ", ":/images/note.svg"},
        {"pictures\\Cancel.ico", ":/images/cancel.svg"},
        {"", ""},
        {"     ", ""},
    };
    for (const Row& row : rows) EXPECT_EQ(res::imagePath(row.name), row.path) << row.name;
}

TEST_F(Resources, EveryNamedImageIsAValidDrawingOfItsNaturalSize) {
    for (const NamedImage& image : namedImages()) {
        SCOPED_TRACE(image.name);
        const QString path = qs(res::imagePath(image.name));
        // A failed ASSERT ends the whole test, so names later in the list go unchecked until this
        // one is right. The trace above tells which name it was.
        ASSERT_TRUE(QFile::exists(path)) << path.toStdString();
        QSvgRenderer renderer(path);
        ASSERT_TRUE(renderer.isValid());
        // The declared size and the view box must agree, so that one drawing unit is one pixel. A
        // 32 pixel button with a view box of 64 would be drawn at half scale.
        EXPECT_EQ(renderer.defaultSize(), QSize(image.size, image.size));
        EXPECT_EQ(renderer.viewBoxF(), QRectF(0, 0, image.size, image.size));
    }
}

TEST_F(Resources, EveryImageDrawsSomethingAndStaysInsideItsBox) {
    for (const NamedImage& image : namedImages()) {
        SCOPED_TRACE(image.name);
        QSvgRenderer renderer(qs(res::imagePath(image.name)));
        const QImage pixels = render(renderer);
        // A blank or mostly empty picture means a drawing that Qt could not render.
        EXPECT_GT(coverage(pixels), 0.3);
        // The drawing may reach the edge, but a drawing shifted or scaled off its box would
        // leave one of the two middle lines of pixels empty.
        bool row = false, column = false;
        // One index walks the middle row and the middle column together, which works because the
        // images are square. In a 16 pixel letter these are row 8 and column 8, and one well
        // covered pixel in each is enough.
        for (int i = 0; i < pixels.width(); ++i) {
            row = row || qAlpha(pixels.pixel(i, pixels.height() / 2)) > 128;
            column = column || qAlpha(pixels.pixel(pixels.width() / 2, i)) > 128;
        }
        EXPECT_TRUE(row && column);
    }
}

TEST_F(Resources, TheTwentySixLettersAreTwentySixDifferentPictures) {
    std::vector<QImage> letters;
    for (const NamedImage& image : namedImages()) {
        if (image.size != 16) continue;
        QSvgRenderer renderer(qs(res::imagePath(image.name)));
        letters.push_back(render(renderer));
    }
    // The count has to hold before the comparison, since the messages below turn an index into a
    // letter by adding it to 'A'.
    ASSERT_EQ(letters.size(), 26u);
    for (size_t a = 0; a < letters.size(); ++a) {
        // Starting at a + 1 compares each pair once, 325 pairs for 26 letters, and no picture with
        // itself. The images share one format, so the comparison comes down to size and pixels.
        for (size_t b = a + 1; b < letters.size(); ++b) {
            EXPECT_NE(letters[a], letters[b])
                << "letters " << char('A' + a) << " and " << char('A' + b) << " look the same";
        }
    }
}

TEST_F(Resources, TheImageFolderHoldsOnlyTheNamedImages) {
    QSet<QString> expected;
    for (const NamedImage& image : namedImages()) {
        // Cuts the nine characters of the folder prefix, so ":/images/la.svg" becomes "la.svg",
        // the form in which the folder lists its files. The set merges names that share a drawing.
        expected.insert(qs(res::imagePath(image.name)).mid(QString(":/images/").size()));
    }
    const QStringList present = QDir(":/images").entryList(QDir::Files);
    // Equality works both ways: a file that no name leads to fails the test just as a missing one
    // does.
    EXPECT_EQ(QSet<QString>(present.begin(), present.end()), expected);
    // 26 letters, 7 toolbar buttons of the main window and 3 of the preview, the window icon
    // and the three pictures.
    EXPECT_EQ(expected.size(), 40);
}

TEST_F(Resources, HelpDocumentIsOneSelfContainedPage) {
    const QString html = QString::fromUtf8(readResource(res::helpDocument));
    ASSERT_FALSE(html.isEmpty()) << "missing " << res::helpDocument;
    QTextDocument document;
    document.setHtml(html);
    EXPECT_EQ(document.metaInformation(QTextDocument::DocumentTitle), "Scrivelander Help");
    // This is a plain search of the source, so the page's visible text must not contain these
    // strings either.
    for (const char* outside : {"<script", "<img", "<link", "src=", "url("}) {
        EXPECT_FALSE(html.contains(outside, Qt::CaseInsensitive)) << outside;
    }
}

TEST_F(Resources, EveryHelpLinkLeadsToAnAnchorOfThePage) {
    const QString html = QString::fromUtf8(readResource(res::helpDocument));
    QSet<QString> anchors, links;
    // The pattern sees only anchors written with name as the first attribute and in double quotes,
    // so the page has to keep to that spelling. A repeated name fails here, since a link to it
    // would have two possible targets.
    for (const auto& m : QRegularExpression(R"re(<a name="([^"]+)")re").globalMatch(html)) {
        EXPECT_FALSE(anchors.contains(m.captured(1))) << "twice: " << m.captured(1).toStdString();
        anchors.insert(m.captured(1));
    }
    // Unlike the anchor pattern this one also accepts an empty value, so that an empty href is
    // caught by the check for '#' instead of being passed over.
    for (const auto& m : QRegularExpression(R"re(<a href="([^"]*)")re").globalMatch(html)) {
        const QString target = m.captured(1);
        ASSERT_TRUE(target.startsWith('#')) << target.toStdString();
        links.insert(target.mid(1));
    }
    for (const QString& link : links) EXPECT_TRUE(anchors.contains(link)) << link.toStdString();
    // Every topic can be reached from the contents, and the contents from every topic.
    for (const QString& anchor : anchors) {
        // The contents anchor is left out here and asked for by itself after the loop. That check
        // also proves the anchor exists, because each collected link has already been matched to
        // an anchor.
        if (anchor != "contents") {
            EXPECT_TRUE(links.contains(anchor)) << anchor.toStdString();
        }
    }
    EXPECT_TRUE(links.contains("contents"));
    const QStringList topics = {"about",    "window",     "list",        "tabs",    "letters",
                                "fields",   "reporttext", "listbytitle", "entries", "new",
                                "copy",     "save",       "delete",      "undo",    "find",
                                "chapters", "teacher",    "files",       "backups", "reports",
                                "preview",  "keyboard",   "settings",    "export",  "import"};
    // Works one way only: a listed topic must be on the page, while the page may have topics that
    // are not listed.
    for (const QString& topic : topics) EXPECT_TRUE(anchors.contains(topic)) << topic.toStdString();
}

TEST_F(Resources, HelpUsesTheProgramsOwnWords) {
    QTextDocument document;
    document.setHtml(QString::fromUtf8(readResource(res::helpDocument)));
    // The plain text has no tags and its entities are decoded, so a phrase is found even if part
    // of it is marked up. Case and punctuation must match exactly, down to the three dots and the
    // space before them in "Open File ...".
    const QString text = document.toPlainText();
    for (const char* words : {"List by Title",
                              "Teacher Only",
                              "Teacher's Comments",
                              "Find Matching Book Entries",
                              "Find what:",
                              "Ignore Upper/Lower Case",
                              "No Matching Books Were Found",
                              "Add New Book",
                              "Create Duplicate Book",
                              "Delete Book",
                              "Save Book Contents",
                              "Undo Last Operation",
                              "Find Matching Books",
                              "Grades and Comments",
                              "New File...",
                              "Open File ...",
                              "Save File As ...",
                              "Restore from Backup...",
                              "Restore from Backup",
                              "Print by Student",
                              "Print by Author",
                              "Print by Title",
                              "Print by Date",
                              "Print by Chapter",
                              "Print by Grade",
                              "Generating Report",
                              "Report Preview",
                              "Create a New File",
                              "Open a Different File",
                              "Export to Spreadsheet...",
                              "Import from Spreadsheet...",
                              "Whole Class",
                              "This Tab",
                              ".svl",
                              "Ctrl+N",
                              "Ctrl+D",
                              "Scrivelander.INI",
                              "DUDU.INI",
                              "~/.config/Scrivelander/"}) {
        EXPECT_TRUE(text.contains(words)) << words;
    }
}

}  // namespace
