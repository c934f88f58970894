// Reports: bands laid out on pages with the fonts' real metrics, pages stored as page files,
// and the stored pages sent to the printer or to a PDF file through the one page painter.

#include "platform/runtime/report.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <unordered_map>
#include <vector>

#include "platform/qt/internal/convert.h"
#include "platform/qt/internal/fonts.h"
#include "platform/qt/internal/page_painter.h"
#include "platform/qt/internal/print_job.h"
#include "platform/qt/internal/text_wrap.h"
#include "platform/runtime/charset.h"
#include "platform/runtime/dialogs.h"
#include "platform/runtime/error.h"
#include "platform/runtime/picture.h"
#include "platform/runtime/user.h"

namespace rt {

struct Report::Impl {
    ReportDeclaration declaration;
    bool open = false;
    std::string folder;
    std::vector<std::string> pages;
    PageSink sink;

    // The page being laid.
    bool pageOpen = false;
    PageFile page;
    int bottom = 0;  // where the next detail band goes
    bool bandOnPage = false;

    // The fonts the report has laid text in, each resolved and measured once.
    struct LaidFont {
        std::string face;
        int points;
        bool bold;
        bool italic;
        QFont font;
        QFontMetricsF metrics;
        int lineHeight;
        // The widths of texts laid without a width of their own: mostly labels, which come
        // back in every band. Dropped all together past kWidthsKept.
        std::unordered_map<std::string, int> widths{};
    };
    static constexpr std::size_t kWidthsKept = 256;
    std::vector<LaidFont> fonts;
    LaidFont& laidFont(const Font& f);

    void startPage();
    bool finishPage();
    void layBand(const BandDeclaration& band, int x, int y);
    // A band with growing text boxes: laid apart, then placed, across pages when it must be.
    bool printGrowing(const BandDeclaration& band);
    void placeOnPage(const std::vector<PageItem>& laid, int from, int to);
    // `lines`: a growing text box's whole text, wrapped (wrapText).
    void layControl(const ReportControl& c, int x, int y,
                    const std::vector<std::string>* lines = nullptr);
    std::string textOf(const ReportControl& c) const;
    // The lines of a text box's text wrapped at `width`, at most `limit` of them, in UTF-8 as a
    // page holds them; a blank line is an empty one.
    static std::vector<std::string> wrapText(const std::string& text, const LaidFont& laid,
                                             int width, int limit);
    // `text` in UTF-8, as the toolkit laid it out.
    void addText(const ReportControl& c, const PageRect& box, const PageRect& clip,
                 std::string text);
    std::string valueOf(const ReportControl& c) const;
    Font fontOf(const ReportControl& c) const;
};

namespace {

constexpr int kLetterWidth = 8500;
constexpr int kLetterHeight = 11000;

bool endsWithPdf(const std::string& path) {
    if (path.size() < 4) return false;
    std::string tail = path.substr(path.size() - 4);
    for (char& ch : tail) ch = static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch);
    return tail == ".pdf";
}

// Every page file is read before anything is sent, so a damaged page never leaves half a job.
// Gives the size of the first page, in inches.
bool checkAll(const std::vector<std::string>& paths, QSizeF& firstPage) {
    if (paths.empty()) {
        setError(BadValue, "The report has no pages to print");
        return false;
    }
    PageFile page;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (!readPageFile(paths[i], page)) return false;
        if (i == 0) firstPage = QSizeF(page.width / 1000.0, page.height / 1000.0);
    }
    return true;
}

// Draws the pages, read one at a time, on a printer that has begun with `painter`, at the
// printer's resolution.
bool paintAll(QPrinter& printer, QPainter& painter, const std::vector<std::string>& paths) {
    const double dotsX = printer.logicalDpiX() / 1000.0;
    const double dotsY = printer.logicalDpiY() / 1000.0;
    PageFile page;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (!readPageFile(paths[i], page)) return false;
        if (i > 0 && !printer.newPage()) return false;
        qt::paintPage(painter, page, QRectF(0, 0, page.width * dotsX, page.height * dotsY));
    }
    return true;
}

