#pragma once
// The console report of the benchmarks, followed by a table of each program benchmark against
// its floor: times, their ratio and the target.

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace bench {

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override;
    void Finalize() override;

private:
    struct Figures {
        double seconds = 0;  // per iteration: the median of repetitions when there are several
        bool median = false;
        std::map<std::string, double> counters;
    };
    std::map<std::string, Figures> figures_;  // by "Function/args"
};

}  // namespace bench
