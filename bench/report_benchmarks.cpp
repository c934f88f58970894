// The listings and the preview: a whole listing behind its progress window on the system clock
// and the toolkit's own loop, each tick of it, Cancel, the preview opening over 2,000 pages, a
// page turn, a screen of 10 x 10 thumbnails and 2,000 pages to PDF beside a bare PDF writer. A
// listing's time is its pacing (one tick of 10 ms for each 25 entries) and whatever its own work
// makes the ticks slip.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollArea>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

#include "bench/data_files.h"
#include "bench/harness.h"
#include "bench/in_turns.h"
#include "bench/memory_probe.h"
#include "bench/pdf_floor.h"
#include "bench/report_benchmarks.h"
#include "common/page_queue.h"
#include "common/request.h"
#include "data/ledgerquill.h"
#include "platform/qt/internal/page_painter.h"
#include "platform/qt/internal/widgets.h"
#include "platform/qt/internal/window_impl.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/report.h"
#include "platform/runtime/user.h"
#include "platform/runtime/window.h"
#include "platform/testing/pages.h"
#include "platform/testing/scripted_user.h"
#include "preview/equates.h"
#include "preview/preview.h"
#include "reports/equates.h"
#include "reports/report_layout.h"
#include "reports/reports.h"

namespace bench {
namespace {

using Clock = std::chrono::steady_clock;

double since(Clock::time_point t) {
    return std::chrono::duration<double>(Clock::now() - t).count();
}

// Paints what the current window has to show now, as the screen would before the next input:
// the controls made and shown by the step are mapped and painted with the rest. (A repaint of
// the window alone leaves controls made since its last pass to the next turn of the loop: of a
// new 10 x 10 grid it painted 20 cells.)
void paintNow() {
    if (rt::Window* w = rt::currentWindow()) w->present();
}

bool scriptFailed(benchmark::State& state) {
    const auto failures = user().takeFailures();
    if (failures.empty()) return false;
    state.SkipWithError(("scripted user: " + failures.front()).c_str());
    return true;
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}

// The teacher at the desktop, as far as a listing needs one: each wait of the progress window
// runs the toolkit's own loop, as the program does, until the window has its next event; the
// preview, once it waits, is left with Exit by the scripted teacher. The time from one wake to
// the next wait is the work of one tick.
class DesktopListingUser : public rt::User {
public:
    DesktopListingUser() {
        rt::setUser(nullptr);
        desktop_ = &rt::currentUser();
        rt::setUser(this);
        rt::setClock(nullptr);
    }
    ~DesktopListingUser() override {
        rt::setUser(&user());
        rt::setClock(&user().clock());
    }
    DesktopListingUser(const DesktopListingUser&) = delete;
    DesktopListingUser& operator=(const DesktopListingUser&) = delete;

    std::vector<double> ticks;  // seconds of work of each tick that was followed by a wait
    double finish = 0;          // from the last wake (the last tick) to the preview waiting

