// The sort keys of 100,000 names of several scripts, blank-padded as a record holds them, beside
// a floor that asks the collator's library for the keys of the same names, already trimmed and
// in UTF-16, into a buffer of its own.

#include <benchmark/benchmark.h>
#include <unicode/ucol.h>
#include <unicode/ustring.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "bench/in_turns.h"
#include "platform/runtime/collation.h"

namespace bench {
namespace {

constexpr const char* kLocale = "de_DE.UTF-8";
// A last name's room in a record of UTF-8 texts: 20 characters of up to 4 bytes.
constexpr std::size_t kPaddedBytes = 80;

// Last and first names of Latin (with and without marks), Vietnamese, Greek, Cyrillic, Han,
// Hangul and Arabic writing, combined into names of one to three words.
std::vector<std::string> names(std::size_t count) {
    const char* lasts[] = {"Adams",        "Østergaard", "Ångström",   "Çelik",       "Müller",
                           "Nguyễn",       "Łukasz",     "Şahin",      "Ștefănescu",  "Αλέξανδρος",
                           "Александрова", "王",         "김",         "العلي",       "O'Brien",
                           "van der Berg", "Thompson",   "Καραγιάννη", "Пономаренко", "佐藤"};
    const char* firsts[] = {"Jo",   "Ioana", "Émile",  "Zoë",     "Дмитрий", "Νίκος",
                            "芳",   "민준",  "Fatima", "Søren",   "Đức",     "Ayşe",
                            "Mary", "José",  "Åsa",    "Ngọc Anh"};
    std::vector<std::string> out;
    out.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        std::string name = lasts[i % std::size(lasts)];
        name += ' ';
        name += firsts[(i / std::size(lasts)) % std::size(firsts)];
        name += ' ';
        name += std::to_string(i % 997);
        name.resize(kPaddedBytes, ' ');
        out.push_back(std::move(name));
    }
    return out;
}

void CollationKeys(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    const std::vector<std::string> texts = names(count);
    const rt::Collation collation(kLocale);

    // The floor's input: each name without its padding, in UTF-16.
    std::vector<std::u16string> utf16;
    for (const std::string& t : texts) {
        const std::string trimmed = t.substr(0, t.find_last_not_of(' ') + 1);
        std::u16string u(trimmed.size(), u'\0');
        int32_t length = 0;
        UErrorCode status = U_ZERO_ERROR;
        u_strFromUTF8(reinterpret_cast<UChar*>(u.data()), static_cast<int32_t>(u.size()), &length,
                      trimmed.data(), static_cast<int32_t>(trimmed.size()), &status);
        u.resize(static_cast<std::size_t>(length));
        utf16.push_back(std::move(u));
    }
    UErrorCode status = U_ZERO_ERROR;
    UCollator* icu = ucol_open("de_DE", &status);

    if (U_FAILURE(status)) {
        state.SkipWithError("the floor's collator did not open");
        return;
    }
    ucol_setStrength(icu, UCOL_SECONDARY);

    std::string keys, floorKeys;
    double programSeconds = 0;
    inTurns(
        state,
        [&] {
            const auto start = std::chrono::steady_clock::now();
            keys.clear();
            for (const std::string& t : texts) collation.appendSortKey(t, keys);
            benchmark::DoNotOptimize(keys.data());
            const double seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            programSeconds += seconds;
            return seconds;
        },
        [&] {
            floorKeys.clear();
            uint8_t key[512];
            for (const std::u16string& u : utf16) {
                const int32_t n = ucol_getSortKey(icu, reinterpret_cast<const UChar*>(u.data()),
                                                  static_cast<int32_t>(u.size()), key, sizeof key);
                floorKeys.append(reinterpret_cast<const char*>(key), static_cast<std::size_t>(n));
            }
            benchmark::DoNotOptimize(floorKeys.data());
        },
        [] {});
    ucol_close(icu);
    if (keys != floorKeys) state.SkipWithError("the floor made other keys");
    state.counters["names"] = static_cast<double>(count);
    state.counters["key_bytes"] = static_cast<double>(keys.size()) / static_cast<double>(count);
    state.counters["us_per_key"] = benchmark::Counter(
        programSeconds * 1e6 / static_cast<double>(count), benchmark::Counter::kAvgIterations);
}

BENCHMARK(CollationKeys)
    ->Arg(100000)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

}  // namespace
}  // namespace bench
