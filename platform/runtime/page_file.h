#pragma once
// Page files: one finished page of a report, as a small display list of already laid-out items
// (text runs with their font and box, lines, boxes, images by name) in thousandths of an inch
// from the page's top-left corner. The preview, the printer, PDF files and the tests all read
// pages through this one format.
//
// Layout of a file (all numbers little-endian):
//
//   header   "SVPG"  u16 version (2)  u16 0  u32 page width  u32 page height  u32 item count
//   item     u8 kind, then
//     text   box (4 x i32), clip (4 x i32), u8 alignment, u8 style (1 bold, 2 italic),
//            u16 points, u32 colour, u16 face length, face, u32 text length, text
//     line   from x, y, to x, y (4 x i32), u32 colour, u16 thickness
//     box    box (4 x i32), u32 outline, u32 fill, u16 thickness
//     image  box (4 x i32), u16 name length, name
//
// Texts, faces and names are UTF-8, so a page holds any script; lengths count bytes. A colour is
// 0xRRGGBB; kNoColor means nothing is drawn (no outline, no fill).
//
// A page file lives only as long as the report it belongs to, in a folder of one run of the
// program (removed when the report is closed, or at the next start when a run was killed: see
// removeLeftPageFolders), and printing the last report again lays its pages anew. So no file of
// an earlier version is ever read: the reader refuses any version but its own.
//
// The reader trusts nothing it reads: lengths and counts are checked against what is left of
// the file and against fixed limits before anything is allocated, so a damaged, truncated or
// foreign file gives an error and an empty page, never a crash or a huge allocation.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

enum class Align : std::uint8_t { Left = 0, Right = 1, Center = 2 };

inline constexpr std::uint32_t kNoColor = 0xFFFFFFFF;

struct PageRect {
    std::int32_t x = 0, y = 0, width = 0, height = 0;
    bool operator==(const PageRect&) const = default;
};

struct PageItem {
    enum class Kind : std::uint8_t { Text = 1, Line = 2, Box = 3, Image = 4 };
    Kind kind = Kind::Text;
    // Text: the line's box, in which it is aligned. Line: from (x, y) to (x + width, y + height).
    // Box and image: where they are drawn.
    PageRect box;
    PageRect clip;     // text: nothing of it is drawn outside this box
    std::string text;  // text: the line itself; image: the image's name ("ROZEV.BMP"); UTF-8
    std::string face;  // text: the font as the report names it ("Arial"); UTF-8
    int points = 0;
    bool bold = false;
    bool italic = false;
    Align align = Align::Left;
    std::uint32_t color = 0x000000;  // text and line colour; box outline
    std::uint32_t fill = kNoColor;   // box fill
    int thickness = 0;               // lines and outlines, thousandths of an inch (0: thinnest)
};

struct PageFile {
    int width = 0;  // the page, thousandths of an inch; 0 for an empty page
    int height = 0;
    std::vector<PageItem> items;

    // The text items in drawing order, for whoever needs to know what a page says.
    std::vector<const PageItem*> texts() const;
};

inline constexpr std::uint16_t kPageFileVersion = 2;
// No page file is larger than this, nor holds more items; a larger one is not ours.
inline constexpr std::size_t kMaxPageFileBytes = 4u << 20;
inline constexpr std::size_t kMaxPageItems = 65536;

// The file's bytes for a page.
std::string encodePage(const PageFile& page);
// Reads a page from bytes. On success returns true and clears the error state; on any fault
// returns false, leaves `page` empty (no size, no items) and sets error 36 "Invalid Data File"
// with a text that says what is wrong (a text that is not UTF-8 and a version other than
// kPageFileVersion among them).
bool decodePage(std::string_view bytes, PageFile& page);

// Writes a page file. It is written beside `path` under a temporary name and renamed into place
// only when every byte is written and the file is closed, so a failed write (a full disk) leaves
// nothing behind. False with error 90 and the system's code and text on failure, or with 75
// for a page the reader would refuse (more items or longer texts than a page file holds, a text
// that is not UTF-8).
bool writePageFile(const std::string& path, const PageFile& page);
// Reads a page file: false with an empty page and the error set when the file cannot be read
// (90, or 2 when it is missing) or is not a page file (36).
bool readPageFile(const std::string& path, PageFile& page);

// The longest path a page file may have, so that its name fits the page queue's 80 characters.
inline constexpr std::size_t kMaxPagePathLength = 80;
// The longest name of a page file inside its folder ("/page00001.svp"; more digits after
// 99,999 pages).
inline constexpr std::size_t kPageNameLength = 14;

// Makes a private folder (mode 0700) for a report's page files, under the first of `roots`
// where the folder's path leaves room for page files within kMaxPagePathLength and where it can
// be made. It is named "svl-" and six letters or digits, and holds a lock file that this process
// keeps locked until removePageFolder, so that removeLeftPageFolders knows it is in use. False with
// the error set when none will do: 90 with ENAMETOOLONG when every root's path is too long, else
// the system's error of the last root tried.
bool makePageFolder(const std::vector<std::string>& roots, std::string& folder);
// The same under the system's temporary folder ($TMPDIR), falling back to /tmp.
bool makePageFolder(std::string& folder);
// The path of page `number` (from 1) in `folder`.
std::string pagePath(const std::string& folder, int number);
// Removes the folder and everything in it (it is private to one report). False with error 90
// when something could not be removed.
bool removePageFolder(const std::string& folder);
// Removes, under each of `roots`, the page folders that a run of the program ended without
// removing (killed during a report): folders named as makePageFolder names them, this user's,
// private, holding the lock file, which no running copy has locked. Anything else, a folder in
// use by a running copy included, is left as it is. Returns how many were removed; the error
// state is left alone (what cannot be removed now is tried again at the next start).
int removeLeftPageFolders(const std::vector<std::string>& roots);
// The same under the temporary folders makePageFolder uses.
int removeLeftPageFolders();

}  // namespace rt
