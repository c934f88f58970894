#pragma once
// Data files for the benchmarks: a class of realistic entries written through the driver, made
// once per size for the run in a private temporary folder that is removed at exit.

#include <cstddef>
#include <string>

namespace bench {

// The folder of this run's files (made on first use); settings live in it too.
const std::string& workFolder();
// Removes the folder and everything in it. Also done at exit.
void removeWorkFolder();

// The path of a data file holding a header record and `entries` live entries, written on first
// use and kept for the run. Callers must not change it: copy it with freshCopy() to write.
const std::string& dataFile(std::size_t entries);
// The same entries in a data file of the second version (packed UTF-8 records).
const std::string& dataFileOfVersion(std::size_t entries, int version);
// A copy of dataFile(entries) under a new name in the work folder, replacing an older copy, on
// the disk when it returns.
std::string freshCopy(std::size_t entries, const std::string& name);

// The last name and the title word that the find benchmarks look for: each is carried by about
// one entry in a hundred and fifty.
inline constexpr const char* kFindText = "Holloway";
inline constexpr const char* kFindTextLower = "holloway";

// The chapters the entries are spread over.
inline constexpr std::size_t kChapterCount = 12;
const char* chapterName(std::size_t i);

}  // namespace bench
