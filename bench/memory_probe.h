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
    double listingMb = 0;  // with `listing`: peak after a listing by student of the loaded file
};

// Runs the probe on `path` and reads its answer; with `listing` the probe also prints the
// loaded class by student, through its preview.
ProbeResult runMemoryProbe(const std::string& path, bool listing = false);

// The probe's own main (--memory-probe or --listing-memory-probe <file>): opens the window,
// loads the file, prints what it measured.
int memoryProbeMain(int argc, char** argv);

}  // namespace bench
