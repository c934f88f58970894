#include "bench/memory_probe.h"

#include <cstdio>
#include <filesystem>
#include <string>

#include "bench/data_files.h"
#include "bench/harness.h"
#include "browse/queues.h"
#include "platform/runtime/runtime.h"
#include "platform/testing/scripted_user.h"

namespace bench {

ProbeResult runMemoryProbe(const std::string& path) {
    ProbeResult result;
    std::error_code error;
    const std::string self = std::filesystem::read_symlink("/proc/self/exe", error).string();
    if (error) return result;
    // Settings of its own: what the benchmarks before it left in theirs (the last file opened,
    // the window's place) is no part of a fresh start.
    const std::string config = workFolder() + "/probe-config";
    std::filesystem::create_directories(config, error);
    const std::string command =
        "XDG_CONFIG_HOME='" + config + "' '" + self + "' --memory-probe '" + path + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return result;
    char line[256];
    while (std::fgets(line, sizeof line, pipe)) {
        double window = 0, loaded = 0;
        unsigned long rows = 0;
        if (std::sscanf(line, "probe window_MB=%lf loaded_MB=%lf rows=%lu", &window, &loaded,
                        &rows) == 3) {
            result = {true, window, loaded, rows};
        }
    }
    if (pclose(pipe) != 0) result.ok = false;
    return result;
}

int memoryProbeMain(int argc, char** argv) {
    const std::string path = argv[2];
    rt::Runtime runtime(argc, argv);
    rt::ScriptedUser scripted;
    setUser(&scripted);
    mainWindow();
    const double window = peakResidentMb();
    loadIntoWindow(path);
    const double loaded = peakResidentMb();
    std::printf("probe window_MB=%.1f loaded_MB=%.1f rows=%zu\n", window, loaded,
                ALLQUEUE.records());
    closeMainWindow();
    setUser(nullptr);
    return 0;
}

}  // namespace bench