// The error state as it is, to be put back after a clean-up that must not clear it.
class PendingError {
public:
    PendingError()
        : code_(errorCode()),
          text_(error()),
          systemCode_(fileErrorCode()),
          systemText_(fileError()) {}
    int code() const { return code_; }
    void restore() const {
        if (code_ == FileSystemError && !systemCode_.empty())
            setFileError(std::atoi(systemCode_.c_str()), systemText_);
        else
            setError(code_, text_);
    }

private:
    int code_;
    std::string text_, systemCode_, systemText_;
};

// How long a job still queued or printing is followed before it is left to the server.
constexpr int kPrintWaitMs = 10000;

}  // namespace

Report::Report() : impl_(std::make_unique<Impl>()) {}

Report::~Report() {
    if (impl_->open) close();
}

bool Report::open(ReportDeclaration declaration) {
    if (impl_->open) close();
    std::string folder;
    if (!makePageFolder(folder)) return false;
    *impl_ = Impl{};
    impl_->declaration = std::move(declaration);
    ReportDeclaration& d = impl_->declaration;
    if (d.pageWidth <= 0 || d.pageHeight <= 0) {
        d.pageWidth = kLetterWidth;
        d.pageHeight = kLetterHeight;
        const QPrinterInfo printer = QPrinterInfo::defaultPrinter();
        if (!printer.isNull() && printer.defaultPageSize().isValid()) {
            const QSizeF inches = printer.defaultPageSize().size(QPageSize::Inch);
            d.pageWidth = static_cast<int>(inches.width() * 1000 + 0.5);
            d.pageHeight = static_cast<int>(inches.height() * 1000 + 0.5);
        }
    }
    qt::installFontSubstitutes();
    impl_->folder = std::move(folder);
    impl_->open = true;
    clearError();
    return true;
}

bool Report::isOpen() const {
    return impl_->open;
}

void Report::preview(PageSink sink) {
    impl_->sink = std::move(sink);
}

int Report::pages() const {
    return static_cast<int>(impl_->pages.size());
}
const std::string& Report::folder() const {
    return impl_->folder;
}

bool Report::print(int band) {
    Impl& d = *impl_;
    if (!d.open) {
        setError(FileNotOpen, "The report is not open");
        return false;
    }
    const BandDeclaration* detail = nullptr;
    for (const BandDeclaration& b : d.declaration.details)
        if (b.feq == band) detail = &b;
    if (!detail) {
        setError(BadValue, "The report has no band " + std::to_string(band));
        return false;
    }
    const ReportDeclaration& r = d.declaration;
    if (std::any_of(detail->controls.begin(), detail->controls.end(),
                    [](const ReportControl& c) { return c.growing; }))
        return d.printGrowing(*detail) ? (clearError(), true) : false;
    // A band taller than the body would never fit: it goes alone on a page.
    if (d.pageOpen && d.bandOnPage && d.bottom + detail->height > r.y + r.height) {
        if (!d.finishPage()) return false;
    }
    if (!d.pageOpen) d.startPage();
    d.layBand(*detail, r.x, d.bottom);
    d.bottom += detail->height;
    d.bandOnPage = true;
    clearError();
    return true;
}

bool Report::endPage() {
    Impl& d = *impl_;
    if (!d.open) {
        setError(FileNotOpen, "The report is not open");
        return false;
    }
    if (d.pageOpen && !d.finishPage()) return false;
    clearError();
    return true;
}

void Report::Impl::startPage() {
    page = PageFile{};
    page.width = declaration.pageWidth;
    page.height = declaration.pageHeight;
    pageOpen = true;
    bandOnPage = false;
    bottom = declaration.y;
    layBand(declaration.header, declaration.header.x, declaration.header.y);
}

