#pragma once
// Private profile (INI) files. A file named without a directory lives in the per-user
// configuration folder (configFolder()). Sections and keys are matched ignoring case; a file
// that does not exist reads as empty; lines that are not "key=value" or "[section]" are ignored
// and kept when the file is written again.

#include <string>
#include <string_view>

namespace rt {

// The value of key in section, or `defaultValue` when the file, section or key is missing.
std::string getIni(std::string_view section, std::string_view key, std::string_view defaultValue,
                   std::string_view file);
// Writes key=value into section, creating the file, the folder and the section as needed. The
// file is replaced atomically (written beside it, then renamed). On failure sets the error
// state (90 with the system's code and text) and leaves the file as it was.
void putIni(std::string_view section, std::string_view key, std::string_view value,
            std::string_view file);

// The folder for INI files named without a directory: $XDG_CONFIG_HOME/Scrivelander, or
// ~/.config/Scrivelander when that is not set.
std::string configFolder();
// The full path of an INI file name as getIni and putIni resolve it.
std::string iniPath(std::string_view file);

}  // namespace rt
