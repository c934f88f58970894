#pragma once
// Where the timed starts run: on the X server named by DISPLAY when there is one, so mapping and
// painting a window cost what they cost on a desktop, offscreen otherwise.

#include <cstdlib>
#include <string>

namespace bench {

inline bool startsOnX() {
    const char* display = std::getenv("DISPLAY");
    return display && *display;
}

// The platform setting each started process gets.
inline std::string startPlatform() {
    return startsOnX() ? "QT_QPA_PLATFORM=xcb" : "QT_QPA_PLATFORM=offscreen";
}

// Said beside the figures.
inline std::string startPlatformText() {
    return startsOnX() ? "the X server " + std::string(std::getenv("DISPLAY"))
                       : "the offscreen platform (no DISPLAY)";
}

}  // namespace bench
