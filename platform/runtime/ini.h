#pragma once
// Private profile (INI) files. A file named without a directory lives in the per-user
// configuration folder (configFolder()). Sections and keys are matched ignoring case (of the
// letters A-Z; other bytes must match exactly) and the blanks around them; a file that does not
// exist reads as empty; lines that are not "key=value" or "[section]" (comments starting with
// ';' or '#', anything else) are ignored and kept when the file is written again, byte for byte,
// as are the line endings. Lines before the first "[section]" belong to the section "".
// A value is the text after the '=' up to the end of the line, kept as given (blanks included).
// Values are UTF-8: written as given, and read as UTF-8 when they are valid UTF-8, else as the
// Windows-1252 that earlier versions of the program wrote (so an old file's paths still read).
// A new key goes after the last entry of its section (a new section at the end of the file);
// when a section appears twice, its key is looked for in both and a new key goes into the first.
// Every call sets the error state; reading a missing file is no error.

#include <string>
#include <string_view>

namespace rt {

// The value of key in section, or `defaultValue` when the file, section or key is missing. A
// file that exists but cannot be read also gives `defaultValue`, with error 90; so does a file of
// more than 1 MiB (EFBIG), which is not read at all, and which putIni leaves as it is.
std::string getIni(std::string_view section, std::string_view key, std::string_view defaultValue,
                   std::string_view file);
// Writes key=value into section, creating the file, the folder and the section as needed. The
// file is replaced atomically (written beside it, then renamed; it keeps its mode, and a
// symbolic link keeps pointing at it). On failure sets the error state (90 with the system's
// code and text) and leaves the file as it was. A key, section or value the file cannot hold
// as one line (a line break in any of them, an empty key, a key with '=' or starting with '[',
// ';' or '#', a section with ']', any of them not UTF-8) is refused with 75 and nothing is
// written.
void putIni(std::string_view section, std::string_view key, std::string_view value,
            std::string_view file);

// The folder for INI files named without a directory: $XDG_CONFIG_HOME/Scrivelander, or
// ~/.config/Scrivelander when that is not set (or not an absolute path).
std::string configFolder();
// The full path of an INI file name as getIni and putIni resolve it.
std::string iniPath(std::string_view file);

}  // namespace rt
