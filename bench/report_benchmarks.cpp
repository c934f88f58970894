// The listings and the preview: a whole listing behind its progress window, each tick of it,
// Cancel, the preview opening over 2,000 pages, a page turn, a screen of 10 x 10 thumbnails and
// 2,000 pages to PDF. The listing runs on the scripted teacher's virtual clock, so the figures
// are the program's own work: the waiting between ticks costs nothing here, and on a real clock
// it is the pacing floor (entries / 25 ticks of 10 ms) that any correct listing spends.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/data_files.h"
#include "bench/harness.h"
#include "common/page_queue.h"
#include "common/request.h"
#include "data/ledgerquill.h"
#include "platform/qt/internal/page_painter.h"
#include "platform/qt/internal/widgets.h"
#include "platform/qt/internal/window_impl.h"
#include "platform/runtime/report.h"
#include "platform/runtime/window.h"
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

bool inProgress() {
    return rt::currentWindow() && rt::currentWindow()->caption() == "Generating Report";
}

// Paints what the current window has to show now, as the screen would before the next input.
void paintNow() {
    rt::Window* w = rt::currentWindow();
    if (w && w->impl().top) w->impl().top->repaint();
}

bool scriptFailed(benchmark::State& state) {
    const auto failures = user().takeFailures();
    if (failures.empty()) return false;
    state.SkipWithError(("scripted user: " + failures.front()).c_str());
    return true;
}

// Ticks the progress window until the listing is done, noting how long each tick took; then
// leaves the preview with Exit.
void tickThrough(std::vector<double>& ticks, Clock::time_point& last) {
    user().then([&ticks, &last] {
        if (inProgress()) {
            ticks.push_back(since(last));
            last = Clock::now();
            user().advance(10);
            return tickThrough(ticks, last);
        }
        if (rt::currentWindow()->caption() == "Report Preview") user().click(FEQ::EXIT);
    });
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}

// A listing by student from the click to its return after the preview, and each of its ticks.
void ReportGeneration(benchmark::State& state) {
    const auto entries = static_cast<std::size_t>(state.range(0));
    LEDGERQUILLFILE = dataFile(entries);
    std::vector<double> ticks;
    const double peakBefore = peakResidentMb();
    for (auto _ : state) {
        ticks.clear();
        LEDGERQUILL.USED = 0;
        Clock::time_point last = Clock::now();
        // The first step is the progress window after its priming read; the ticks follow.
        user().then([&last] { last = Clock::now(); });
        tickThrough(ticks, last);
        STUDENTREPORT();
        if (GLOBALRESPONSE != RequestCompleted) state.SkipWithError("the listing did not complete");
        if (scriptFailed(state)) return;
    }
    // The first "tick" noted is the step before the first advance.
    if (!ticks.empty()) ticks.erase(ticks.begin());
    state.counters["ticks"] = static_cast<double>(ticks.size());
    state.counters["tick_median_ms"] = percentile(ticks, 0.5) * 1e3;
    state.counters["tick_p99_ms"] = percentile(ticks, 0.99) * 1e3;
    state.counters["peak_growth_MB"] = peakResidentMb() - peakBefore;
}

// What any listing spends on a real clock: one 10 ms tick for each 25 entries.
void ReportPacingFloor(benchmark::State& state) {
    const auto entries = state.range(0);
    for (auto _ : state) state.SetIterationTime(static_cast<double>((entries + 24) / 25) * 0.010);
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
            user().click(FEQ::PROGRESS_CANCEL);
        };
        user().then(step);
        STUDENTREPORT();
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
    static Pages pages;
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
            user().click(FEQ::EXIT);
        });
        REPORTPREVIEW(pages.queue);
        state.SetIterationTime(opened);
        if (scriptFailed(state)) return;
    }
}

// Next Page at a zoom, from the click to the new page painted; the median of 20 turns.
void pageTurn(benchmark::State& state, int zoomItem) {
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
            if (turns.size() == 20) return user().click(FEQ::EXIT);
            clicked = Clock::now();
            user().click(FEQ::NEXT);
            user().then(turn);
        };
        user().then(turn);
        REPORTPREVIEW(pages.queue);
        state.SetIterationTime(percentile(turns, 0.5));
        if (scriptFailed(state)) return;
    }
}
void PageTurn100(benchmark::State& state) {
    pageTurn(state, FEQ::ZOOM100);
}
void PageTurn300(benchmark::State& state) {
    pageTurn(state, FEQ::ZOOM300);
}

// A grid of 10 x 10 built and painted, from Enter in Down to the screen painted.
void Thumbnails10x10(benchmark::State& state) {
    Pages& pages = twoThousandPages();
    for (auto _ : state) {
        Clock::time_point entered;
        double shown = 0;
        user().then([&] {
            user().replace(FEQ::PAGESACROSS, "10");
            user().press(FEQ::PAGESACROSS, rt::Key::Enter);
        });
        user().then([&] {
            paintNow();
            user().replace(FEQ::PAGESDOWN, "10");
            entered = Clock::now();
            user().press(FEQ::PAGESDOWN, rt::Key::Enter);
        });
        user().then([&] {
            paintNow();
            shown = since(entered);
            user().click(FEQ::EXIT);
        });
        REPORTPREVIEW(pages.queue);
        state.SetIterationTime(shown);
        if (scriptFailed(state)) return;
    }
}

// The least a 10 x 10 screen needs: 100 pages read and painted at a thumbnail's size.
void ThumbnailPaintFloor(benchmark::State& state) {
    Pages& pages = twoThousandPages();
    const std::vector<std::string>& files = pages.report.pageFiles();
    QImage image(140, 180, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        for (int i = 0; i < 100; ++i) {
            rt::PageFile page;
            rt::readPageFile(files[static_cast<std::size_t>(i)], page);
            image.fill(Qt::white);
            QPainter painter(&image);
            rt::qt::paintPage(painter, page, QRectF(0, 0, image.width(), image.height()));
        }
        state.SetIterationTime(since(start));
    }
}

void PdfOf2000Pages(benchmark::State& state) {
    Pages& pages = twoThousandPages();
    const std::string pdf = workFolder() + "/report.pdf";
    for (auto _ : state)
        if (!pages.report.savePdf(pdf)) return state.SkipWithError("the PDF was not written");
    std::filesystem::remove(pdf);
}

constexpr benchmark::TimeUnit kMs = benchmark::kMillisecond;
#define FIVE Repetitions(5)->ReportAggregatesOnly(true)->Unit(kMs)

BENCHMARK(ReportPacingFloor)->Arg(1000)->Arg(10000)->FIVE->Iterations(1)->UseManualTime();
BENCHMARK(ReportGeneration)->Arg(1000)->Arg(10000)->FIVE->Iterations(1)->UseRealTime();
BENCHMARK(ReportCancel)->FIVE->Iterations(1)->UseManualTime();
BENCHMARK(PreviewOpen)->FIVE->Iterations(1)->UseManualTime();
BENCHMARK(PageTurn100)->FIVE->Iterations(1)->UseManualTime();
BENCHMARK(PageTurn300)->FIVE->Iterations(1)->UseManualTime();
BENCHMARK(ThumbnailPaintFloor)->FIVE->Iterations(1)->UseManualTime();
BENCHMARK(Thumbnails10x10)->FIVE->Iterations(1)->UseManualTime();
BENCHMARK(PdfOf2000Pages)->FIVE->Iterations(1)->UseRealTime();

}  // namespace
}  // namespace bench