    void waitForInput(rt::Window& window) override {
        const double work = awake_ ? since(woke_) : 0;
        if (window.caption() == "Report Preview") {
            finish = work;
            awake_ = false;
            rt::setUser(&user());
            user().then([] { user().click(PreviewFeq::EXIT); });
            user().waitForInput(window);
            rt::setUser(this);
            return;
        }
        // A wake that delivered a tick: what follows up to this wait is the tick's work.
        if (ticked_) ticks.push_back(work);
        desktop_->waitForInput(window);
        const auto& queue = window.impl().queue;
        ticked_ = std::any_of(queue.begin(), queue.end(),
                              [](const auto& e) { return e.event == rt::Event::Timer; });
        awake_ = true;
        woke_ = Clock::now();
    }
    int answer(const rt::MessageRequest& request) override {
        user().fail("a message box appeared during the listing: " + request.text);
        return request.defaultButton ? request.defaultButton : rt::Button::Ok;
    }
    bool chooseFile(const rt::FileRequest&, std::string&) override {
        user().fail("a file dialog appeared during the listing");
        return false;
    }
    int choose(const rt::PopupRequest&) override {
        user().fail("a pop-up menu appeared during the listing");
        return 0;
    }
    [[noreturn]] void endProcess(int code) override {
        user().endProcess(code);
        std::abort();
    }

private:
    rt::User* desktop_ = nullptr;
    bool awake_ = false;
    bool ticked_ = false;
    Clock::time_point woke_;
};

// A listing by student on the system clock, from the call to its return after the preview, and
// each of its ticks.
void ReportGeneration(benchmark::State& state) {
    const auto entries = static_cast<std::size_t>(state.range(0));
    LEDGERQUILLFILE = dataFile(entries);
    std::vector<double> ticks;
    double finish = 0;
    for (auto _ : state) {
        LEDGERQUILL.USED = 0;
        DesktopListingUser desktop;
        printReport(0);  // by student
        if (GLOBALRESPONSE != RequestCompleted) state.SkipWithError("the listing did not complete");
        if (scriptFailed(state)) return;
        ticks.insert(ticks.end(), desktop.ticks.begin(), desktop.ticks.end());
        finish = std::max(finish, desktop.finish);
    }
    state.counters["ticks"] = static_cast<double>(ticks.size());
    state.counters["tick_median_ms"] = percentile(ticks, 0.5) * 1e3;
    state.counters["tick_p99_ms"] = percentile(ticks, 0.99) * 1e3;
    state.counters["tick_max_ms"] = percentile(ticks, 1.0) * 1e3;
    state.counters["finish_ms"] = finish * 1e3;
}

// What any listing spends on a real clock: one 10 ms tick for each 25 entries.
void ReportPacingFloor(benchmark::State& state) {
    const auto entries = state.range(0);
    for (auto _ : state) state.SetIterationTime(static_cast<double>((entries + 24) / 25) * 0.010);
}

// Peak memory of a listing of 10,000 entries in a process of its own: the class loaded into the
// window, then printed by student through its preview.
void ReportPeakMemory(benchmark::State& state) {
    const std::string& path = dataFile(static_cast<std::size_t>(state.range(0)));
    // The probe opens the file itself.
    if (LEDGERQUILL.isOpen()) LEDGERQUILL.close();
    ProbeResult result;
    for (auto _ : state) result = runMemoryProbe(path, true);
    if (!result.ok) return state.SkipWithError("the memory probe failed");
    state.counters["loaded_MB"] = result.loadedMb;
    state.counters["listing_MB"] = result.listingMb;
}

// Cancel in the middle of a listing of 10,000 entries, until the procedure has returned with
// its pages removed.
void ReportCancel(benchmark::State& state) {
    LEDGERQUILLFILE = dataFile(10000);
    for (auto _ : state) {
        LEDGERQUILL.USED = 0;
        Clock::time_point clicked;
        int ticks = 0;
        std::function<void()> step = [&] {
            if (++ticks < 20) {
                user().advance(10);
                return user().then(step);
            }
            clicked = Clock::now();
            user().click(ProgressFeq::PROGRESS_CANCEL);
        };
        user().then(step);
        printReport(0);  // by student
        state.SetIterationTime(since(clicked));
        if (GLOBALRESPONSE != RequestCancelled)
            state.SkipWithError("the listing was not cancelled");
        if (scriptFailed(state)) return;
    }
}

// 2,000 pages of the listing's layout, written once for the run.
struct Pages {
    rt::Report report;
    PrintPreviewQueue queue;
    bool made = false;
};
Pages& twoThousandPages() {
    // Never destroyed: closing the report at exit, after the runtime has gone, freed what was
    // no longer its own. Its page folder is inside the work folder, which main removes.
    static Pages& pages = *new Pages;
    if (pages.made) return pages;
    pages.made = true;
    pages.report.open(reportLayout({"- By Student", 1375, ReportLayout::Bold::Names, false}));
    pages.report.preview(pages.queue, &PrintPreviewRow::PRINTPREVIEWIMAGE);
    LEDGERQUILLFILE = dataFile(10000);
    LEDGERQUILL.open();
    LEDGERQUILL.set();
    LEDGERQUILL.next();  // the header
    for (LEDGERQUILL.next(); rt::errorCode() == 0; LEDGERQUILL.next())
        pages.report.print(REPORTFEQ::DETAIL);
    LEDGERQUILL.close();
    pages.report.endPage();
    return pages;
}

// From the call to the preview waiting for the teacher, its first screen painted.
void PreviewOpen(benchmark::State& state) {
    Pages& pages = twoThousandPages();
    if (pages.report.pages() != 2000) return state.SkipWithError("not 2,000 pages");
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        double opened = 0;
        user().then([&] {
            paintNow();
            opened = since(start);
            user().click(PreviewFeq::EXIT);
        });
        REPORTPREVIEW(pages.queue, [&pages] { return pages.report.printStoredPages(); });
        state.SetIterationTime(opened);
        if (scriptFailed(state)) return;
    }
}

// Next Page at a zoom, from the click to the new page painted; the median of 20 turns.
void pageTurn(benchmark::State& state, rt::AnyControl zoomItem) {
    Pages& pages = twoThousandPages();
    for (auto _ : state) {
        std::vector<double> turns;
        Clock::time_point clicked;
        user().then([&] { user().click(zoomItem); });
        std::function<void()> turn = [&] {
            if (!turns.empty() || clicked != Clock::time_point{}) {
                paintNow();
                turns.push_back(since(clicked));
            }
            if (turns.size() == 20) return user().click(PreviewFeq::EXIT);
            clicked = Clock::now();
            user().click(PreviewFeq::NEXT);
            user().then(turn);
        };
        user().then(turn);
        REPORTPREVIEW(pages.queue, [&pages] { return pages.report.printStoredPages(); });
        state.SetIterationTime(percentile(turns, 0.5));
        if (scriptFailed(state)) return;
    }
}
void PageTurn100(benchmark::State& state) {
    pageTurn(state, PreviewFeq::ZOOM100);
}
void PageTurn300(benchmark::State& state) {
    pageTurn(state, PreviewFeq::ZOOM300);
}

// The size of the thumbnails on the last 10 x 10 screen, in pixels (the floor paints at it).
QSize thumbnailSize;

QSize firstThumbnailSize() {
    rt::Window* w = rt::currentWindow();
    const rt::qt::ControlState* c =
        w ? w->impl().find(static_cast<int>(PreviewFeq::FIRSTIMAGE)) : nullptr;
    const auto* view = c ? qobject_cast<const QScrollArea*>(c->widget.data()) : nullptr;
    return view && view->widget() ? view->widget()->size() : QSize();
}

// A grid of 10 x 10 built and painted, from Enter in Down to the screen painted.
void Thumbnails10x10(benchmark::State& state) {
    Pages& pages = twoThousandPages();
    for (auto _ : state) {
        Clock::time_point entered;
        double shown = 0;
        user().then([&] {
            user().replace(PreviewFeq::PAGESACROSS, "10");
            user().press(PreviewFeq::PAGESACROSS, rt::Key::Enter);
        });
        user().then([&] {
            paintNow();
            user().replace(PreviewFeq::PAGESDOWN, "10");
            entered = Clock::now();
            user().press(PreviewFeq::PAGESDOWN, rt::Key::Enter);
        });
        user().then([&] {
            paintNow();
            shown = since(entered);
            thumbnailSize = firstThumbnailSize();
            user().click(PreviewFeq::EXIT);
        });
        REPORTPREVIEW(pages.queue, [&pages] { return pages.report.printStoredPages(); });
        state.SetIterationTime(shown);
        if (scriptFailed(state)) return;
    }
}

// The least a 10 x 10 screen needs after a row of 10: the 90 pages not yet read read, and the
// 100 pages painted at the program's thumbnail size (measured by Thumbnails10x10, which runs
// first; every cell is a new size, so none of the row's paintings can be kept) on white, into
// one image of the screen's format as the window's cells are painted into its backing store.
void ThumbnailPaintFloor(benchmark::State& state) {
    Pages& pages = twoThousandPages();
    const std::vector<std::string>& files = rt::pageFiles(pages.report);
    if (thumbnailSize.isEmpty()) return state.SkipWithError("no thumbnail size measured");
    QImage image(thumbnailSize, QImage::Format_RGB32);
    std::vector<rt::PageFile> shown(100);
    for (auto _ : state) {
        for (std::size_t i = 10; i < shown.size(); ++i) shown[i] = {};
        for (std::size_t i = 0; i < 10; ++i) rt::readPageFile(files[i], shown[i]);
        const Clock::time_point start = Clock::now();
        for (std::size_t i = 0; i < shown.size(); ++i) {
            if (i >= 10 && !rt::readPageFile(files[i], shown[i]))
                return state.SkipWithError("a page file was not read");
            image.fill(Qt::white);
            QPainter painter(&image);
            rt::qt::paintPage(painter, shown[i], QRectF(0, 0, image.width(), image.height()));
        }
        state.SetIterationTime(since(start));
    }
}

// 2,000 pages to PDF, and beside it in each repetition the same pages through a bare PDF
// writer (the floor), in turns: the times and the files' sizes. Each of the two starts as the
// other did: its last file gone and what the other wrote on the disk, untimed, so that neither
// pays for freeing or writing out the other's ten megabytes.
double timedWrite(const std::string& path, const std::function<bool()>& write, bool& written) {
    std::filesystem::remove(path);
    ::sync();
    const Clock::time_point start = Clock::now();
    written = write() && written;
    return since(start);
}

void PdfOf2000Pages(benchmark::State& state) {
    Pages& pages = twoThousandPages();
    const std::string pdf = workFolder() + "/report.pdf";
    const std::string floorPdf = workFolder() + "/floor.pdf";
    bool saved = true, floorWritten = true;
    inTurns(
        state,
        [&] {
            return timedWrite(
                pdf, [&] { return pages.report.savePdf(pdf); }, saved);
        },
        [&] {
            return timedWrite(
                floorPdf, [&] { return writeFloorPdf(rt::pageFiles(pages.report), floorPdf); },
                floorWritten);
        },
        [] {});
    if (!saved) return state.SkipWithError("the PDF was not written");
    if (!floorWritten) return state.SkipWithError("the floor's PDF was not written");
    constexpr double kMB = 1024.0 * 1024.0;
    state.counters["pdf_MB"] = static_cast<double>(std::filesystem::file_size(pdf)) / kMB;
    state.counters["floor_MB"] = static_cast<double>(std::filesystem::file_size(floorPdf)) / kMB;
    if (const char* keep = std::getenv("SCRIVELANDER_BENCH_KEEP_PDF")) {
        // For a look at the files' content: both kept in that folder.
        std::error_code failed;
        for (const std::string& file : {pdf, floorPdf})
            if (!std::filesystem::copy_file(file, keep / std::filesystem::path(file).filename(),
                                            std::filesystem::copy_options::overwrite_existing,
                                            failed))
                return state.SkipWithError(("the PDF was not kept: " + failed.message()).c_str());
    }
    std::filesystem::remove(pdf);
    std::filesystem::remove(floorPdf);
}

constexpr benchmark::TimeUnit kMs = benchmark::kMillisecond;
#define FIVE Repetitions(5)->ReportAggregatesOnly(true)->Unit(kMs)

BENCHMARK(ReportPacingFloor)->Arg(1000)->Arg(10000)->FIVE->Iterations(1)->UseManualTime();
BENCHMARK(ReportGeneration)->Arg(1000)->Arg(10000)->FIVE->Iterations(1)->UseRealTime();
BENCHMARK(ReportPeakMemory)->Arg(10000)->Iterations(1)->Unit(kMs)->UseRealTime();
BENCHMARK(ReportCancel)->FIVE->Iterations(1)->UseManualTime();
BENCHMARK(PreviewOpen)->FIVE->Iterations(1)->UseManualTime();
BENCHMARK(PageTurn100)->FIVE->Iterations(1)->UseManualTime();
BENCHMARK(PageTurn300)->FIVE->Iterations(1)->UseManualTime();
BENCHMARK(Thumbnails10x10)->FIVE->Iterations(1)->UseManualTime();
BENCHMARK(ThumbnailPaintFloor)->FIVE->Iterations(1)->UseManualTime();
// Two iterations a repetition: each of the two goes first once in every one.
BENCHMARK(PdfOf2000Pages)->FIVE->Iterations(2)->UseManualTime();

}  // namespace

bool printListingByStudent() {
    LEDGERQUILL.USED = 0;
    {
        DesktopListingUser desktop;
        printReport(0);  // by student
    }
    return GLOBALRESPONSE == RequestCompleted && user().takeFailures().empty();
}

}  // namespace bench
