/*
 * Collects the times and counters of finished benchmark runs and, at the end, prints them beside
 * their floors and targets. ReportRuns fills figures_ under keys such as "Load/10000"; Finalize
 * reads that map, so it has to come after the last ReportRuns. In the table, a row of kPairs
 * selects entries by function name and takes its floor either from a counter of the same entry or
 * from another entry with the same arguments. Lines on memory, growth, ticks and PDF size follow
 * when their entries are present. A missed target is printed as NO and has no other effect here.
 */
#include "bench/ratio_report.h"

#include <cstdio>
#include <string>

#include "bench/start_platform.h"

namespace bench {
namespace {

// One row of the comparison table. A program may have several rows: StartPainted has two, so each
// of its entries is printed twice, once against floor_s and once against list_floor_s.
struct Pair {
    const char* program;
    const char* floor;         // nullptr: an absolute target only
    const char* floorCounter;  // the floor measured beside the program, as its counter
    double ratioTarget;        // 0: none
    std::size_t targetFrom;    // the ratio target holds from this many entries on (0: all sizes)
    double absoluteTarget;     // seconds, 0: none
    const char* note;
};

// Which floor each program benchmark is divided by, and what it must stay under.
constexpr Pair kPairs[] = {
    {"Load", "LoadFloor", "floor_s", 1.3, 10000, 0,
     "OPENLEDGERQUILL vs open + scan in place + sort + close"},
    {"LoadSecondVersion", "LoadSecondVersion", "floor_s", 1.1, 10000, 0,
     "OPENLEDGERQUILL of a second-version file vs of a first-version one"},
    {"ReadSecondVersion", "ReadSecondVersion", "floor_s", 1.1, 10000, 0,
     "the driver's walk of a second-version file vs of a first-version one"},
    {"FindExact", "FindExactFloor", "floor_s", 1.3, 10000, 0, "find(), dialog included"},
    {"FindIgnoreCase", "FindIgnoreCaseFloor", "floor_s", 1.3, 10000, 0, "find(), dialog included"},
    {"FindExactSecondVersion", "FindExactSecondVersion", "floor_s", 1.1, 10000, 0,
     "find() in a second-version file vs in a first-version one"},
    {"FindIgnoreCaseSecondVersion", "FindIgnoreCaseSecondVersion", "floor_s", 1.1, 10000, 0,
     "find() in a second-version file vs in a first-version one"},
    {"ListPaint", nullptr, nullptr, 0, 0, 0, "the list's visible rows painted again"},
    {"ListByTitleReload", "ScanFloor", nullptr, 0, 0, 0, "reload vs one scan of the open file"},
    {"SaveRecordChapterView", "SaveFloor", "floor_s", 1.2, 0, 0,
     "SAVERECORD vs rewrite + append transaction"},
    {"SaveRecordAllView", "SaveFloor", "floor_s", 1.2, 0, 0,
     "SAVERECORD vs rewrite + append transaction"},
    {"SaveCommandChapterView", "SaveFloor", "floor_s", 0, 0, 0,
     "Save command (SAVERECORD + DISPLAYSELECTION)"},
    {"SaveInMemoryChapterView", nullptr, nullptr, 0, 0, 0, "queue work of a save, chapter view"},
    {"SaveInMemoryAllView", nullptr, nullptr, 0, 0, 0, "queue work of a save, ALL view"},
    {"StartMapped", nullptr, nullptr, 0, 0, 0.050, "exec to the main window exposed"},
    {"StartPainted", "StartFloor", "floor_s", 1.6, 100000, 0,
     "exec to the list painted vs a bare load program"},
    {"StartPainted", "StartListFloor", "list_floor_s", 1.2, 0, 0,
     "exec to the list painted vs a bare list view"},
    {"ReportGeneration", "ReportPacingFloor", nullptr, 1.1, 0, 0,
     "listing by student on the system clock vs its pacing"},
    {"ReportCancel", nullptr, nullptr, 0, 0, 0.020, "Cancel to the listing's return"},
    {"PreviewOpen", nullptr, nullptr, 0, 0, 0.300, "2,000 pages, first screen painted"},
    {"PageTurn100", nullptr, nullptr, 0, 0, 0.030, "Next at 100 %, painted"},
    {"PageTurn300", nullptr, nullptr, 0, 0, 0.060, "Next at 300 %, painted"},
    {"Thumbnails10x10", "ThumbnailPaintFloor", nullptr, 0, 0, 0.100,
     "vs 90 page files read, 100 painted"},
    {"PdfOf2000Pages", "PdfFloor", "floor_s", 1.2, 0, 0,
     "savePdf of 2,000 pages vs a bare PDF writer"},
    {"Backup", "BackupFloor", "floor_s", 1.2, 0, 0,
     "keepBackup of the open class vs read/write copy + one fsync"},
    {"SpreadsheetExport", "csv_floor_write", "floor_s", 1.5, 0, 0,
     "CSV of the entries vs a plain C writer"},
    {"SpreadsheetImport", "csv_floor_read", "floor_s", 1.5, 0, 0,
     "entries from the CSV vs a plain C parser"},
    {"CollationKeys", "ucol_getSortKey", "floor_s", 0, 0, 0.200,
     "100,000 padded names' keys vs the library's on ready UTF-16 (2 us a name)"},
    {"CaseFolderFindAscii", "findIgnoringCase", "floor_s", 0, 0, 0,
     "100,000 fields, full folding (UTF-8) vs Windows-1252"},
    {"CaseFolderFindNonAscii", "findIgnoringCase", "floor_s", 0, 0, 0,
     "100,000 fields, full folding (UTF-8) vs Windows-1252"},
};

// The name an entry is stored and looked up under, such as "Load/10000", or the bare function name
// when there are no arguments. Iteration and repetition settings are separate fields of run_name
// and stay out of the key, so the lookups by fixed name in Finalize still match when those
// settings change.
std::string key(const benchmark::BenchmarkReporter::Run& run) {
    std::string k = run.run_name.function_name;
    if (!run.run_name.args.empty()) k += "/" + run.run_name.args;
    return k;
}

// Keeps the leading slash, "/10000" for "Load/10000", so that the result can be appended to a
// floor's name as it is.
std::string argsOf(const std::string& k) {
    const auto slash = k.find('/');
    return slash == std::string::npos ? std::string() : k.substr(slash);
}

// The first argument as a number: 10000 for "Load/10000", 0 without arguments. std::stoul throws
// when the text after the slash does not begin with a number, so a benchmark whose row has a ratio
// target needs a plain numeric first argument.
std::size_t sizeOf(const std::string& k) {
    const std::string args = argsOf(k);
    return args.empty() ? 0 : std::stoul(args.substr(1));
}

std::string functionOf(const std::string& k) {
    return k.substr(0, k.find('/'));
}

// Milliseconds with three decimals and no unit: 0.0005 s becomes "0.500".
std::string ms(double seconds) {
    char out[32];
    std::snprintf(out, sizeof out, "%.3f", seconds * 1e3);
    return out;
}

}  // namespace

// May be called many times before Finalize; the figures add up in the map across the calls.
void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
        // A failed run leaves no entry, so its row is missing from the table instead of showing a
        // meaningless time.
        if (run.error_occurred) continue;
        // Of the aggregates only the median is kept; a mean or a standard deviation stored under
        // the same key would overwrite it.
        if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
        Figures& f = figures_[key(run)];
        // The library gives the time per iteration in the run's own unit; dividing by the unit's
        // multiplier brings it to seconds. A run of 5 ms gives 5 / 1000 = 0.005.
        const double seconds =
            run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
        // A median replaces what single runs have left and then shuts later single runs out,
        // whichever order they arrive in. Without a median the last single run stands, as for a
        // benchmark registered without repetitions such as ReportPeakMemory.
        if (run.run_type == Run::RT_Aggregate) {
            f.seconds = seconds;
            f.median = true;
            for (const auto& [name, counter] : run.counters) f.counters[name] = counter.value;
        } else if (!f.median) {
            f.seconds = seconds;
            for (const auto& [name, counter] : run.counters) f.counters[name] = counter.value;
        }
    }
}

