#pragma once
// A fixture for tests that run windows: a scripted user with a virtual clock, settings in a
// temporary configuration folder and the user's data (backups) in a temporary data folder, and at
// the end a check that the script did nothing a person could not have done.

#include <gtest/gtest.h>

#include <string>

#include "platform/testing/scripted_user.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

namespace testing_support {

class ScriptedTest : public ::testing::Test {
protected:
    void TearDown() override {
        for (const std::string& f : user.failures()) ADD_FAILURE() << "scripted user: " << f;
    }

    TempDir config_;
    TempDir data_;
    TempDir files_;
    rt::ScriptedUser user;

private:
    ScopedEnv configHome_{"XDG_CONFIG_HOME", config_.path()};
    ScopedEnv dataHome_{"XDG_DATA_HOME", data_.path()};
};

}  // namespace testing_support
