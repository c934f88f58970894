// Reports: bands laid out on pages with the fonts' real metrics, pages stored as page files,
// and the stored pages sent to the printer or to a PDF file through the one page painter.

#include "platform/runtime/report.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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
    void layControl(const ReportControl& c, int x, int y);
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
            const std::string_view text(static_cast<const char*>(b.variable), b.width);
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
    item.face = f.face;
    item.points = f.points;
    item.bold = f.bold;
    item.italic = f.italic;
    item.align = c.align;
    item.color = f.color;
    page.items.push_back(std::move(item));
}

void Report::Impl::layControl(const ReportControl& c, int bandX, int bandY) {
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

    std::string text;
    switch (c.kind) {
        case ReportControlKind::String:
            text = std::string(clip(c.text));
            break;
        case ReportControlKind::PageNumber:
            text =
                std::string(clip(format(static_cast<std::int64_t>(pages.size()) + 1, c.picture)));
            break;
        default:
            text = valueOf(c);
            break;
    }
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

    if (!c.transparent && c.background != kNoColor) {
        PageItem under;
        under.kind = PageItem::Kind::Box;
        under.box = box;
        under.color = kNoColor;
        under.fill = c.background;
        page.items.push_back(std::move(under));
    }
    if (text.empty()) return;
    if (c.kind != ReportControlKind::TextBox) {
        addText(c, {box.x, box.y, box.width, lineHeight}, box, std::move(text));
        return;
    }

    // A text box: each paragraph (CR LF, or a lone CR or LF, ends one) wrapped at word
    // boundaries, or anywhere in a word wider than the box; the lines that do not fit the box
    // are not shown, except the first, which shows what fits of it.
    QString whole = qt::toQString(text);
    whole.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    whole.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const int shownLines = std::max(1, box.height / lineHeight);
    int lineNumber = 0;
    for (const QString& paragraph : whole.split(QLatin1Char('\n'))) {
        for (const qt::LineSpan& line :
             qt::firstLines(paragraph, laid.font, box.width, shownLines - lineNumber)) {
            const QString shown = paragraph.mid(line.start, line.length).trimmed();
            if (!shown.isEmpty())
                addText(c, {box.x, box.y + lineNumber * lineHeight, box.width, lineHeight}, box,
                        qt::fromQString(shown));
            ++lineNumber;
        }
        if (lineNumber >= shownLines) break;
    }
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
        message(
            "No printer is installed, so the report was saved as a PDF file:|" + literalName(path),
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
