#pragma once
// A file's path as the system names it: UTF-8, of up to N characters (code points, not bytes).
//
// The program keeps paths the way the desktop gives them, so a class in any folder of any
// script can be opened, remembered and named. A path is never cut: whoever takes one from
// outside (a dialog, the command line, the settings) checks fits() and refuses a longer one.

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/runtime/charset.h"

namespace rt {

template <std::size_t N>
class Path {
public:
    static constexpr std::size_t width = N;  // in characters

    Path() = default;
    Path(std::string_view utf8) : path_(utf8) {}    // NOLINT: a path converts like a string
    Path(const char* utf8) : path_(utf8) {}         // NOLINT
    Path(const std::string& utf8) : path_(utf8) {}  // NOLINT
    template <std::size_t M>
    Path(const Path<M>& other) : path_(other.str()) {}  // NOLINT

    Path& operator=(std::string_view utf8) {
        path_ = utf8;
        return *this;
    }
    Path& operator=(const char* utf8) { return *this = std::string_view(utf8); }
    Path& operator=(const std::string& utf8) { return *this = std::string_view(utf8); }
    template <std::size_t M>
    Path& operator=(const Path<M>& other) {
        return *this = other.view();
    }

    // Whether a path of that text is one this variable may hold: N characters at most.
    static bool fits(std::string_view utf8) { return characterCount(utf8) <= N; }

    void clear() { path_.clear(); }
    const std::string& str() const { return path_; }
    std::string_view view() const { return path_; }
    bool blank() const { return path_.find_first_not_of(' ') == std::string::npos; }

    bool operator==(const Path&) const = default;

private:
    std::string path_;
};

}  // namespace rt
