// Test main for everything that opens windows: the runtime starts once, headless unless a
// display is asked for.

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/runtime/runtime.h"

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    rt::Runtime runtime(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
