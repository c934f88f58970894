#pragma once
// The class file named when the program was started, and the plain words for a file that cannot
// be opened.

#include <string>

// Puts the class file named on the command line, if any, into LEDGERQUILLFILE in place of the
// file opened last. A path the data file's name cannot hold (longer than its 100 characters, or
// with characters it cannot store) is explained and leaves no file named, so the Open File dialog
// asks for another; the file opened last is neither opened instead nor forgotten.
void takeCommandLineFile();

// The class file at `utf8` as LEDGERQUILLFILE can name it, in `stored`. A path it cannot hold
// (longer than its 100 characters, or with characters it cannot store) is explained, calling the
// file `shownAs` when its own name cannot be shown, and gives false.
bool storableFileName(const std::string& utf8, std::string& stored, const std::string& shownAs);

// Tells the teacher that `name` cannot be opened and why, before another file is asked for. Both
// are message text: a path or a system's text in them has passed through rt::literal.
void explainCannotOpen(const std::string& name, const std::string& why);
