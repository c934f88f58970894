#pragma once
// A program's step measured beside its floor, in the same iterations.

#include <benchmark/benchmark.h>

#include <chrono>
#include <type_traits>

namespace bench {

// How long `step` took: the seconds it returns, if it measures itself, else the time it ran.
template <class Step>
double secondsOf(Step&& step) {
    if constexpr (std::is_same_v<std::invoke_result_t<Step&>, double>) {
        return step();
    } else {
        const auto t = std::chrono::steady_clock::now();
        step();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
    }
}

// The program's step and its floor's, one of each in every iteration, in turns (the floor first
// in every other iteration, counted across the repetitions of a benchmark, which may run a
// single iteration each), so the machine's moods fall on both alike. The iteration's time is
// the program's; the floor's is the counter floor_s, which the table divides by. `settle` runs
// after both, untimed, and sets up the next iteration.
template <class Program, class Floor, class Settle>
void inTurns(benchmark::State& state, Program&& program, Floor&& floor, Settle&& settle) {
    static bool floorFirst = false;  // kept from one call to the next: repetitions alternate too
    double floorSeconds = 0;
    for (auto _ : state) {
        floorFirst = !floorFirst;
        if (floorFirst) floorSeconds += secondsOf(floor);
        state.SetIterationTime(secondsOf(program));
        if (!floorFirst) floorSeconds += secondsOf(floor);
        settle();
    }
    state.counters["floor_s"] =
        benchmark::Counter(floorSeconds, benchmark::Counter::kAvgIterations);
}

}  // namespace bench
