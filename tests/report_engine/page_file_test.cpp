// Page files: what is written is read back, and no damaged or foreign file is trusted.

#include "platform/runtime/page_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

#include <sys/stat.h>

#include "platform/runtime/error.h"
#include "platform/testing/pages.h"
#include "tests/report_engine/long_folder.h"
#include "tests/report_engine/world_names.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Checks the page file format from both sides: pages are encoded, decoded and compared, and
// damaged copies must be refused with an empty page and a reason. Nearly every test starts from
// this sample page with one item of each kind. Tests address its items by index and its bytes by
// fixed offsets, so changing the order of the items, the first item's face or the layout means
// changing those numbers as well. Later tests cover files on disk, failed writes and the private
// folders that hold the pages.
rt::PageFile samplePage() {
    rt::PageFile page;
    page.width = 8500;
    page.height = 11000;
    rt::PageItem text;
    text.kind = rt::PageItem::Kind::Text;
    text.box = {1094, 2364, 2010, 160};
    // Differs from the box only in its height, 188 against 160, so a reader that mixes up the two
    // rectangles is caught.
    text.clip = {1094, 2364, 2010, 188};
    text.text = "Zoë paid € 5 for “Holes”";
    text.face = "Arial";
    text.points = 10;
    text.bold = true;
    text.italic = true;
    text.align = rt::Align::Right;
    // Three different colour bytes, so that bytes read in the wrong order do not pass unnoticed.
    text.color = 0x123456;
    rt::PageItem line;
    line.kind = rt::PageItem::Kind::Line;
    line.box = {1094, 2291, 5792, 0};
    line.color = 0x000000;
    line.thickness = 10;
    rt::PageItem box;
    box.kind = rt::PageItem::Kind::Box;
    box.box = {1021, 1604, 5979, 635};
    box.color = 0x000000;
    box.fill = 0xE1E1E1;
    box.thickness = 0;
    rt::PageItem image;
    image.kind = rt::PageItem::Kind::Image;
    image.box = {1990, 1021, 406, 396};
    image.text = "ROZEV.BMP";
    // The order matters: the text must come first for the byte offsets used below, and other tests
    // take the line as item 1 and the image as item 3.
    page.items = {text, line, box, image};
    return page;
}

// Compares the fields shared by every kind, then those that belong to the item's own kind. A
// difference in a field outside its kind, such as a face on a line, is not reported.
void expectSamePage(const rt::PageFile& a, const rt::PageFile& b) {
    EXPECT_EQ(a.width, b.width);
    EXPECT_EQ(a.height, b.height);
    // Must be an ASSERT, because the loop indexes b by the size of a. It ends only this helper;
    // the calling test goes on.
    ASSERT_EQ(a.items.size(), b.items.size());
    for (std::size_t i = 0; i < a.items.size(); ++i) {
        SCOPED_TRACE(i);
        const rt::PageItem& x = a.items[i];
        const rt::PageItem& y = b.items[i];
        EXPECT_EQ(x.kind, y.kind);
        EXPECT_EQ(x.box, y.box);
        EXPECT_EQ(x.text, y.text);
        EXPECT_EQ(x.color, y.color);
        if (x.kind == rt::PageItem::Kind::Text) {
            EXPECT_EQ(x.clip, y.clip);
            EXPECT_EQ(x.face, y.face);
            EXPECT_EQ(x.points, y.points);
            EXPECT_EQ(x.bold, y.bold);
            EXPECT_EQ(x.italic, y.italic);
            EXPECT_EQ(x.align, y.align);
        }
        if (x.kind == rt::PageItem::Kind::Box) {
            EXPECT_EQ(x.fill, y.fill);
        }
        // Leaves lines and boxes, the two kinds whose thickness is compared.
        if (x.kind != rt::PageItem::Kind::Text && x.kind != rt::PageItem::Kind::Image) {
            EXPECT_EQ(x.thickness, y.thickness);
        }
    }
}

