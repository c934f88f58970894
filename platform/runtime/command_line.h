#pragma once
// The program's command line: at most one class file to open, --help and --version.

#include <optional>
#include <string>
#include <vector>

namespace rt {

// Reads the command line, the program's name first, after the runtime has started. --help and
// --version print their text and return 0; an option the program does not know, or more than
// one file, is told on the error output with the usage and returns 1: the program then ends with
// that code at once. Otherwise returns nothing and keeps the file named, if any, for
// commandLineFile(); a command line that names none forgets the one read before.
std::optional<int> readCommandLine(const std::vector<std::string>& arguments);

// The file named on the command line as an absolute path in UTF-8; "" when none was named.
std::string commandLineFile();

}  // namespace rt
