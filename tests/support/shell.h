#pragma once
// Commands run from a test through the shell, for the tools that read what the program wrote
// (pdfinfo, pdftotext, ImageMagick's compare ...).

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace testing_support {

// What a command prints on its standard output.
inline std::string output(const std::string& command) {
    std::string out;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) return out;
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe.get())) out.append(buffer, n);
    return out;
}

// A path as one word of a shell command.
inline std::string quoted(const std::string& path) {
    std::string out = "'";
    for (const char c : path) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

inline bool onPath(const std::string& tool) {
    return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

}  // namespace testing_support