bool Report::Impl::finishPage() {
    layBand(declaration.footer, declaration.footer.x, declaration.footer.y);
    pageOpen = false;
    const std::string path = pagePath(folder, static_cast<int>(pages.size()) + 1);
    if (path.size() > kMaxPagePathLength) {
        setFileError(ENAMETOOLONG, "The report has too many pages for the names of its pages");
        return false;
    }
    if (!writePageFile(path, page)) return false;
    page = PageFile{};
    pages.push_back(path);
    if (sink) sink(path);
    return true;
}

void Report::Impl::layBand(const BandDeclaration& band, int x, int y) {
    for (const ReportControl& c : band.controls) layControl(c, x, y);
}

namespace {

// Where a band of laid items may be cut so that the part above ends at or above `limit`: the
// lowest place at or below `from`, no lower than `limit`, that no item reaches across. `from`
// when there is none.
int cutAbove(const std::vector<PageItem>& laid, int from, int limit) {
    const auto across = [&laid](int y) {
        for (const PageItem& item : laid)
            if (item.box.y < y && item.box.y + std::max(0, item.box.height) > y) return true;
        return false;
    };
    if (!across(limit)) return limit;
    int best = from;
    for (const PageItem& item : laid)
        if (item.box.y > best && item.box.y < limit && !across(item.box.y)) best = item.box.y;
    return best;
}

}  // namespace

// The band is laid apart from the page, its top at 0: each growing text box as tall as its
// lines, the controls below its declared box moved down by what it grew. When it fits under the
// bands on the page it goes there; when it would fit an empty page it goes on a new one; a band
// taller than the body is cut between its items, the parts on as many pages as it takes.
bool Report::Impl::printGrowing(const BandDeclaration& band) {
    std::vector<std::vector<std::string>> lines(band.controls.size());
    std::vector<bool> grows(band.controls.size(), false);
    std::vector<int> growth(band.controls.size(), 0);
    int grown = 0;
    for (std::size_t i = 0; i < band.controls.size(); ++i) {
        const ReportControl& c = band.controls[i];
        // A box without a width has nothing to wrap at: it stays as it is declared.
        grows[i] = c.growing && c.kind == ReportControlKind::TextBox && c.width > 0;
        if (!grows[i]) continue;
        const LaidFont& laid = laidFont(fontOf(c));
        const std::string text = textOf(c);
        lines[i] = wrapText(text, laid, c.width, static_cast<int>(text.size()) + 1);
        const int declared = c.height > 0 ? c.height : laid.lineHeight;
        growth[i] = std::max(0, static_cast<int>(lines[i].size()) * laid.lineHeight - declared);
        grown += growth[i];
    }
    std::vector<PageItem> laid;
    std::swap(laid, page.items);
    for (std::size_t i = 0; i < band.controls.size(); ++i) {
        const ReportControl& c = band.controls[i];
        int below = 0;
        for (std::size_t g = 0; g < band.controls.size(); ++g)
            if (growth[g] > 0 && c.y >= band.controls[g].y + band.controls[g].height)
                below += growth[g];
        layControl(c, declaration.x, below, grows[i] ? &lines[i] : nullptr);
    }
    std::swap(laid, page.items);

    const int height = band.height + grown;
    const int bodyBottom = declaration.y + declaration.height;
    if (pageOpen && bandOnPage && bottom + height > bodyBottom && height <= declaration.height) {
        if (!finishPage()) return false;
    }
    int from = 0;  // the top of what is still to be placed, in the band
    for (;;) {
        if (!pageOpen) startPage();
        const bool rest = std::none_of(laid.begin(), laid.end(),
                                       [from](const PageItem& item) { return item.box.y >= from; });
        if (bottom + height - from <= bodyBottom || rest) {
            placeOnPage(laid, from, std::numeric_limits<int>::max());
            bottom = std::min(bottom + height - from, bodyBottom);
            bandOnPage = true;
            return true;
        }
        int cut = cutAbove(laid, from, from + bodyBottom - bottom);
        if (cut <= from && bandOnPage) {
            if (!finishPage()) return false;
            continue;
        }
        if (cut <= from) {
            // An item taller than the whole body: it goes on a page of its own, cut by it.
            int top = std::numeric_limits<int>::max();
            for (const PageItem& item : laid)
                if (item.box.y >= from) top = std::min(top, item.box.y);
            cut = top + 1;
            for (const PageItem& item : laid)
                if (item.box.y == top) cut = std::max(cut, item.box.y + item.box.height);
        }
        placeOnPage(laid, from, cut);
        bandOnPage = true;
        from = cut;
        if (!finishPage()) return false;
    }
}

