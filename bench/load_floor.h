#pragma once
// The least work any program that lists a class must do to load it: open the file, step through
// every record in position order reading it where SQLite holds it, keep each live entry's name
// key with its position, sort those keys, close. SQLite alone, nothing of the program; shared by
// the in-process floor and the bare start-up program.

#include <cstddef>
#include <string>
#include <vector>

namespace bench {

inline constexpr std::size_t kRecordSize = 3373;

// Returns the number of records read (the header included); exits with 2 when the file cannot
// be read. With `firstRows`, the listed keys of the first `rows` entries in their sorted order
// are put there, for a floor that shows them.
std::size_t openScanSortClose(const std::string& path,
                              std::vector<std::string>* firstRows = nullptr, std::size_t rows = 0);

}  // namespace bench
