#pragma once
// Reports declared as data, like windows (declaration.h): a body (where detail bands go), a
// default font, a page header and a page footer at fixed places on the page, and detail bands.
// Every position and size is in thousandths of an inch: bands on the page, controls relative to
// the top-left corner of their band.
//
// A report procedure opens its report, switches it to preview mode with its page queue, prints
// one detail band per entry, finishes the last page, lets the preview show the pages, prints the
// stored pages when the user asks for it, and closes the report:
//
//     Report report;
//     if (!report.open(declaration)) ... // errorCode(), error() say why
//     report.preview(PRINTPREVIEWQUEUE, &PreviewRow::PRINTPREVIEWIMAGE);
//     report.print(REPORTFEQ::DETAIL);  ... once per entry
//     report.endPage();
//     ... the preview shows the page files the queue names ...
//     report.printStoredPages();
//     report.close();
//
// Every finished page is written as a page file (page_file.h) in a private folder of the
// report; in preview mode its path is also handed to the page queue. Failures leave the
// runtime's error state set (errorCode() and error(), fileError() for a system failure) and are
// never shown from here: the procedure tells the user.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/declaration.h"
#include "platform/runtime/page_file.h"
#include "platform/runtime/queue.h"
#include "platform/runtime/text.h"

namespace rt {

enum class ReportControlKind {
    String,      // a fixed text; width 0 gives it its natural width
    Field,       // a variable shown through its picture, on one line cut at its box
    TextBox,     // a variable's text word-wrapped in a fixed box; CR LF breaks a line; the lines
                 // that do not fit the box are not shown, unless the box grows (grows())
    Image,       // an image of the program's resources by name ("ROZEV.BMP")
    Box,         // a rectangle: outline and fill colours
    Line,        // from (x, y) to (x + width, y + height)
    PageNumber,  // the number of the page through a pattern picture ("pPage <<<#p")
};

struct ReportControl {
    ReportControlKind kind = ReportControlKind::String;
    int feq = 0;
    std::string text;  // String: the text; Image: the image's name
    int x = 0, y = 0, width = 0, height = 0;
    Font font;  // face "" and points 0: the report's; bold and italic are the control's own
    std::string picture;
    Binding binding;  // Field and TextBox
    Align align = Align::Left;
    // A text that is not transparent hides what is under its box with its background.
    bool transparent = false;
    std::uint32_t background = 0xFFFFFF;
    std::uint32_t outline = 0x000000;  // Box and Line; kNoColor: none
    std::uint32_t fill = kNoColor;     // Box
    int thickness = 10;                // Box outline and Line
    // TextBox: the box is as tall as its whole text needs (never less than its height), and
    // the controls that stand below its declared box move down with its bottom, as does the
    // band's bottom. A band that grows past the body is continued on the next pages.
    bool growing = false;

    // Chained setters so a declaration reads as a table.
    ReportControl& at(int x_, int y_, int w = 0, int h = 0) {
        x = x_, y = y_, width = w, height = h;
        return *this;
    }
    ReportControl& withFont(const Font& f) { return font = f, *this; }
    ReportControl& pic(std::string p) { return picture = std::move(p), *this; }
    ReportControl& use(Binding b) { return binding = b, *this; }
    ReportControl& right() { return align = Align::Right, *this; }
    ReportControl& center() { return align = Align::Center, *this; }
    ReportControl& trn() { return transparent = true, *this; }
    ReportControl& grows() { return growing = true, *this; }
    ReportControl& colors(std::uint32_t outline_, std::uint32_t fill_) {
        outline = outline_, fill = fill_;
        return *this;
    }
};

inline ReportControl reportControl(ReportControlKind kind, int feq, std::string text = {}) {
    ReportControl c;
    c.kind = kind;
    c.feq = feq;
    c.text = std::move(text);
    return c;
}

struct BandDeclaration {
    int feq = 0;       // detail bands: the number print() is given
    int x = 0, y = 0;  // page header and footer: where they stand on the page
    int width = 0, height = 0;
    std::vector<ReportControl> controls;
};

struct ReportDeclaration {
    // The body: detail bands are laid one under the other from its top; a band that would
    // reach below its bottom starts a new page.
    int x = 0, y = 0, width = 0, height = 0;
    Font font{"Arial", 10};
    // The paper, thousandths of an inch; 0: the default printer's paper, Letter without one.
    int pageWidth = 0, pageHeight = 0;
    BandDeclaration header;  // printed at the start of every page (no controls: none)
    BandDeclaration footer;  // printed when a page is finished, on every page
    std::vector<BandDeclaration> details;
};

class Report {
public:
    // Receives the path of each finished page, in page order.
    using PageSink = std::function<void(const std::string& path)>;

