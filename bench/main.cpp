// The benchmarks' main: the runtime on the offscreen platform, settings and data files in a
// private temporary folder, a scripted teacher for the dialogs, and the ratio table at the end.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "bench/data_files.h"
#include "bench/harness.h"
#include "bench/memory_probe.h"
#include "bench/ratio_report.h"
#include "platform/runtime/runtime.h"
#include "platform/testing/scripted_user.h"

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (argc == 3 && (std::strcmp(argv[1], "--memory-probe") == 0 ||
                      std::strcmp(argv[1], "--listing-memory-probe") == 0))
        return bench::memoryProbeMain(argc, argv);

    // The settings the window writes go to the run's folder, not to the user's.
    const std::string config = bench::workFolder() + "/config";
    std::filesystem::create_directories(config);
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    // And so do the backups a load keeps.
    const std::string data = bench::workFolder() + "/data";
    std::filesystem::create_directories(data);
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    if (!std::getenv("XDG_RUNTIME_DIR")) {
        const std::string runtimeDir = bench::workFolder() + "/runtime";
        std::filesystem::create_directories(runtimeDir);
        std::filesystem::permissions(runtimeDir, std::filesystem::perms::owner_all);
        setenv("XDG_RUNTIME_DIR", runtimeDir.c_str(), 1);
    }

    int status = 0;
    {
        rt::Runtime runtime(argc, argv);
        rt::ScriptedUser user;
        bench::setUser(&user);
        benchmark::Initialize(&argc, argv);
        if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
            status = 1;
        } else {
            bench::RatioReporter reporter;
            benchmark::RunSpecifiedBenchmarks(&reporter);
        }
        bench::closeMainWindow();
        bench::setUser(nullptr);
        benchmark::Shutdown();
    }
    bench::removeWorkFolder();
    return status;
}