// Expects the bytes to be refused as an invalid page file; why only labels the failure output and
// is not compared with the error text.
void expectRefused(std::string_view bytes, const std::string& why) {
    SCOPED_TRACE(why);
    // Starts from a full page, so the checks for zero size and no items prove that decodePage
    // emptied it and did not merely leave it alone.
    rt::PageFile page = samplePage();
    EXPECT_FALSE(rt::decodePage(bytes, page));
    EXPECT_EQ(rt::errorCode(), rt::InvalidDataFile);
    EXPECT_NE(rt::error().find("Invalid page file"), std::string::npos) << rt::error();
    EXPECT_EQ(page.width, 0);
    EXPECT_EQ(page.height, 0);
    EXPECT_TRUE(page.items.empty());
}

// Overwrites four bytes, lowest first: 0xFFFFFFF0 becomes F0 FF FF FF. The caller must make sure
// that at + 4 lies within the string, as the index is not checked.
void putU32(std::string& bytes, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(v >> (8 * i));
}

TEST(PageFile, EveryItemComesBackAsWritten) {
    const rt::PageFile page = samplePage();
    rt::PageFile read;
    // First the round trip in memory alone, so that a fault in the format shows up apart from one
    // in the file handling below.
    ASSERT_TRUE(rt::decodePage(rt::encodePage(page), read)) << rt::error();
    EXPECT_EQ(rt::errorCode(), 0);
    expectSamePage(page, read);

    testing_support::TempDir dir;
    const std::string path = dir.file("page00001.svp");
    ASSERT_TRUE(rt::writePageFile(path, page)) << rt::error();
    rt::PageFile fromFile;
    ASSERT_TRUE(rt::readPageFile(path, fromFile)) << rt::error();
    expectSamePage(page, fromFile);
    ASSERT_EQ(fromFile.texts().size(), 1u);
    // Both sides are pointers into fromFile, so this checks that the very same item is found, not
    // just an equal one.
    EXPECT_EQ(rt::findText(fromFile, "Zoë paid € 5 for “Holes”"), fromFile.texts()[0]);
    // The search matches whole texts: the beginning of a text that is there finds nothing.
    EXPECT_EQ(rt::findText(fromFile, "Zo"), nullptr);
    // Nothing but the page itself is left in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

// Every script comes back as it was written: in texts, in faces and in image names.
TEST(PageFile, NamesInEveryScriptComeBackAsWritten) {
    rt::PageFile page;
    page.width = 8500;
    page.height = 11000;
    int y = 1000;
    for (const testing_support::WorldName& name : testing_support::kWorldNames) {
        rt::PageItem text = samplePage().items[0];
        text.text = name.text;
        // The name is used with an ending for the face and for the image, so the three strings
        // differ and cannot stand in for one another.
        text.face = std::string(name.text) + " Sans";
        // y grows before it is assigned, so the first text lies at 1200, the next at 1400, and so
        // on.
        text.box.y = y += 200;
        page.items.push_back(text);
        rt::PageItem image = samplePage().items[3];
        image.text = std::string(name.text) + ".svg";
        page.items.push_back(image);
    }
    testing_support::TempDir dir;
    const std::string path = dir.file("page00001.svp");
    ASSERT_TRUE(rt::writePageFile(path, page)) << rt::error();
    rt::PageFile read;
    ASSERT_TRUE(rt::readPageFile(path, read)) << rt::error();
    expectSamePage(page, read);
    for (const testing_support::WorldName& name : testing_support::kWorldNames)
        EXPECT_NE(rt::findText(read, name.text), nullptr) << name.text;
}

// A text, a face or an image name that is not UTF-8 is refused by the reader, and a page holding
// one is never written.
TEST(PageFile, ATextThatIsNotUtf8IsRefused) {
    // Each entry breaks a different rule of UTF-8. The second is split into two literals because a
    // hex escape takes every hex digit that follows, and the b would become part of it.
    const struct {
        const char* what;
        std::string bytes;
    } badTexts[] = {
        {"Windows-1252", "Zo\xEB"},
        {"a lone continuation byte",
         "a\x80"
         "b"},
        {"a sequence cut short", "Nguy\xE1\xBB"},
        {"an overlong slash", "\xC0\xAF"},
        {"a surrogate", "\xED\xA0\x80"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80"},
        {"a byte no sequence begins with", "\xFF"},
    };
    for (const auto& bad : badTexts) {
        // Seven bad texts in three places give 21 pages, each with a single bad string.
        for (const char* where : {"text", "face", "image name"}) {
            SCOPED_TRACE(std::string(bad.what) + " in a " + where);
            rt::PageFile page = samplePage();
            if (std::string(where) == "text") page.items[0].text = bad.bytes;
            if (std::string(where) == "face") page.items[0].face = bad.bytes;
            if (std::string(where) == "image name") page.items[3].text = bad.bytes;
            rt::PageFile read = samplePage();
            // encodePage writes the bad bytes without complaint, which is how the reader gets
            // something to refuse.
            EXPECT_FALSE(rt::decodePage(rt::encodePage(page), read));
            EXPECT_EQ(rt::errorCode(), rt::InvalidDataFile);
            EXPECT_EQ(rt::error(), "Invalid page file: a text is not UTF-8");
            EXPECT_TRUE(read.items.empty());
            testing_support::TempDir dir;
            EXPECT_FALSE(rt::writePageFile(dir.file("page00001.svp"), page));
            // The writer reports a bad value, not an invalid file, since the fault lies in the
            // page it was handed. The folder stays empty, so no partial file is left behind.
            EXPECT_EQ(rt::errorCode(), rt::BadValue);
            EXPECT_TRUE(fs::is_empty(dir.path()));
        }
    }
}

TEST(PageFile, ATruncatedFileIsRefusedAtEveryLength) {
    const std::string bytes = rt::encodePage(samplePage());
    // Runs from the empty file to one byte short of the whole; the full length is left out because
    // that is the valid page.
    for (std::size_t n = 0; n < bytes.size(); ++n)
        expectRefused(std::string_view(bytes).substr(0, n), "cut at " + std::to_string(n));
}

TEST(PageFile, AFlippedByteNeverGivesMoreThanTheFileHolds) {
    const std::string good = rt::encodePage(samplePage());
    for (std::size_t at = 0; at < good.size(); ++at) {
        // The masks flip the lowest bit, the highest bit and all bits. None is zero, so the byte
        // really changes each time.
        for (const unsigned char mask : {0x01, 0x80, 0xFF}) {
            std::string bytes = good;
            bytes[at] = static_cast<char>(bytes[at] ^ mask);
            rt::PageFile page;
            // Either outcome is allowed, but nothing in between: a whole page with no error, or an
            // empty page with one.
            if (rt::decodePage(bytes, page)) {
                // A changed position or colour may still be a page; then it reads whole.
                EXPECT_EQ(rt::errorCode(), 0);
                // Still four, because no flip can lower the count. Its low byte 4 becomes 5, 0x84
                // or 0xFB, and a change in a higher byte makes it larger still; all of these ask
                // for more items than are there.
                EXPECT_EQ(page.items.size(), 4u) << "byte " << at;
            } else {
                EXPECT_EQ(rt::errorCode(), rt::InvalidDataFile) << "byte " << at;
                EXPECT_TRUE(page.items.empty());
                EXPECT_EQ(page.width, 0);
            }
        }
    }
}

TEST(PageFile, ForeignAndImpossibleFilesAreRefused) {
    const std::string good = rt::encodePage(samplePage());
    // Offsets in the sample: header 20 bytes; the text item's kind at 20, its box at 21, clip at
    // 37, alignment 53, style 54, points 55, colour 57, face length 61.
    struct Case {
        const char* why;
        std::size_t at;
        std::uint32_t value;
        int bytes;
    };
    // Each case overwrites one field with the low bytes of value. Sizes are in thousandths of an
    // inch, so 400000 is 400 inches, and the item count of 5 is one more than the sample's four.
    const Case cases[] = {
        {"another magic", 0, 0x474E5089, 4},
        {"version 1", 4, 1, 2},
        {"version 3", 4, 3, 2},
        {"version 0", 4, 0, 2},
        {"no page width", 8, 0, 4},
        {"a page 400 inches high", 12, 400000, 4},
        {"four billion items", 16, 0xFFFFFFFF, 4},
        {"one item more than it holds", 16, 5, 4},
        {"an unknown item", 20, 9, 1},
        {"a box far off the page", 21, 0x7FFFFFFF, 4},
        {"an unknown alignment", 53, 7, 1},
        {"an unknown style", 54, 8, 1},
        {"no font size", 55, 0, 2},
        {"a huge font", 55, 60000, 2},
        {"a face longer than the file", 61, 0xFFFF, 2},
    };
    for (const Case& c : cases) {
        // A fresh copy each time, so that damage from one case does not carry over and hide the
        // next.
        std::string bytes = good;
        for (int i = 0; i < c.bytes; ++i)
            bytes[c.at + static_cast<std::size_t>(i)] = static_cast<char>(c.value >> (8 * i));
        expectRefused(bytes, c.why);
    }

    // A text that says it is 4 GB long, in a file that is not.
    std::string longText = good;
    // The face length takes two bytes at 61, so the face starts at 63. With the five bytes of
    // "Arial", the text's own length is at 68.
    const std::size_t textLength = 63 + std::string("Arial").size();
    putU32(longText, textLength, 0xFFFFFFF0);
    expectRefused(longText, "a 4 GB text");

    // More items than any page holds, each of them whole.
    rt::PageFile crowded = samplePage();
    // One image item repeated until the page is one over the limit. Every item is valid in itself,
    // so only the number can be the reason.
    crowded.items.assign(rt::kMaxPageItems + 1, samplePage().items[3]);
    EXPECT_FALSE(rt::writePageFile(testing_support::TempDir().file("crowded.svp"), crowded));
    EXPECT_EQ(rt::errorCode(), rt::BadValue);
    // encodePage does not check the limit, so the same page also serves to test the reader.
    expectRefused(rt::encodePage(crowded), "too many items");

    expectRefused(good + "x", "bytes after the last item");
    expectRefused("%PDF-1.4\n", "another kind of file");
    expectRefused(std::string(rt::kMaxPageFileBytes + 1, 'S'), "a file larger than any page");
}

// Each refusal names its own reason, so that one check standing in for another is seen.
TEST(PageFile, EachRefusalSaysWhyTheFileIsRefused) {
    const std::string good = rt::encodePage(samplePage());
    const std::size_t textLength = 63 + std::string("Arial").size();
    // Returns a copy of the good page with the low bytes of value written at the given place,
    // lowest byte first; good itself stays unchanged for the other cases.
    const auto with = [&good](std::size_t at, std::uint32_t value, int bytes) {
        std::string out = good;
        for (int i = 0; i < bytes; ++i)
            out[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i));
        return out;
    };
    rt::PageFile thick;
    thick.width = 8500, thick.height = 11000;
    // Keeps only the line. Its thickness of 20000 is more than both the width of 8500 and the
    // height of 11000.
    thick.items = {samplePage().items[1]};
    thick.items[0].thickness = 20000;
    rt::PageFile crowded = samplePage();
    crowded.items.assign(rt::kMaxPageItems + 1, samplePage().items[3]);

    struct Case {
        const char* what;
        std::string bytes;
        const char* reason;
    };
    // Neighbouring cases separate checks that are easily confused. Nineteen bytes are too short
    // for a header, while 20 are a full header whose four items have no bytes. A count of 5 passes
    // the count check and fails only when the data runs out. A text length of 60000 is allowed in
    // itself but overruns the file, while 0xFFFFFFF0 is refused for its size alone. The oversized
    // file of S bytes is refused for its length, though its start is wrong too.
    const Case cases[] = {
        {"another magic", with(0, 0x474E5089, 4), "the file is not a page of a report"},
        {"shorter than a header", good.substr(0, 19), "the file is not a page of a report"},
        {"another kind of file", "%PDF-1.4\n", "the file is not a page of a report"},
        {"larger than any page", std::string(rt::kMaxPageFileBytes + 1, 'S'),
         "the file is too large to be a page"},
        {"version 1", with(4, 1, 2),
         "the page was written in version 1 of page files, and this program reads only version 2"},
        {"version 3", with(4, 3, 2),
         "the page was written in version 3 of page files, and this program reads only version 2"},
        {"version 0", with(4, 0, 2),
         "the page was written in version 0 of page files, and this program reads only version 2"},
        {"no page width", with(8, 0, 4), "the page size is out of range"},
        {"a page 400 inches high", with(12, 400000, 4), "the page size is out of range"},
        {"a page just too wide", with(8, 100001, 4), "the page size is out of range"},
        {"four billion items", with(16, 0xFFFFFFFF, 4), "the page counts more items than it holds"},
        {"more items than any page", rt::encodePage(crowded),
         "the page counts more items than it holds"},
        {"one item more than the file holds", with(16, 5, 4), "the file ends too early"},
        {"cut inside the last item", good.substr(0, good.size() - 1), "the file ends too early"},
        {"items counted but none there", good.substr(0, 20),
         "the page counts more items than it holds"},
        {"an unknown item", with(20, 9, 1), "an item of an unknown kind"},
        {"a box far off the page", with(21, 0x7FFFFFFF, 4), "a position is off the page"},
        {"a box far left of the page", with(21, 0x80000000, 4), "a position is off the page"},
        {"an unknown alignment", with(53, 7, 1), "an alignment is unknown"},
        {"an unknown style", with(54, 8, 1), "a font style is unknown"},
        {"no font size", with(55, 0, 2), "a font size is out of range"},
        {"a huge font", with(55, 60000, 2), "a font size is out of range"},
        {"a face longer than any", with(61, 0xFFFF, 2), "a text is longer than a page can hold"},
        {"a 4 GB text", with(textLength, 0xFFFFFFF0, 4), "a text is longer than a page can hold"},
        {"a text longer than the file", with(textLength, 60000, 4), "the file ends too early"},
        {"a line thicker than a page", rt::encodePage(thick), "a line is thicker than a page"},
        {"bytes after the last item", good + "x", "the file goes on after its last item"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rt::PageFile page = samplePage();
        EXPECT_FALSE(rt::decodePage(c.bytes, page));
        EXPECT_EQ(rt::errorCode(), rt::InvalidDataFile);
        // Compares the whole message, so a changed wording in the reader has to be changed here as
        // well.
        EXPECT_EQ(rt::error(), std::string("Invalid page file: ") + c.reason);
        EXPECT_TRUE(page.items.empty());
    }

    // A file on disk that is not a page, and one that is not there, name the file.
    testing_support::TempDir dir;
    rt::PageFile page;
    // Passes the folder itself as the file. It exists but holds no page, which gives a different
    // error from a missing file.
    EXPECT_FALSE(rt::readPageFile(dir.path(), page));
    EXPECT_EQ(rt::error(), "Invalid page file: " + dir.path() + " is not a page of a report");
    const std::string missing = dir.file("page00009.svp");
    EXPECT_FALSE(rt::readPageFile(missing, page));
    EXPECT_EQ(rt::error(), "File Not Found: " + missing);
    const std::string damaged = dir.file("page00001.svp");
    // The stream is a temporary, so the file is written out and closed by the end of this
    // statement, before it is read back.
    std::ofstream(damaged, std::ios::binary) << with(54, 8, 1);
    EXPECT_FALSE(rt::readPageFile(damaged, page));
    EXPECT_EQ(rt::errorCode(), rt::InvalidDataFile);
    // Damage found while decoding gives the reason but not the file's name, unlike the two cases
    // above.
    EXPECT_EQ(rt::error(), "Invalid page file: a font style is unknown");
}

TEST(PageFile, ReadingAFileThatIsNotThereOrNotAPageGivesAnEmptyPage) {
    testing_support::TempDir dir;
    rt::PageFile page = samplePage();
    EXPECT_FALSE(rt::readPageFile(dir.file("page00009.svp"), page));
    EXPECT_EQ(rt::errorCode(), rt::FileNotFound);
    EXPECT_TRUE(page.items.empty());

    // Filled again before each read, as the failed read before it left the page empty and the
    // check would otherwise prove nothing.
    page = samplePage();
    EXPECT_FALSE(rt::readPageFile(dir.path(), page));  // a folder
    EXPECT_EQ(rt::errorCode(), rt::InvalidDataFile);
    EXPECT_TRUE(page.items.empty());

    const std::string big = dir.file("big.svp");
    std::ofstream(big).put('S');
    // Stretches the one-byte file to one byte past the limit without having to write all that
    // data.
    fs::resize_file(big, rt::kMaxPageFileBytes + 1);
    page = samplePage();
    EXPECT_FALSE(rt::readPageFile(big, page));
    EXPECT_EQ(rt::errorCode(), rt::InvalidDataFile);
    EXPECT_TRUE(page.items.empty());
}

TEST(PageFile, AWriteThatFailsLeavesNothing) {
    testing_support::TempDir dir;
    // The folder "gone" is never made, so the file can't be created and the system reports ENOENT.
    const std::string path = dir.file("gone/page00001.svp");
    EXPECT_FALSE(rt::writePageFile(path, samplePage()));
    EXPECT_EQ(rt::errorCode(), rt::FileSystemError);
    EXPECT_EQ(rt::fileErrorCode(), std::to_string(ENOENT));
    EXPECT_NE(rt::fileError().find(path), std::string::npos) << rt::fileError();
    // The writer does not make the missing folder on its way to failing either.
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST(PageFolder, IsPrivateAndLeavesRoomForEveryPageName) {
    testing_support::TempDir dir;
    std::string folder;
    ASSERT_TRUE(rt::makePageFolder({dir.path()}, folder)) << rt::fileError();
    // The new folder lies directly under the root it was given, not deeper.
    EXPECT_EQ(fs::path(folder).parent_path(), dir.path());
    struct stat st {};
    ASSERT_EQ(stat(folder.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // Only the owner may read, write or enter the folder; group and others get nothing.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // Page numbers fill five digits, so 99999 stands for the longest of these names, and if it
    // fits the lower numbers do too.
    EXPECT_LE(rt::pagePath(folder, 99999).size(), rt::kMaxPagePathLength);
    EXPECT_NE(rt::pagePath(folder, 1), rt::pagePath(folder, 2));

    // Puts a page in first, so that the removal has to deal with a folder that is not empty.
    ASSERT_TRUE(rt::writePageFile(rt::pagePath(folder, 1), samplePage()));
    EXPECT_TRUE(rt::removePageFolder(folder));
    EXPECT_FALSE(fs::exists(folder));
}

TEST(PageFolder, ARootWithTooLongAPathIsPassedOver) {
    testing_support::TempDir dir;
    const fs::path deep = testing_support::makeLongFolder(dir.path());

    std::string folder;
    // The roots are tried in the order given. The long one comes first, so ending up under the
    // second shows that it was skipped and did not stop the search.
    ASSERT_TRUE(rt::makePageFolder({deep.string(), dir.path()}, folder));
    EXPECT_EQ(fs::path(folder).parent_path(), dir.path());
    EXPECT_TRUE(rt::removePageFolder(folder));

    // Emptied so that the check below shows the failed call left no path behind, not the one from
    // the successful call.
    folder.clear();
    EXPECT_FALSE(rt::makePageFolder({deep.string()}, folder));
    EXPECT_EQ(rt::errorCode(), rt::FileSystemError);
    // With no other root to turn to, the length itself becomes the error, and the message names
    // the folder that was too long.
    EXPECT_EQ(rt::fileErrorCode(), std::to_string(ENAMETOOLONG));
    EXPECT_NE(rt::fileError().find(deep.string()), std::string::npos) << rt::fileError();
    EXPECT_TRUE(folder.empty());
    // Nothing was made in the long folder.
    EXPECT_TRUE(fs::is_empty(deep));
}

}  // namespace
