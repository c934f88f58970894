/*
 * Holds both ends of a measurement made in a child process. The parent starts its own binary again
 * through a shell and parses the one line the child prints; the child opens the window, loads the
 * file and reports its peak memory after each stage. The printf and sscanf formats must therefore
 * change together.
 */
#include "bench/memory_probe.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "bench/data_files.h"
#include "bench/harness.h"
#include "bench/report_benchmarks.h"
#include "browse/queues.h"
#include "platform/runtime/runtime.h"
#include "platform/testing/scripted_user.h"

namespace bench {

ProbeResult runMemoryProbe(const std::string& path, bool listing) {
    ProbeResult result;
    std::error_code error;
    // The link names the running binary itself, so the child is the same build wherever it was
    // started from.
    const std::string self = std::filesystem::read_symlink("/proc/self/exe", error).string();
    if (error) return result;
    // Settings of its own: what the benchmarks before it left in theirs (the last file opened,
    // the window's place) is no part of a fresh start.
    const std::string config = workFolder() + "/probe-config";
    std::filesystem::create_directories(config, error);
    const std::string command = "XDG_CONFIG_HOME='" + config + "' '" + self + "' " +
                                (listing ? "--listing-memory-probe" : "--memory-probe") + " '" +
                                path + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return result;
    char line[256];
    while (std::fgets(line, sizeof line, pipe)) {
        double window = 0, loaded = 0, printed = 0;
        unsigned long rows = 0;
        const int read =
            std::sscanf(line, "probe window_MB=%lf loaded_MB=%lf rows=%lu listing_MB=%lf", &window,
                        &loaded, &rows, &printed);
        // The count of converted fields decides: three for a plain probe, four with a listing.
        // Other lines of output match nothing and are ignored.
        if (read == (listing ? 4 : 3)) result = {true, window, loaded, rows, printed};
    }
    // A child that reported its figures but then ended badly still counts as failed.
    if (pclose(pipe) != 0) result.ok = false;
    return result;
}

int memoryProbeMain(int argc, char** argv) {
    const std::string path = argv[2];
    rt::Runtime runtime(argc, argv);
    rt::ScriptedUser scripted;
    setUser(&scripted);
    mainWindow();
    // The peak never goes down, so each reading has to be taken before the next stage begins.
    const double window = peakResidentMb();
    loadIntoWindow(path);
    const double loaded = peakResidentMb();
    std::printf("probe window_MB=%.1f loaded_MB=%.1f rows=%zu", window, loaded, ALLQUEUE.records());
    if (std::strcmp(argv[1], "--listing-memory-probe") == 0) {
        if (!printListingByStudent()) return 1;
        std::printf(" listing_MB=%.1f", peakResidentMb());
    }
    std::printf("\n");
    closeMainWindow();
    setUser(nullptr);
    return 0;
}

}  // namespace bench
