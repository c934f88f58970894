// Test main for everything that opens windows: the runtime starts once, headless unless a
// display is asked for.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "platform/runtime/date_order.h"
#include "platform/runtime/runtime.h"

namespace {

// A private runtime folder, so the toolkit neither warns nor shares one with a desktop. Removed
// when the tests end, after the runtime that uses it.
struct RuntimeFolder {
    std::string path;
    RuntimeFolder() {
        if (std::getenv("XDG_RUNTIME_DIR")) return;
        std::string pattern = "/tmp/scrivelander-tests-XXXXXX";
        if (!mkdtemp(pattern.data())) return;
        path = pattern;
        setenv("XDG_RUNTIME_DIR", path.c_str(), 1);
    }
    ~RuntimeFolder() {
        std::error_code ignored;
        if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
};

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const RuntimeFolder runtimeFolder;
    rt::Runtime runtime(argc, argv);
    // Dates read as the tests write them, whatever the region of the machine that runs them; a
    // test of another region sets its own order.
    rt::setDateOrder(rt::dateOrderOfFormat("%m/%d/%y"));
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
