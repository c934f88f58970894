#pragma once
// Every INI entry the program reads or writes, in one table: file, section, key and the value
// read when the entry is missing. Files named without a folder live in the user's configuration
// folder.

#include <string>
#include <string_view>

struct Setting {
    const char* file;
    const char* section;
    const char* key;
    const char* fallback;
};

namespace SETTING {
// The data file opened last, opened again at the next start.
inline constexpr Setting CURRENTFILE{"Scrivelander.INI", "CurrentFile", "LedgerquillFile", ""};
// The class files opened last, newest first, offered at the end of the File menu: keys "File1"
// to "File5" of this section.
inline constexpr Setting RECENTFILES{"Scrivelander.INI", "RecentFiles", "File", ""};
inline constexpr int RECENTCOUNT = 5;
// Where windows were left: one section per procedure (INISAVEWINDOW), in this file.
inline constexpr const char* PLACEMENTFILE = "DUDU.INI";
inline constexpr const char* MAXIMIZE = "Maximize";  // "Yes" or "No"
inline constexpr const char* XPOSIT = "XPosit";
inline constexpr const char* YPOSIT = "YPosit";
inline constexpr const char* WIDTH = "Width";
inline constexpr const char* HEIGHT = "Height";
}  // namespace SETTING

std::string readSetting(const Setting& setting);
void writeSetting(const Setting& setting, std::string_view value);
