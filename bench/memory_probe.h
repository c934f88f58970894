#pragma once
// Peak memory measured in a process of its own, so that nothing the benchmarks did before (other
// files, other sizes) counts: the program binary run again with --memory-probe <file>.

#include <cstddef>
#include <string>

namespace bench {

struct ProbeResult {
    bool ok = false;
    double windowMb = 0;  // peak with the window open and no file loaded
    double loadedMb = 0;  // peak after the file was loaded into it
    std::size_t rows = 0;
};

// Runs the probe on `path` and reads its answer.
ProbeResult runMemoryProbe(const std::string& path);

// The probe's own main: opens the window, loads the file, prints what it measured.
int memoryProbeMain(int argc, char** argv);

}  // namespace bench
