#pragma once
// A fixture for tests that run windows: a scripted user with a virtual clock, settings in a
// temporary configuration folder, and at the end a check that the script did nothing a person
// could not have done.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/testing/scripted_user.h"
#include "tests/support/temp_dir.h"

namespace testing_support {

class ScriptedTest : public ::testing::Test {
protected:
    ScriptedTest() {
        const char* old = std::getenv("XDG_CONFIG_HOME");
        savedConfig_ = old ? old : "";
        hadConfig_ = old != nullptr;
        setenv("XDG_CONFIG_HOME", config_.path().c_str(), 1);
    }
    ~ScriptedTest() override {
        if (hadConfig_)
            setenv("XDG_CONFIG_HOME", savedConfig_.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
    }

    void TearDown() override {
        for (const std::string& f : user.failures()) ADD_FAILURE() << "scripted user: " << f;
    }

    TempDir config_;
    TempDir files_;
    rt::ScriptedUser user;

private:
    std::string savedConfig_;
    bool hadConfig_ = false;
};

}  // namespace testing_support
