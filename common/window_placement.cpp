/*
 * Saves and restores a window's position, size and maximised state through an INI section named
 * after a procedure. Saving takes the state from the current window and writes five keys;
 * restoring reads them back and applies position and size before the maximised state. A saved X
 * position of 0 stops the restore, and without a current window both do nothing.
 */
#include "common/window_placement.h"

#include <cstdint>
#include <limits>
#include <string>
#include <utility>

#include "common/settings.h"
#include "platform/runtime/ini.h"
#include "platform/runtime/picture.h"
#include "platform/runtime/text.h"
#include "platform/runtime/window.h"

namespace {

// A key's value as a 32-bit number, as the language converts text; out of range goes to the
// nearest end.
std::int32_t readNumber(std::string_view section, std::string_view key, std::string_view file) {
    // The clamp is done in 64 bits, so a stored 3000000000 becomes 2147483647 instead of wrapping
    // to a negative position.
    const std::int64_t n = rt::toNumber(rt::getIni(section, key, "", file));
    constexpr std::int64_t lo = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t hi = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(n < lo ? lo : n > hi ? hi : n);
}

}  // namespace

void INISAVEWINDOW(std::string_view PROCEDURENAME, std::string_view INIFILENAME) {
    rt::Window* window = rt::currentWindow();
    if (!window) return;
    const rt::Text<79> INI_SECTION = PROCEDURENAME;
    rt::Text<19> INI_ENTRY = SETTING::MAXIMIZE;
    // Taken before setMaximized(false) below, after which the window no longer tells whether it
    // was maximised.
    rt::Text<19> INI_STRING = window->maximized() ? "Yes" : "No";
    // The normal placement is what is kept, also for a maximised window.
    window->setMaximized(false);
    // Leaving here writes no key, so a placement saved earlier stays in the file.
    if (window->minimized()) return;
    const std::string section = INI_SECTION.str();
    rt::putIni(section, INI_ENTRY.clipped(), INI_STRING.clipped(), INIFILENAME);
    const std::pair<const char*, int> placement[] = {
        {SETTING::XPOSIT, window->xPos()},
        {SETTING::YPOSIT, window->yPos()},
        {SETTING::WIDTH, window->width()},
        {SETTING::HEIGHT, window->height()},
    };
    for (const auto& [key, value] : placement) {
        INI_ENTRY = key;
        INI_STRING = std::to_string(value);
        rt::putIni(section, INI_ENTRY.clipped(), INI_STRING.clipped(), INIFILENAME);
    }
}

void INIRESTOREWINDOW(std::string_view PROCEDURENAME, std::string_view INIFILENAME) {
    rt::Window* window = rt::currentWindow();
    if (!window) return;
    // The section is cut as INISAVEWINDOW cuts it, so a long name finds what it wrote.
    const rt::Text<79> INI_SECTION = PROCEDURENAME;
    const std::string section = INI_SECTION.str();
    std::int32_t INI_XPOSIT = readNumber(section, SETTING::XPOSIT, INIFILENAME);
    // This skips the maximised state too, so a section that holds only Maximize has no effect.
    if (INI_XPOSIT == 0) return;
    if (!window->maximized()) {
        INI_XPOSIT = readNumber(section, SETTING::XPOSIT, INIFILENAME);
        const std::int32_t INI_YPOSIT = readNumber(section, SETTING::YPOSIT, INIFILENAME);
        if (INI_XPOSIT != 0 && INI_YPOSIT != 0) {
            std::int32_t INI_WIDTH = window->width();
            std::int32_t INI_HEIGHT = window->height();
            if (window->resizable()) {
                INI_WIDTH = readNumber(section, SETTING::WIDTH, INIFILENAME);
                INI_HEIGHT = readNumber(section, SETTING::HEIGHT, INIFILENAME);
            }
            // All four values must be non-zero: with a saved width of 0 the window keeps its
            // present position too.
            if (INI_WIDTH != 0 && INI_HEIGHT != 0)
                window->setPlacement(INI_XPOSIT, INI_YPOSIT, INI_WIDTH, INI_HEIGHT);
        }
    }
    const rt::Text<20> INI_STRING(rt::getIni(section, SETTING::MAXIMIZE, "", INIFILENAME));
    // A missing key reads as empty, which is not Yes, so the window is then set to normal.
    window->setMaximized(INI_STRING == "Yes");
}