// Places the laid items that start in [from, to) of their band at the page's bottom.
void Report::Impl::placeOnPage(const std::vector<PageItem>& laid, int from, int to) {
    const int shift = bottom - from;
    for (const PageItem& item : laid) {
        if (item.box.y < from || item.box.y >= to) continue;
        PageItem placed = item;
        placed.box.y += shift;
        if (placed.kind == PageItem::Kind::Text) placed.clip.y += shift;
        page.items.push_back(std::move(placed));
    }
}

Report::Impl::LaidFont& Report::Impl::laidFont(const Font& f) {
    for (LaidFont& laid : fonts)
        if (laid.points == f.points && laid.bold == f.bold && laid.italic == f.italic &&
            laid.face == f.face)
            return laid;
    QFont font = qt::pageFont(f.face, f.points, f.bold, f.italic);
    const QFontMetricsF metrics(font);
    const int lineHeight = static_cast<int>(std::ceil(metrics.lineSpacing()));
    fonts.push_back({f.face, f.points, f.bold, f.italic, std::move(font), metrics, lineHeight});
    return fonts.back();
}

Font Report::Impl::fontOf(const ReportControl& c) const {
    Font f = c.font;
    if (f.face.empty()) f.face = declaration.font.face;
    if (f.points <= 0) f.points = declaration.font.points;
    if (c.font.face.empty() && c.font.points <= 0 && !c.font.bold && !c.font.italic) {
        f.bold = declaration.font.bold;
        f.italic = declaration.font.italic;
    }
    if (f.color == Font::kDefaultColor)
        f.color = declaration.font.color == Font::kDefaultColor ? 0x000000 : declaration.font.color;
    return f;
}

// The control's variable as its picture shows it, without trailing blanks.
std::string Report::Impl::valueOf(const ReportControl& c) const {
    const Binding& b = c.binding;
    if (!b.variable) return {};
    std::int64_t number = 0;
    switch (b.type) {
        case Binding::Type::None:
            return {};
        case Binding::Type::Text: {
            const std::string_view text(static_cast<const char*>(b.variable), b.capacity);
            return std::string(
                clip(c.picture.empty() ? std::string(text) : format(text, c.picture)));
        }
        case Binding::Type::Byte:
            number = *static_cast<const std::uint8_t*>(b.variable);
            break;
        case Binding::Type::Int16: {
            std::int16_t v;
            std::memcpy(&v, b.variable, sizeof v);
            number = v;
            break;
        }
        case Binding::Type::Int32: {
            std::int32_t v;
            std::memcpy(&v, b.variable, sizeof v);
            number = v;
            break;
        }
    }
    return std::string(
        clip(c.picture.empty() ? std::to_string(number) : format(number, c.picture)));
}

void Report::Impl::addText(const ReportControl& c, const PageRect& box, const PageRect& clip,
                           std::string text) {
    const Font f = fontOf(c);
    PageItem item;
    item.kind = PageItem::Kind::Text;
    item.box = box;
    item.clip = clip;
    item.text = std::move(text);
    item.face = qt::toQString(f.face).toUtf8().toStdString();
    item.points = f.points;
    item.bold = f.bold;
    item.italic = f.italic;
    item.align = c.align;
    item.color = f.color;
    page.items.push_back(std::move(item));
}

// The text a text control shows.
std::string Report::Impl::textOf(const ReportControl& c) const {
    switch (c.kind) {
        case ReportControlKind::String:
            return std::string(clip(c.text));
        case ReportControlKind::PageNumber:
            return std::string(
                clip(format(static_cast<std::int64_t>(pages.size()) + 1, c.picture)));
        default:
            return valueOf(c);
    }
}

