// A search ignoring case through the case folder (UTF-8, full folding) in a class's worth of
// fields, beside today's search ignoring case of the same texts in Windows-1252.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "bench/in_turns.h"
#include "platform/runtime/case_folder.h"
#include "platform/runtime/charset.h"
#include "platform/runtime/text.h"

namespace bench {
namespace {

constexpr std::size_t kFields = 100000;

// Words of names, titles and reports, in UTF-8; all of them Windows-1252 has, a few of them with
// a character whose folding holds ASCII ("ß"), which sends a field to be folded whole.
const char* const kWords[] = {
    "Adams",   "Baker",     "Müller",  "Weiß",     "Ångström", "Østergaard", "Çelik",  "Zoë",
    "José",    "Françoise", "Schmidt", "Dubois",   "Holes",    "Wonder",     "Sachar", "the",
    "and",     "garden",    "secret",  "Straße",   "river",    "Núñez",      "Éloïse", "book",
    "chapter", "report",    "good",    "thorough", "dragons",  "école",      "Jo",     "Ann",
};
constexpr std::size_t kWordCount = sizeof kWords / sizeof kWords[0];

struct Fields {
    std::vector<std::string> utf8;
    std::vector<std::string> windows1252;
};

// Fields of 30 to 80 characters of words drawn at random (the same each run); about one in a
// hundred holds "Wagner" and one in a hundred "MÜLLER-Lüdenscheidt" besides.
const Fields& fields() {
    static Fields f;
    if (!f.utf8.empty()) return f;
    std::uint32_t seed = 12345;
    const auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    };
    f.utf8.reserve(kFields);
    f.windows1252.reserve(kFields);
    for (std::size_t i = 0; i < kFields; ++i) {
        const std::size_t length = 30 + next() % 51;
        std::string field;
        if (next() % 100 == 0) field += "Wagner ";
        if (next() % 100 == 0) field += "MÜLLER-Lüdenscheidt ";
        while (rt::characterCount(field) < length) {
            field += kWords[next() % kWordCount];
            field += ' ';
        }
        // Cut at `length` characters.
        std::size_t cut = 0;
        for (std::size_t characters = 0; cut < field.size(); ++cut)
            if ((static_cast<unsigned char>(field[cut]) & 0xC0) != 0x80 && characters++ == length)
                break;
        field.resize(cut);
        std::string bytes;
        rt::fromUtf8(field, bytes);
        f.utf8.push_back(std::move(field));
        f.windows1252.push_back(std::move(bytes));
    }
    return f;
}

// `needle` (UTF-8) looked for in every field, ignoring case: through the case folder, and, the
// floor, through today's search of the Windows-1252 texts for the needle in upper case.
void findIn(benchmark::State& state, std::string_view needle) {
    const Fields& f = fields();
    const rt::CaseFolder& folder = rt::CaseFolder::forDesktop();
    std::string upper;
    rt::fromUtf8(needle, upper);
    upper = rt::upper(upper);
    std::size_t found = 0;
    std::size_t floorFound = 0;
    inTurns(
        state,
        [&] {
            const rt::CaseFolder::Needle n = folder.needle(needle);
            std::size_t matches = 0;
            for (const std::string& field : f.utf8) matches += folder.find(field, n).found;
            benchmark::DoNotOptimize(matches);
            found = matches;
        },
        [&] {
            std::size_t matches = 0;
            for (const std::string& field : f.windows1252)
                matches += rt::findIgnoringCase(field, upper) != std::string_view::npos;
            benchmark::DoNotOptimize(matches);
            floorFound = matches;
        },
        [] {});
    if (found != floorFound || found == 0)
        state.SkipWithError("the case folder and the floor found different fields");
    state.counters["fields"] = static_cast<double>(f.utf8.size());
    state.counters["found"] = static_cast<double>(found);
}

void CaseFolderFindAscii(benchmark::State& state) {
    findIn(state, "wagner");
}
void CaseFolderFindNonAscii(benchmark::State& state) {
    findIn(state, "müller-lüd");
}

// The folder's tables built from the Unicode data, and the memory they take.
void CaseFolderBuild(benchmark::State& state) {
    std::size_t bytes = 0;
    for (auto _ : state) {
        const rt::CaseFolder folder(false);
        bytes = folder.tableBytes();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["table_KB"] = static_cast<double>(bytes) / 1024.0;
}

#define FIND_BESIDE(name)               \
    BENCHMARK(name)                     \
        ->Repetitions(5)                \
        ->ReportAggregatesOnly(true)    \
        ->Unit(benchmark::kMillisecond) \
        ->UseManualTime()
FIND_BESIDE(CaseFolderFindAscii);
FIND_BESIDE(CaseFolderFindNonAscii);
BENCHMARK(CaseFolderBuild)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace bench
