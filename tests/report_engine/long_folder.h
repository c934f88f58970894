#pragma once
// A folder whose path leaves no room for page file names (point $TMPDIR at it with ScopedEnv).

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/runtime/page_file.h"
#include "tests/support/scoped_env.h"

namespace testing_support {

inline std::filesystem::path makeLongFolder(const std::filesystem::path& base) {
    std::filesystem::path deep = base;
    while (deep.string().size() < rt::kMaxPagePathLength) deep /= "a-folder-with-a-long-name";
    std::filesystem::create_directories(deep);
    return deep;
}

}  // namespace testing_support