// Each paragraph (CR LF, or a lone CR or LF, ends one) wrapped at word boundaries, or anywhere in
// a word wider than the width.
std::vector<std::string> Report::Impl::wrapText(const std::string& text, const LaidFont& laid,
                                                int width, int limit) {
    std::vector<std::string> lines;
    QString whole = qt::toQString(text);
    whole.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    whole.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    for (const QString& paragraph : whole.split(QLatin1Char('\n'))) {
        const int left = limit - static_cast<int>(lines.size());
        for (const qt::LineSpan& line : qt::firstLines(paragraph, laid.font, width, left))
            lines.push_back(
                paragraph.mid(line.start, line.length).trimmed().toUtf8().toStdString());
        if (static_cast<int>(lines.size()) >= limit) break;
    }
    return lines;
}

void Report::Impl::layControl(const ReportControl& c, int bandX, int bandY,
                              const std::vector<std::string>* lines) {
    PageRect box{bandX + c.x, bandY + c.y, c.width, c.height};
    const bool isText = c.kind == ReportControlKind::String || c.kind == ReportControlKind::Field ||
                        c.kind == ReportControlKind::TextBox ||
                        c.kind == ReportControlKind::PageNumber;
    if (!isText) {
        PageItem item;
        item.box = box;
        switch (c.kind) {
            case ReportControlKind::Image:
                item.kind = PageItem::Kind::Image;
                item.text = clip(c.text);
                break;
            case ReportControlKind::Line:
                item.kind = PageItem::Kind::Line;
                item.color = c.outline;
                item.thickness = c.thickness;
                break;
            default:
                item.kind = PageItem::Kind::Box;
                item.color = c.outline;
                item.fill = c.fill;
                item.thickness = c.thickness;
                break;
        }
        page.items.push_back(std::move(item));
        return;
    }

    std::string text = lines ? std::string() : textOf(c);
    LaidFont& laid = laidFont(fontOf(c));
    const int lineHeight = laid.lineHeight;
    if (box.width <= 0) {
        auto kept = laid.widths.find(text);
        if (kept == laid.widths.end()) {
            if (laid.widths.size() >= kWidthsKept) laid.widths.clear();
            const double advance = laid.metrics.horizontalAdvance(qt::toQString(text));
            kept = laid.widths.emplace(text, static_cast<int>(std::ceil(advance))).first;
        }
        box.width = kept->second;
    }
    if (box.height <= 0) box.height = lineHeight;

    // The control's background over `area`, unless it has none.
    const auto layBackground = [this, &c](const PageRect& area) {
        if (c.transparent || c.background == kNoColor) return;
        PageItem under;
        under.kind = PageItem::Kind::Box;
        under.box = area;
        under.color = kNoColor;
        under.fill = c.background;
        page.items.push_back(std::move(under));
    };

    if (lines) {
        // A growing text box: every line of its text, each clipped to itself, on a background
        // laid line by line, so that a band cut between two lines cuts nothing of either.
        const int count = static_cast<int>(lines->size());
        const int height = std::max(box.height, count * lineHeight);
        for (int top = 0; top < height; top += lineHeight) {
            const PageRect strip{box.x, box.y + top, box.width, std::min(lineHeight, height - top)};
            layBackground(strip);
            const int number = top / lineHeight;
            if (number < count && !(*lines)[number].empty())
                addText(c, strip, strip, (*lines)[number]);
        }
        return;
    }

    layBackground(box);
    if (text.empty()) return;
    if (c.kind != ReportControlKind::TextBox) {
        addText(c, {box.x, box.y, box.width, lineHeight}, box,
                qt::toQString(text).toUtf8().toStdString());
        return;
    }

    // A text box: the lines that do not fit the box are not shown, except the first, which
    // shows what fits of it.
    const int shownLines = std::max(1, box.height / lineHeight);
    const std::vector<std::string> shown = wrapText(text, laid, box.width, shownLines);
    for (std::size_t i = 0; i < shown.size(); ++i)
        if (!shown[i].empty())
            addText(c, {box.x, box.y + static_cast<int>(i) * lineHeight, box.width, lineHeight},
                    box, shown[i]);
}

