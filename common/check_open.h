#pragma once
// Opening a data file for a procedure that is about to read it.
//
// CHECKOPEN deals with the ordinary reasons an open fails: a file locked by another program is
// tried once more after asking the driver to recover it; a missing file is created empty (when
// OVERRIDECREATE is 1); a file whose keys must be rebuilt is rebuilt when the user agrees. What it
// cannot repair ends the program through a standard warning. It returns with the file open in
// OPENMODE (the caller's OVERRIDEOPENMODE, else read/write denying other writers), except when the
// "File Access Error" box returns no button at all: then it returns with the file not open and
// the caller's next file operation reports its own error.

#include <cstdint>
#include <string>

namespace driver {
class File;
}

void CHECKOPEN(driver::File& file, std::uint8_t OVERRIDECREATE);
void CHECKOPEN(driver::File& file, std::uint8_t OVERRIDECREATE, std::uint8_t OVERRIDEOPENMODE);

// The question before the keys of `file` are rebuilt when the file is on a shared drive, where a
// file whose keys disagree with its entries was most likely damaged by two computers saving into
// it at once; "" for a file on a local disk. `shownName` is the file's name as a message shows it.
std::string rebuildQuestionOnAShare(const driver::File& file, const std::string& shownName);
