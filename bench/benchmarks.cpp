// The main window's heavy steps against what SQLite alone needs for the same work. Each program
// benchmark has a floor of the same name followed by "Floor" (or a shared one, see main.cpp);
// the table printed at the end divides the two.

#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <type_traits>
#include <vector>

#include "bench/data_files.h"
#include "bench/floors.h"
#include "bench/harness.h"
#include "bench/in_turns.h"
#include "bench/memory_probe.h"
#include "bench/start_platform.h"
#include "browse/globals.h"
#include "browse/main_window_impl.h"
#include "browse/queues.h"
#include "common/equates.h"
#include "data/ledgerquill.h"
#include "platform/runtime/error.h"
#include "platform/runtime/ini.h"
#include "platform/runtime/text.h"
#include "platform/runtime/user.h"
#include "platform/testing/scripted_user.h"
#include "tests/support/fuse_mount.h"

namespace bench {
namespace {

constexpr const char* kSaveChapter = "Mystery";

void perEntry(benchmark::State& state, std::size_t entries) {
    state.SetComplexityN(static_cast<std::int64_t>(entries));
    state.counters["entries"] = static_cast<double>(entries);
    state.counters["per_entry"] = benchmark::Counter(
        static_cast<double>(entries),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

bool scriptFailed(benchmark::State& state) {
    const auto failures = user().takeFailures();
    if (failures.empty()) return false;
    state.SkipWithError(("scripted user: " + failures.front()).c_str());
    return true;
}

// ---- loading ----------------------------------------------------------------------------------

void LoadFloor(benchmark::State& state) {
    const auto entries = static_cast<std::size_t>(state.range(0));
    const std::string& path = dataFile(entries);
    std::size_t read = 0;
    for (auto _ : state) read = openScanSortClose(path);
    if (read != entries + 1) state.SkipWithError("the floor read another count of records");
    perEntry(state, entries);
}

// The whole load of OPENLEDGERQUILL, from the open to the first entry shown, and the close that
// comes before the next one, beside the floor's. The toolkit's painting afterwards is left out of
// the time (about 10 ms whatever the size).
void Load(benchmark::State& state) {
    const auto entries = static_cast<std::size_t>(state.range(0));
    const std::string& path = dataFile(entries);
    MainWindow& w = mainWindow();
    loadIntoWindow(path);
    LEDGERQUILL.close();
    std::size_t read = 0;
    inTurns(
        state,
        [&] {
            w.OPENLEDGERQUILL();
            LEDGERQUILL.close();
        },
        [&] { read = openScanSortClose(path); }, flushEvents);
    if (read != entries + 1) state.SkipWithError("the floor read another count of records");
    if (ALLQUEUE.records() != entries) state.SkipWithError("the list does not hold every entry");
    if (CHAPTERQUEUE.records() != kChapterCount) state.SkipWithError("not every chapter was found");
    perEntry(state, entries);
    state.counters["peak_MB"] = peakResidentMb();
    scriptFailed(state);
}

// The load of a class file of the second version, beside the load of a first-version file of
// the same entries in the same run (the counter floor_s), which it must stay within 1.1 times of.
void LoadSecondVersion(benchmark::State& state) {
    const auto entries = static_cast<std::size_t>(state.range(0));
    const std::string& first = dataFile(entries);
    const std::string& second = dataFileOfVersion(entries, 2);
    MainWindow& w = mainWindow();
    const auto load = [&w](const std::string& path) {
        LEDGERQUILLFILE = path;
        w.OPENLEDGERQUILL();
        LEDGERQUILL.close();
    };
    loadIntoWindow(second);
    LEDGERQUILL.close();
    inTurns(
        state, [&] { load(second); }, [&] { load(first); }, flushEvents);
    if (ALLQUEUE.records() != entries) state.SkipWithError("the list does not hold every entry");
    perEntry(state, entries);
    scriptFailed(state);
}

// Every record read by the driver in physical order, from a second-version file and from a
// first-version one (floor_s) in turns: the decoding and checking of the packed records against
// the block copy of the fixed ones.
void ReadSecondVersion(benchmark::State& state) {
    const auto entries = static_cast<std::size_t>(state.range(0));
    LDQRecord record;
    const auto readAll = [&record](const std::string& path) {
        driver::File file(ledgerquillDeclaration(), &record, [&path] { return path; });
        file.open(driver::kReadOnlyDenyNone);
        std::size_t n = 0;
        file.set();
        for (file.next(); rt::errorCode() == 0; file.next()) ++n;
        file.close();
        return n;
    };
    const std::string& first = dataFile(entries);
    const std::string& second = dataFileOfVersion(entries, 2);
    std::size_t read = 0, floorRead = 0;
    inTurns(
        state, [&] { read = readAll(second); }, [&] { floorRead = readAll(first); }, [] {});
    if (read != entries + 1 || floorRead != read)
        state.SkipWithError("the versions read other counts of records");
    state.counters["bytes_v2"] = static_cast<double>(std::filesystem::file_size(second));
    state.counters["bytes_v1"] = static_cast<double>(std::filesystem::file_size(first));
    perEntry(state, entries);
}

// ---- find -------------------------------------------------------------------------------------

std::string findText(bool ignoreCase) {
    return ignoreCase ? kFindTextLower : kFindText;
}

void findFloor(benchmark::State& state, bool ignoreCase) {
    const auto entries = static_cast<std::size_t>(state.range(0));
    ScanConnection connection(dataFile(entries));
    // Find looks for the upper-case form when case is ignored.
    const std::string needle = ignoreCase ? rt::upper(kFindTextLower) : findText(false);
    std::size_t matches = 0;
    for (auto _ : state) matches = connection.find(needle, ignoreCase);
    perEntry(state, entries);
    state.counters["matches"] = static_cast<double>(matches);
}
void FindExactFloor(benchmark::State& state) {
    findFloor(state, false);
}
void FindIgnoreCaseFloor(benchmark::State& state) {
    findFloor(state, true);
}

// Find as the teacher runs it: the dialog answered with OK, the walk, the find tab, the first
// match shown with the text marked; beside the floor's find in the same file.
void find(benchmark::State& state, bool ignoreCase) {
    const auto entries = static_cast<std::size_t>(state.range(0));
    MainWindow& w = mainWindow();
    loadIntoWindow(dataFile(entries));
    ScanConnection floor(dataFile(entries));
    const std::string needle = ignoreCase ? rt::upper(kFindTextLower) : findText(false);
    std::size_t floorMatches = 0;
    inTurns(
        state,
        [&] {
            FINDSTRING = findText(ignoreCase);
            IGNORECASE = ignoreCase ? 1 : 0;
            user().then([] { user().click(DialogFeq::OK); });
            w.find();
        },
        [&] { floorMatches = floor.find(needle, ignoreCase); }, flushEvents);
    if (PENDINGFIND == 0) state.SkipWithError("no find tab");
    if (TABQUEUE.records() != floorMatches)
        state.SkipWithError("the program and the floor found another count of entries");
    perEntry(state, entries);
    state.counters["matches"] = static_cast<double>(TABQUEUE.records());
    w.removeFindTab();
    scriptFailed(state);
}
void FindExact(benchmark::State& state) {
    find(state, false);
}
void FindIgnoreCase(benchmark::State& state) {
    find(state, true);
}

// Find as the teacher runs it in a class file of the second version, beside the same find in a
// first-version file of the same entries (floor_s), in turns; it must stay within 1.1 times of
// it. The window's file is opened again before each find, in both turns alike (a local open,
// without a walk), so that each version is searched by the program with its own layout; the two
// files hold their entries at the same positions.
void findSecondVersion(benchmark::State& state, bool ignoreCase) {
    const auto entries = static_cast<std::size_t>(state.range(0));
    const std::string& first = dataFile(entries);
    const std::string& second = dataFileOfVersion(entries, 2);
    MainWindow& w = mainWindow();
    loadIntoWindow(first);
    const auto findIn = [&w, ignoreCase](const std::string& path) {
        LEDGERQUILL.close();
        LEDGERQUILLFILE = path;
        LEDGERQUILL.open();
        FINDSTRING = findText(ignoreCase);
        IGNORECASE = ignoreCase ? 1 : 0;
        user().then([] { user().click(DialogFeq::OK); });
        w.find();
        return TABQUEUE.records();
    };
    std::size_t found = 0, floorFound = 0;
    inTurns(
        state, [&] { found = findIn(second); }, [&] { floorFound = findIn(first); }, flushEvents);
    if (PENDINGFIND == 0) state.SkipWithError("no find tab");
    if (found == 0 || found != floorFound)
        state.SkipWithError("the versions found other counts of entries");
    perEntry(state, entries);
    state.counters["matches"] = static_cast<double>(found);
    w.removeFindTab();
    scriptFailed(state);
}
void FindExactSecondVersion(benchmark::State& state) {
    findSecondVersion(state, false);
}
void FindIgnoreCaseSecondVersion(benchmark::State& state) {
    findSecondVersion(state, true);
}

// The find dialog alone, opened and answered with OK: the part of Find that does not depend on
// the file.
void FindDialog(benchmark::State& state) {
    mainWindow();
    for (auto _ : state) {
        FINDSTRING = kFindText;
        user().then([] { user().click(DialogFeq::OK); });
        GETFINDSTRING();
        flushEvents();
    }
    scriptFailed(state);
}

// The visible rows of the main window's list painted again, as on a scroll, a new selection or
// the window becoming active again (at 10,000 entries; the cost is that of the rows in sight).
void ListPaint(benchmark::State& state) {
    mainWindow();
    loadIntoWindow(dataFile(10000));
    flushEvents();
    int rows = 0;
    for (auto _ : state) rows = repaintBookList();
    if (rows == 0) state.SkipWithError("the list of entries is not showing");
    state.counters["rows"] = rows;
}

// ---- List by Title ----------------------------------------------------------------------------

void ScanFloor(benchmark::State& state) {
    const auto entries = static_cast<std::size_t>(state.range(0));
    ScanConnection connection(dataFile(entries));
    std::size_t read = 0;
    for (auto _ : state) read = connection.scan();
    if (read != entries + 1) state.SkipWithError("the floor read another count of records");
    perEntry(state, entries);
}

// Ticking and unticking List by Title on the ALL tab: the file read again and the list re-sorted.
void ListByTitleReload(benchmark::State& state) {
    const auto entries = static_cast<std::size_t>(state.range(0));
    MainWindow& w = mainWindow();
    loadIntoWindow(dataFile(entries));
    for (auto _ : state) {
        LISTBYTITLE = LISTBYTITLE == 1 ? 0 : 1;
        w.listByTitleReload();
        state.PauseTiming();
        flushEvents();
        state.ResumeTiming();
    }
    if (ALLQUEUE.records() != entries) state.SkipWithError("the list does not hold every entry");
    perEntry(state, entries);
    LISTBYTITLE = 0;
    scriptFailed(state);
}

// ---- save -------------------------------------------------------------------------------------

void SaveFloor(benchmark::State& state) {
    const auto entries = static_cast<std::size_t>(state.range(0));
    SaveConnection connection(freshCopy(entries, "save-floor.svl"),
                              static_cast<std::int64_t>(entries / 2));
    for (auto _ : state) connection.save();
}

// A displayed entry in the middle of the list, edited, then saved: by SAVERECORD alone or by the
// Save command (which shows the entry again afterwards). The bare save of the floor runs beside
// it, in turns, each on a copy of its own in the same folder and with the same syncs per
// transaction.
void save(benchmark::State& state, bool chapterView, bool command) {
    const auto entries = static_cast<std::size_t>(state.range(0));
    MainWindow& w = mainWindow();
    loadIntoWindow(freshCopy(entries, "save.svl"));
    if (chapterView) showChapter(kSaveChapter);
    showRow(static_cast<int>(w.ACT.QUEUE->records() / 2));
    SaveConnection floor(freshCopy(entries, "save-floor-beside.svl"),
                         static_cast<std::int64_t>(entries / 2));
    const auto edit = [] {
        LDQ.COMMENTS[0] = LDQ.COMMENTS[0] == 'X' ? 'Y' : 'X';
        RECORDCHANGED = 1;
    };
    edit();
    int saved = 0;
    inTurns(
        state,
        [&] {
            if (command) {
                w.saveEntry();
                saved += RECORDCHANGED == 0;
            } else {
                saved += w.SAVERECORD() == MainWindow::Saved::Yes;
            }
        },
        [&] { floor.save(); },
        [&] {
            flushEvents();
            edit();
        });
    if (saved != static_cast<int>(state.iterations())) state.SkipWithError("a save did not happen");
    if (CURRENTTEXT != (chapterView ? kSaveChapter : "ALL"))
        state.SkipWithError("the view changed");
    loadIntoWindow(dataFile(1000));  // lets go of the grown copy
    scriptFailed(state);
}
void SaveRecordChapterView(benchmark::State& state) {
    save(state, true, false);
}
void SaveRecordAllView(benchmark::State& state) {
    save(state, false, false);
}
void SaveCommandChapterView(benchmark::State& state) {
    save(state, true, true);
}

// The queue work of a save alone, without the file: the entry's rows out, its new row in, its
// chapter looked up, the chapter view rebuilt and the entry selected again.
void saveInMemory(benchmark::State& state, bool chapterView) {
    const auto entries = static_cast<std::size_t>(state.range(0));
    MainWindow& w = mainWindow();
    loadIntoWindow(dataFile(entries));
    if (chapterView) showChapter(kSaveChapter);
    showRow(static_cast<int>(w.ACT.QUEUE->records() / 2));
    const std::int32_t position = LEDGERQUILL.position();
    for (auto _ : state) w.showSavedEntry(position);
    w.ACT.QUEUE->get(static_cast<std::size_t>(w.WINDOW.choice(MainFeq::BOOKLIST)));
    if (*w.ACT.POINTER != position) state.SkipWithError("the saved entry is not selected");
    if (ALLQUEUE.records() != entries) state.SkipWithError("the list lost or gained rows");
    flushEvents();
    scriptFailed(state);
}
void SaveInMemoryChapterView(benchmark::State& state) {
    saveInMemory(state, true);
}
void SaveInMemoryAllView(benchmark::State& state) {
    saveInMemory(state, false);
}

// ---- a whole start ---------------------------------------------------------------------------

struct Started {
    double mapped = -1;   // seconds from the spawn to the first window exposed
    double painted = -1;  // to the list painted with its rows
    double ended = -1;    // to the process reaped
    int status = -1;
};

// Spawns `argv` with `environment` added to this process's own and its standard output on a
// pipe, noting when each of the probe's lines arrives and when the process has ended.
Started spawnTimed(const std::vector<std::string>& argv,
                   const std::vector<std::string>& environment) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    for (const std::string& extra : environment) {
        const std::string name = extra.substr(0, extra.find('=') + 1);
        std::erase_if(env, [&name](const std::string& e) { return e.rfind(name, 0) == 0; });
        env.push_back(extra);
    }
    std::vector<char*> args, envp;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    args.push_back(nullptr);
    envp.push_back(nullptr);
    int out[2];
    if (::pipe(out) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    Started started;
    const auto t0 = std::chrono::steady_clock::now();
    const auto since = [t0] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    };
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (rc != 0) {
        ::close(out[0]);
        return {};
    }
    std::string said;
    char chunk[64];
    for (ssize_t n; (n = ::read(out[0], chunk, sizeof chunk)) > 0;) {
        said.append(chunk, static_cast<std::size_t>(n));
        if (started.mapped < 0 && said.find("mapped\n") != std::string::npos)
            started.mapped = since();
        if (started.painted < 0 && said.find("painted\n") != std::string::npos)
            started.painted = since();
    }
    ::close(out[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    started.ended = since();
    started.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return started;
}

// The program started on a class of `entries`, named in its settings as the last file opened.
Started startProgram(std::size_t entries) {
    const std::string copy = "start-" + std::to_string(entries) + ".svl";
    const std::string path = workFolder() + "/" + copy;
    if (!std::filesystem::exists(path)) freshCopy(entries, copy);
    const std::string config = workFolder() + "/start-config-" + std::to_string(entries);
    std::filesystem::create_directories(config + "/Scrivelander");
    std::ofstream(config + "/Scrivelander/Scrivelander.INI")
        << "[CurrentFile]\nLedgerquillFile=" << path << "\n";
    return spawnTimed({SCRIVELANDER_APP},
                      {"SCRIVELANDER_START_PROBE=1", "XDG_CONFIG_HOME=" + config, startPlatform()});
}

// A whole start of the program, from the spawn to its window mapped (StartMapped) or to its list
// painted with the class loaded (StartPainted, beside the floors), the bare program that loads
// the class and ends (StartFloor) and the bare list view (StartListFloor), each in a process of
// its own.
double floorStart(std::size_t entries) {
    const Started s = spawnTimed({SCRIVELANDER_START_FLOOR, dataFile(entries)}, {});
    return s.status == 0 ? s.ended : -1;
}

// One process started in each iteration; `start` gives its time, negative if it never got there.
template <class Start>
void eachStart(benchmark::State& state, Start&& start) {
    const auto entries = static_cast<std::size_t>(state.range(0));
    for (auto _ : state) {
        const double seconds = start(entries);
        if (seconds < 0) return state.SkipWithError("the process did not get there");
        state.SetIterationTime(seconds);
    }
    perEntry(state, entries);
}
void StartFloor(benchmark::State& state) {
    eachStart(state, floorStart);
}
void StartMapped(benchmark::State& state) {
    eachStart(state, [](std::size_t entries) { return startProgram(entries).mapped; });
}
// The bare toolkit program that loads the class and paints its first rows in a list view.
double listFloorStart(std::size_t entries) {
    return spawnTimed({SCRIVELANDER_START_LIST_FLOOR, dataFile(entries)}, {startPlatform()})
        .painted;
}
void StartListFloor(benchmark::State& state) {
    eachStart(state, listFloorStart);
}
// The program's start beside both floors, the three in a turning order (each of them first in
// every third iteration, counted across the repetitions) so the machine's moods fall on all
// alike: floor_s is the bare load's, list_floor_s the bare list view's.
void StartPainted(benchmark::State& state) {
    const auto entries = static_cast<std::size_t>(state.range(0));
    static int turn = 0;
    bool reached = true;
    double floorSeconds = 0, listFloorSeconds = 0;
    for (auto _ : state) {
        turn = (turn + 1) % 3;
        double program = 0;
        for (int k = 0; k < 3; ++k) {
            double seconds = 0;
            switch ((turn + k) % 3) {
                case 0:
                    seconds = program = startProgram(entries).painted;
                    break;
                case 1:
                    floorSeconds += seconds = floorStart(entries);
                    break;
                default:
                    listFloorSeconds += seconds = listFloorStart(entries);
                    break;
            }
            reached = reached && seconds >= 0;
        }
        state.SetIterationTime(std::max(program, 0.0));
    }
    if (!reached) state.SkipWithError("the process did not get there");
    state.counters["floor_s"] =
        benchmark::Counter(floorSeconds, benchmark::Counter::kAvgIterations);
    state.counters["list_floor_s"] =
        benchmark::Counter(listFloorSeconds, benchmark::Counter::kAvgIterations);
    perEntry(state, entries);
}

// ---- a class on a share ----------------------------------------------------------------------

// The open of a class file through a FUSE mount of the work folder, where the driver reads the
// whole file for the damage of two writers, in turns with the open of the same file on the local
// disk, where it reads nothing of the kind (floor_s). The difference is what the check adds.
void OpenOnAShare(benchmark::State& state) {
    const auto entries = static_cast<std::size_t>(state.range(0));
    const std::string& local = dataFile(entries);
    if (const std::string why = testing_support::fuseMissing(); !why.empty())
        return state.SkipWithError(why.c_str());
    const testing_support::FuseMount share(workFolder(), workFolder() + "-share");
    if (!share.up()) return state.SkipWithError("bindfs did not mount the work folder");
    const std::string shared = share.file(std::filesystem::path(local).filename().string());
    LDQRecord record;
    std::string name;
    driver::File file(ledgerquillDeclaration(), &record, [&] { return name; });
    bool opened = true;
    const auto openClose = [&](const std::string& path) {
        name = path;
        file.open(driver::kReadOnlyDenyNone);
        opened = opened && rt::errorCode() == 0;
        file.close();
    };
    inTurns(
        state, [&] { openClose(shared); }, [&] { openClose(local); }, [] {});
    if (!opened) state.SkipWithError("the file did not open");
    perEntry(state, entries);
}

// ---- memory -----------------------------------------------------------------------------------

// Peak memory of a process that opens the window and loads the file, and nothing else.
void PeakMemory(benchmark::State& state) {
    const auto entries = static_cast<std::size_t>(state.range(0));
    const std::string& path = dataFile(entries);
    // The file must not be open here: the probe's start would find it in use.
    loadIntoWindow(dataFile(1000));
    ProbeResult result;
    for (auto _ : state) result = runMemoryProbe(path);
    if (!result.ok) state.SkipWithError("the memory probe failed");
    state.counters["window_MB"] = result.windowMb;
    state.counters["loaded_MB"] = result.loadedMb;
    state.counters["rows"] = static_cast<double>(result.rows);
}

constexpr benchmark::TimeUnit kMs = benchmark::kMillisecond;

#define SIZES Arg(1000)->Arg(10000)->Arg(100000)
// The steps that grow with the class, followed to a class three times the largest one above.
#define GROWING SIZES->Arg(300000)
// Five runs of each figure, reported by their median.
#define MEDIAN_OF_FIVE Repetitions(5)->ReportAggregatesOnly(true)->MinTime(0.1)->Unit(kMs)
#define TIMED(name) BENCHMARK(name)->SIZES->MEDIAN_OF_FIVE->UseRealTime()
#define TIMED_GROWING(name) BENCHMARK(name)->GROWING->MEDIAN_OF_FIVE->UseRealTime()
#define PROCESS(name)                \
    BENCHMARK(name)                  \
        ->GROWING->Repetitions(5)    \
        ->ReportAggregatesOnly(true) \
        ->Iterations(1)              \
        ->Unit(kMs)                  \
        ->UseManualTime()

// Timed beside their floor (see inTurns).
#define BESIDE(name) BENCHMARK(name)->GROWING->MEDIAN_OF_FIVE->UseManualTime()

TIMED_GROWING(LoadFloor);
BESIDE(Load);
BESIDE(LoadSecondVersion);
BESIDE(ReadSecondVersion);
TIMED_GROWING(FindExactFloor);
BESIDE(FindExact);
TIMED_GROWING(FindIgnoreCaseFloor);
BESIDE(FindIgnoreCase);
BESIDE(FindExactSecondVersion);
BESIDE(FindIgnoreCaseSecondVersion);
BENCHMARK(FindDialog)->MEDIAN_OF_FIVE->UseRealTime();
BENCHMARK(ListPaint)->MEDIAN_OF_FIVE->UseRealTime();
TIMED(ScanFloor);
TIMED(ListByTitleReload);
TIMED_GROWING(SaveFloor);
// Saves wait for the disk, whose time varies more than anything else measured here: more runs.
#define PAIRED(name)                 \
    BENCHMARK(name)                  \
        ->GROWING->Repetitions(9)    \
        ->ReportAggregatesOnly(true) \
        ->MinTime(0.2)               \
        ->Unit(kMs)                  \
        ->UseManualTime()
PAIRED(SaveRecordChapterView);
PAIRED(SaveRecordAllView);
PAIRED(SaveCommandChapterView);
TIMED(SaveInMemoryChapterView);
TIMED(SaveInMemoryAllView);
PROCESS(StartFloor);
PROCESS(StartListFloor);
PROCESS(StartMapped);
PROCESS(StartPainted);
BENCHMARK(OpenOnAShare)->Arg(10000)->Arg(100000)->MEDIAN_OF_FIVE->UseManualTime();
BENCHMARK(PeakMemory)->Arg(100000)->Arg(300000)->Iterations(1)->Unit(kMs)->UseRealTime();

}  // namespace
}  // namespace bench