bool savePagesAsPdf(const std::vector<std::string>& pages, const std::string& path) {
    QSizeF size;
    if (!checkAll(pages, size)) return false;
    const QString target = QString::fromUtf8(path.c_str());
    const QString part = target + QStringLiteral(".part");
    bool ok = true;
    errno = 0;
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(part);
        printer.setFullPage(true);
        printer.setDocName(QStringLiteral("Scrivelander"));
        printer.setCreator(QStringLiteral("Scrivelander"));
        printer.setPageSize(QPageSize(size, QPageSize::Inch));
        printer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter;
        if (!painter.begin(&printer)) {
            ok = false;
        } else {
            ok = paintAll(printer, painter, pages);
            ok = painter.end() && ok;
        }
        ok = ok && printer.printerState() != QPrinter::Error;
    }
    ok = ok && QFileInfo(part).size() > 0;
    if (ok && std::rename(part.toUtf8().constData(), target.toUtf8().constData()) != 0) ok = false;
    if (!ok) {
        const int code = errno;
        const PendingError cause;
        std::remove(part.toUtf8().constData());
        if (cause.code() == InvalidDataFile || cause.code() == FileNotFound) {
            cause.restore();  // a page went bad while it was drawn
            return false;
        }
        const std::string why = code ? std::string(std::strerror(code)) + "; " : std::string();
        setFileError(code ? code : EIO, "The PDF file " + path + " could not be written (" + why +
                                            "check the folder and the free space)");
        return false;
    }
    clearError();
    return true;
}

bool choosePdfAndSave(const std::vector<std::string>& pages, const std::string& title,
                      std::string& saved) {
    FileRequest request;
    request.title = title;
    request.filter = "PDF files|*.pdf";
    request.mode = FileMode::Save;
    std::string path;
    if (!currentUser().chooseFile(request, path)) {
        clearError();
        return false;
    }
    if (!endsWithPdf(path)) path += ".pdf";
    if (!savePagesAsPdf(pages, path)) return false;
    saved = path;
    return true;
}

bool Report::savePdf(const std::string& path) {
    return savePagesAsPdf(impl_->pages, path);
}

bool Report::printStoredPages() {
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) {
        // A print server that was named but does not answer has printers the program cannot
        // see: saying "no printer" would send the teacher looking in the wrong place.
        const qt::PrintServer server = qt::printServer();
        if (server.configured && !server.answers) {
            setFileError(EHOSTUNREACH, "The print server " + server.name +
                                           " does not answer, so no printer can be reached; "
                                           "check that the printing service is running");
            return false;
        }
        // No printer: the pages can still go to a PDF file the user names.
        std::string path;
        if (!choosePdfAndSave(impl_->pages, "No Printer: Save the Report as a PDF File", path))
            return false;
        message("No printer is installed, so the report was saved as a PDF file:|" + literal(path),
                "Print", Icon::Information);
        clearError();
        return true;
    }

    // The pages are drawn once, at the printer's paper size they were laid on, into a PDF file
    // in the report's folder, and that file goes to the printer as one job.
    if (impl_->folder.empty()) {
        setError(BadValue, "The report has no pages to print");
        return false;
    }
    const std::string job = impl_->folder + "/print.pdf";
    if (!savePagesAsPdf(impl_->pages, job)) return false;
    const bool printed =
        qt::printPdf(qt::fromQString(info.printerName()), job, "Scrivelander report", kPrintWaitMs);
    const PendingError outcome;
    std::remove(job.c_str());
    outcome.restore();
    return printed;
}

void Report::close() {
    Impl& d = *impl_;
    const std::string folder = d.folder;
    d = Impl{};
    const PendingError pending;
    if (removePageFolder(folder) || pending.code() != 0) pending.restore();
}

}  // namespace rt
