#pragma once
// A folder whose path leaves no room for page file names, and $TMPDIR pointed at a folder for
// as long as a test needs it.

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/runtime/page_file.h"

namespace testing_support {

inline std::filesystem::path makeLongFolder(const std::filesystem::path& base) {
    std::filesystem::path deep = base;
    while (deep.string().size() < rt::kMaxPagePathLength) deep /= "a-folder-with-a-long-name";
    std::filesystem::create_directories(deep);
    return deep;
}

class TemporaryFolderAs {
public:
    explicit TemporaryFolderAs(const std::filesystem::path& folder) {
        const char* old = std::getenv("TMPDIR");
        had_ = old != nullptr;
        saved_ = old ? old : "";
        setenv("TMPDIR", folder.c_str(), 1);
    }
    ~TemporaryFolderAs() {
        if (had_)
            setenv("TMPDIR", saved_.c_str(), 1);
        else
            unsetenv("TMPDIR");
    }
    TemporaryFolderAs(const TemporaryFolderAs&) = delete;
    TemporaryFolderAs& operator=(const TemporaryFolderAs&) = delete;

private:
    bool had_ = false;
    std::string saved_;
};

}  // namespace testing_support
