#pragma once
// The class file to open at start (named on the command line, or the one opened last), the one
// check that every file name coming from outside the window's dialogs passes, and the plain words
// for a file that cannot be opened.

#include <string>

// Puts the class file to open at start into LEDGERQUILLFILE: the one named on the command line,
// if any, or else the one opened last. A name the data file's name cannot hold as it is (see
// keepableFileName) is explained and leaves no file named, so the Open File dialog asks for
// another; the file opened last is neither opened instead nor forgotten.
void takeStartFile();

// The class file at `utf8` as LEDGERQUILLFILE can name it, in `stored`. A path it cannot hold
// (bytes that are not UTF-8, or any that keepableFileName refuses) is explained, calling the
// file `shownAs` when its own name cannot be shown, and gives false.
bool storableFileName(const std::string& utf8, std::string& stored, const std::string& shownAs);

// Whether LEDGERQUILLFILE can hold `path` (the system's name, UTF-8) exactly as it is. A name
// ending in a blank (shown or typed again it reads as another) or longer than 100 characters
// (code points, whatever their bytes) is explained and gives false: a path is never cut.
bool keepableFileName(const std::string& path);

// Tells the teacher that `name` cannot be opened and why, before another file is asked for. Both
// are message text: a path or a system's text in them has passed through rt::literal.
void explainCannotOpen(const std::string& name, const std::string& why);
