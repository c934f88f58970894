// A class's entries written as a spreadsheet file and read back from one, beside a plain C floor
// that writes and parses the same CSV from and into the same records (bench/csv_floor.c).

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "bench/csv_floor.h"
#include "bench/data_files.h"
#include "bench/in_turns.h"
#include "data/ledgerquill.h"
#include "data/spreadsheet.h"
#include "platform/driver/file.h"
#include "platform/driver/internal/record_codec.h"
#include "platform/runtime/calendar.h"
#include "platform/runtime/error.h"

namespace bench {
namespace {

// The live entries of the benchmarks' class file of that size, every seventh made awkward: a
// title to quote, a formula, an accent and line breaks in its report.
const std::vector<LDQRecord>& entriesOf(std::size_t entries) {
    // The one set kept between calls: asking again for the same count returns it without touching
    // the file. Another count refills this same vector, so a reference from an earlier call then
    // shows the new records.
    static std::vector<LDQRecord> records;
    if (records.size() == entries) return records;
    records.clear();
    LEDGERQUILLFILE = dataFile(entries);
    LEDGERQUILL.open(driver::kReadOnlyDenyNone);
    LEDGERQUILL.set();
    LEDGERQUILL.next();  // the header record
    // The first error code ends the loop, at the end of the file or on a failed read alike. A
    // short result shows only in its count, which SpreadsheetExport compares with the one asked
    // for.
    for (LEDGERQUILL.next(); rt::errorCode() == 0; LEDGERQUILL.next()) {
        // The size before the push is the index of this record, so indexes 3, 10, 17 and so on are
        // altered. Only the buffer changes; nothing is put back to the file.
        if (records.size() % 7 == 3) {
            LDQ.TITLE =
                "Stars, \"Moons\" and Zö"
                "e";
            LDQ.AUTHOR = "=Hyphen-Smith";
            // The text is copied into a string before the field is assigned, so the field is not
            // overwritten while it is being read. A report of 2000 characters keeps 1500 and gains
            // 16.
            LDQ.REPORT = std::string(LDQ.REPORT.clipped().substr(0, 1500)) + "\r\nSecond; line\r\n";
        }
        records.push_back(LDQ);
    }
    LEDGERQUILL.close();
    return records;
}

// The records as a class file of the first version stores them, end to end: what the floor
// reads and writes.
std::vector<unsigned char> storedOf(const std::vector<LDQRecord>& records) {
    const driver::RecordCodec codec(ledgerquillDeclaration());
    std::vector<unsigned char> out;
    out.reserve(records.size() * kEntryStoredSize);
    std::string stored;
    for (const LDQRecord& r : records) {
        // One record that cannot be encoded empties the whole result, which the callers notice by
        // its size.
        if (!codec.encode(reinterpret_cast<const unsigned char*>(&r), stored).ok()) return {};
        out.insert(out.end(), stored.begin(), stored.end());
    }
    return out;
}

// Both sides start from records already in memory, so reading the class file and laying out its
// stored form stay outside the turns.
void SpreadsheetExport(benchmark::State& state) {
    const auto entries = static_cast<std::size_t>(state.range(0));
    const std::vector<LDQRecord>& records = entriesOf(entries);
    const std::vector<unsigned char> stored = storedOf(records);
    if (stored.size() != records.size() * kEntryStoredSize)
        state.SkipWithError("the records could not be laid out as the class file stores them");
    std::string csv;
    // csv_floor_write is passed no buffer size, so the room for this many rows has to be there
    // beforehand.
    std::vector<char> floor(csv_floor_room(records.size()));
    std::size_t floorSize = 0;
    inTurns(
        state,
        [&] {
            // Without this the rows of each turn would pile up behind those of the turn before.
            csv.clear();
            appendSpreadsheetHeader(csv);
            for (const LDQRecord& r : records) appendSpreadsheetRow(csv, r);
            benchmark::DoNotOptimize(csv.data());
        },
        [&] {
            floorSize = csv_floor_write(stored.data(), records.size(), floor.data());
            benchmark::DoNotOptimize(floor.data());
        },
        [] {});
    if (records.size() != entries) state.SkipWithError("the class file holds another count");
    // The times compare only if both sides did the same work: the length and every byte must
    // agree, the header row included.
    if (std::string_view(floor.data(), floorSize) != csv)
        state.SkipWithError("the floor wrote other bytes");
    state.counters["entries"] = static_cast<double>(entries);
    state.counters["MB"] = static_cast<double>(csv.size()) / (1024.0 * 1024.0);
}

// The text is written once by the program's own export, and both readers are given those same
// bytes.
void SpreadsheetImport(benchmark::State& state) {
    const auto entries = static_cast<std::size_t>(state.range(0));
    const std::vector<LDQRecord>& records = entriesOf(entries);
    std::string csv;
    appendSpreadsheetHeader(csv);
    for (const LDQRecord& r : records) appendSpreadsheetRow(csv, r);
    std::vector<unsigned char> floor(records.size() * kEntryStoredSize);
    long taken = 0, refused = 0;
    SpreadsheetRead read;
    const int today = rt::today();
    inTurns(
        state,
        [&] {
            readSpreadsheet(csv, read);  // as the floor, into memory used before
            benchmark::DoNotOptimize(read.entries.data());
        },
        [&] {
            taken = csv_floor_read(csv.data(), csv.size(), floor.data(), records.size(), today,
                                   &refused);
            benchmark::DoNotOptimize(floor.data());
        },
        [] {});
    if (read.entries.size() != records.size() || taken != static_cast<long>(records.size()) ||
        refused != 0 || !read.problems.empty())
        state.SkipWithError("the program or the floor did not take every row");
    std::vector<LDQRecord> programRead;
    // The floor leaves stored bytes and the program leaves records, so the program's entries go
    // through storedOf to be compared in one form.
    for (const SpreadsheetEntry& e : read.entries) programRead.push_back(e.entry);
    const std::vector<unsigned char> stored = storedOf(programRead);
    // The sizes are compared first, so memcmp does not run past a shorter result.
    if (stored.size() != floor.size() ||
        std::memcmp(stored.data(), floor.data(), floor.size()) != 0)
        state.SkipWithError("the floor read another entry");
    state.counters["entries"] = static_cast<double>(entries);
    state.counters["MB"] = static_cast<double>(csv.size()) / (1024.0 * 1024.0);
}

// The argument is what state.range(0) returns. UseManualTime reports the times handed to the
// state, not the library's own measurement round the loop.
#define BESIDE(name)                    \
    BENCHMARK(name)                     \
        ->Arg(10000)                    \
        ->Repetitions(5)                \
        ->ReportAggregatesOnly(true)    \
        ->Unit(benchmark::kMillisecond) \
        ->UseManualTime()
BESIDE(SpreadsheetExport);
BESIDE(SpreadsheetImport);

}  // namespace
}  // namespace bench