void RatioReporter::Finalize() {
    ConsoleReporter::Finalize();
    std::printf("\n%-34s %12s %12s %8s %8s  %s\n", "benchmark", "time ms", "floor ms", "ratio",
                "target", "met");
    // FindDialog takes no arguments, so one entry serves the Find rows of every size.
    const auto dialog = figures_.find("FindDialog");
    for (const Pair& p : kPairs) {
        for (const auto& [k, f] : figures_) {
            // The whole function name is compared, so the row for FindExact does not pick up
            // FindExactSecondVersion.
            if (functionOf(k) != p.program) continue;
            std::string floorText = "-", ratioText = "-", targetText = "-", met = "";
            if (p.floor) {
                // The floor must have run with the same arguments. ReportGeneration/10000 looks up
                // ReportPacingFloor/10000, which is 400 ticks of 10 ms, or 4 s; with a target of
                // 1.1 the listing may take 4.4 s.
                const auto fl = figures_.find(p.floor + argsOf(k));
                // A floor measured beside the program, in the same iterations, is the one its
                // ratio is taken to; the floor's own benchmark is shown for comparison only.
                double floorSeconds = fl != figures_.end() ? fl->second.seconds : 0;
                // A row that names a counter does not fall back on the floor's own benchmark: when
                // the counter is absent the floor becomes 0 and the columns keep their dashes.
                if (p.floorCounter) {
                    const auto c = f.counters.find(p.floorCounter);
                    floorSeconds = c != f.counters.end() ? c->second : 0;
                }
                // Zero stands for a floor that was not measured, and is kept out of the division.
                if (floorSeconds > 0) {
                    const double ratio = f.seconds / floorSeconds;
                    char r[32];
                    std::snprintf(r, sizeof r, "%.2f", ratio);
                    floorText = ms(floorSeconds);
                    ratioText = r;
                    // Below targetFrom the ratio is still shown, but without a target or verdict:
                    // Load/1000 has a dash where Load/10000 has 1.30. The unrounded ratio is
                    // compared, so 1.304 prints as 1.30 and is still a NO.
                    if (p.ratioTarget > 0 && sizeOf(k) >= p.targetFrom) {
                        std::snprintf(r, sizeof r, "%.2f", p.ratioTarget);
                        targetText = r;
                        met = ratio <= p.ratioTarget ? "yes" : "NO";
                    }
                    // Find without its dialog: the walk and the find tab alone.
                    if (dialog != figures_.end() && functionOf(k).rfind("Find", 0) == 0) {
                        // The verdict stays with the full time; this only adds a remark. With a
                        // find of 12 ms, a dialog of 2 ms and a floor of 8 ms, the ratio is 1.50
                        // and the remark gives 10 ms and 1.25.
                        const double walk = f.seconds - dialog->second.seconds;
                        std::snprintf(r, sizeof r, "%.2f", walk / floorSeconds);
                        met += std::string(" (without the dialog: ") + ms(walk) + " ms, ratio " +
                               r + ")";
                    }
                }
            }
            double absolute = p.absoluteTarget;
            // The queue work of a save: a tenth of a millisecond up to 10,000 entries, half a
            // millisecond at 100,000.
            if (functionOf(k).rfind("SaveInMemory", 0) == 0)
                absolute = argsOf(k) == "/100000" ? 0.0005 : 0.0001;
            // An absolute target replaces the target and verdict set from the ratio, while the
            // floor and ratio columns stay as they are.
            if (absolute > 0) {
                targetText = ms(absolute) + "ms";
                met = f.seconds <= absolute ? "yes" : "NO";
            }
            std::printf("%-34s %12s %12s %8s %8s  %s\n", k.c_str(), ms(f.seconds).c_str(),
                        floorText.c_str(), ratioText.c_str(), targetText.c_str(), met.c_str());
        }
    }
    // The dialog has no row in kPairs, so its time, already subtracted above, is shown here by
    // itself.
    if (dialog != figures_.end())
        std::printf("%-34s %12s\n", "FindDialog", ms(dialog->second.seconds).c_str());
    for (const auto& [k, f] : figures_) {
        // One Start entry is enough to print the platform, and the loop stops there so that the
        // line appears once.
        if (k.rfind("Start", 0) != 0) continue;
        std::printf("The starts ran on %s.\n", startPlatformText().c_str());
        break;
    }
    // The peak memory of a process that has loaded one of the largest classes, in megabytes.
    for (const char* name : {"PeakMemory/100000", "PeakMemory/300000"}) {
        const auto peak = figures_.find(name);
        if (peak == figures_.end()) continue;
        // Without the counter the row is left out, since a 0 would pass as a met target.
        const auto loaded = peak->second.counters.find("loaded_MB");
        if (loaded != peak->second.counters.end()) {
            char mb[32];
            std::snprintf(mb, sizeof mb, "%.1f MB", loaded->second);
            std::printf("%-34s %12s %12s %8s %8s  %s\n", name, mb, "-", "-", "150 MB",
                        loaded->second < 150 ? "yes" : "NO");
        }
    }
    // A load that grows with the file and no faster: 10 times the entries, at most 11 times the
    // time.
    const auto load10k = figures_.find("Load/10000");
    const auto load100k = figures_.find("Load/100000");
    if (load10k != figures_.end() && load100k != figures_.end() && load10k->second.seconds > 0) {
        // From 20 ms to 210 ms is 10.50x and meets the target.
        const double growth = load100k->second.seconds / load10k->second.seconds;
        std::printf("\nLoad growth from 10000 to 100000 entries: %.2fx (target 11x: %s)\n", growth,
                    growth <= 11 ? "yes" : "NO");
    }
    // From 100,000 to 300,000 entries, the load's growth beside its floor's.
    const auto load300k = figures_.find("Load/300000");
    if (load100k != figures_.end() && load300k != figures_.end()) {
        // A missing counter counts as 0, which the check on floor100k below keeps from becoming a
        // divisor.
        const auto floorOf = [](const Figures& f) {
            const auto c = f.counters.find("floor_s");
            return c == f.counters.end() ? 0.0 : c->second;
        };
        const double floor100k = floorOf(load100k->second), floor300k = floorOf(load300k->second);
        if (load100k->second.seconds > 0 && floor100k > 0)
            std::printf("Load growth from 100000 to 300000 entries: %.2fx, its floor's %.2fx\n",
                        load300k->second.seconds / load100k->second.seconds, floor300k / floor100k);
    }
    const auto memory = figures_.find("PeakMemory/100000");
    if (memory != figures_.end()) {
        const auto& c = memory->second.counters;
        const auto get = [&c](const char* name) {
            const auto it = c.find(name);
            return it == c.end() ? 0.0 : it->second;
        };
        std::printf(
            "\nPeak memory, own process, 100000 entries: window open %.1f MB, after the load %.1f "
            "MB "
            "(target 150 MB: %s)\n",
            get("window_MB"), get("loaded_MB"), get("loaded_MB") < 150 ? "yes" : "NO");
    }
    // A listing's ticks: up to 25 entries printed with their pages, or as many as 3 ms of work
    // allows, between two waits for the timer.
    for (const auto& [k, f] : figures_) {
        // Compared without arguments, so each size of listing that ran gets its own line.
        if (functionOf(k) != "ReportGeneration") continue;
        const auto get = [&f](const char* name) {
            const auto it = f.counters.find(name);
            return it == f.counters.end() ? 0.0 : it->second;
        };
        // The benchmark runs in repetitions, so these are medians of the counters: "longest" is
        // the median of the repetitions' longest ticks, not the longest of them all. The text ends
        // without a newline; the next block, or the end of the function, supplies it.
        std::printf(
            "\n%s ticks: %.0f, median %.3f ms (target 3 ms: %s), 99th percentile %.3f ms "
            "(target 8 ms: %s), longest %.3f ms, last tick to the preview %.3f ms",
            k.c_str(), get("ticks"), get("tick_median_ms"),
            get("tick_median_ms") < 3 ? "yes" : "NO", get("tick_p99_ms"),
            get("tick_p99_ms") < 8 ? "yes" : "NO", get("tick_max_ms"), get("finish_ms"));
    }
    const auto listing = figures_.find("ReportPeakMemory/10000");
    if (listing != figures_.end()) {
        const auto& c = listing->second.counters;
        // Both figures are needed because the target is on their difference: 60 MB loaded and 95
        // MB after the listing is a growth of 35 MB, whatever the total.
        const auto loaded = c.find("loaded_MB"), printed = c.find("listing_MB");
        if (loaded != c.end() && printed != c.end())
            std::printf(
                "\n\nPeak memory, own process, 10000 entries: loaded %.1f MB, after a "
                "listing by student %.1f MB, growth %.1f MB (target 50 MB: %s)",
                loaded->second, printed->second, printed->second - loaded->second,
                printed->second - loaded->second <= 50 ? "yes" : "NO");
    }
    // The PDF's size beside the floor's: no more than 1.2 times it.
    const auto pdf = figures_.find("PdfOf2000Pages");
    // The table row of this benchmark judges its time; here its size counters are judged, so one
    // can pass while the other fails.
    if (pdf != figures_.end()) {
        const auto& c = pdf->second.counters;
        const auto size = c.find("pdf_MB"), floor = c.find("floor_MB");
        if (size != c.end() && floor != c.end() && floor->second > 0) {
            const double ratio = size->second / floor->second;
            std::printf(
                "\n\nPDF of 2,000 pages: %.1f MB, the bare PDF writer's %.1f MB, ratio %.2f "
                "(target 1.2: %s)",
                size->second, floor->second, ratio, ratio <= 1.2 ? "yes" : "NO");
        }
    }
    // Ends the last line, as the blocks above begin with their newlines instead of closing with
    // one.
    std::printf("\n");
    std::fflush(stdout);
}

}  // namespace bench
