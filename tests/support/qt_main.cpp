// Test main for everything that opens windows: the runtime starts once, headless unless a
// display is asked for.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <unistd.h>

#include "platform/runtime/runtime.h"

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // A private runtime folder, so the toolkit neither warns nor shares one with a desktop.
    if (!std::getenv("XDG_RUNTIME_DIR")) {
        static std::string runtimeDir = "/tmp/scrivelander-tests-XXXXXX";
        if (mkdtemp(runtimeDir.data())) setenv("XDG_RUNTIME_DIR", runtimeDir.c_str(), 1);
    }
    rt::Runtime runtime(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