    Report();
    ~Report();  // closes the report if it is open
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    // Opens the report and makes its private page folder. False with the error set when the
    // folder cannot be made (for instance when the temporary folder's path is too long for the
    // page queue's names, see page_file.h); the report is then not open.
    bool open(ReportDeclaration declaration);
    bool isOpen() const;

    // Preview mode: from now on every finished page's path is appended to `queue`, in `field`
    // of its row buffer (the buffer is cleared first). The queue outlives the report's use of
    // it; the paths always fit 80 characters.
    template <typename Row, std::size_t N>
    void preview(Queue<Row>& queue, Text<N> Row::*field) {
        static_assert(N >= kMaxPagePathLength, "a page file's path needs 80 characters");
        preview([&queue, field](const std::string& path) {
            queue.clearBuffer();
            queue.buffer().*field = path;
            queue.add();
        });
    }
    void preview(PageSink sink);

    // Lays detail band `band` (its feq) on the page from its variables as they are now. The
    // page header comes first on each new page; a band that does not fit under the bands
    // already on the page finishes the page (footer and all) and goes on a new one. A band
    // with a growing text box that has grown taller than the body is not moved: it starts
    // under the bands already there and is cut between lines of its text, each part at the top
    // of the next page's body, until all of it is laid. False with
    // the error set when a finished page could not be written (the page is not stored and the
    // report should end: nothing half-written is left in the folder) or the band is unknown.
    bool print(int band);
    // Finishes the page being laid, if any: its footer is printed and it is stored. With no
    // band on it there is no page, so a report never ends with an empty page.
    bool endPage();

    // How many pages are stored.
    int pages() const;
    // The report's private folder ("" when it is not open).
    const std::string& folder() const;

    // Prints the stored pages on the system's default printer, full page on the printer's
    // paper, as one job that is followed until the printer has printed it (or for ten seconds
    // while it is still queued). With no printer installed the user is offered a PDF file
    // instead (a save dialog through the user seam; ".pdf" is added to a name without it) and
    // told where it went. True when the pages were printed or saved. False when nothing was
    // printed: with error 0 when the user declined the PDF file, else with the error set (no
    // pages, a page file that cannot be read, a print server that does not answer, a printer
    // that refuses, stops or cancels the job, a file that cannot be written).
    bool printStoredPages();
    // Writes the stored pages as a PDF file at `path` (UTF-8), one PDF page per page, of the size
    // of the report's pages. The file is written under a temporary name and renamed into place,
    // so a failure leaves whatever was at `path` as it was. False with the error set on failure.
    bool savePdf(const std::string& path);

    // Discards the stored pages: the page files and their folder are removed; the report is
    // closed even when that fails. A clean-up: an error already set (the one that ended the
    // report) is kept; otherwise the error is 0, or 90 when something was left behind.
    void close();

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

// Writes the page files `pages` as a PDF file at `path`, as Report::savePdf does.
bool savePagesAsPdf(const std::vector<std::string>& pages, const std::string& path);

// Asks the user for a PDF file through the user seam (a save dialog titled `title`; ".pdf" is
// added to a name without it) and writes `pages` there. True with the path in `saved` (UTF-8)
// when the file was written; false with error 0 when the user cancelled, else with the error set.
bool choosePdfAndSave(const std::vector<std::string>& pages, const std::string& title,
                      std::string& saved);

}  // namespace rt
