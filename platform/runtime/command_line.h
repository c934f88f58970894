#pragma once
// The program's command line: at most one class file to open, --help and --version.

#include <optional>
#include <string>
#include <vector>

namespace rt {

// Whether the command line holds words that may be the toolkit's own options, which the runtime
// takes off it when it starts. Without them the command line is read before the runtime starts,
// so --help, --version and a wrong command line are answered where there is no display.
bool holdsToolkitOptions(const std::vector<std::string>& arguments);

// Reads the command line, the program's name first. --help and
// --version print their text and return 0; an option the program does not know, or more than
// one file, is told on the error output with the usage and returns 1: the program then ends with
// that code at once. Otherwise returns nothing and keeps the file named, if any, for
// commandLineFile(); a command line that names none forgets the one read before.
std::optional<int> readCommandLine(const std::vector<std::string>& arguments);

// The file named on the command line as an absolute path in UTF-8; "" when none was named.
std::string commandLineFile();

}  // namespace rt
