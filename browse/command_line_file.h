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
// (characters it cannot store, or any that keepableFileName refuses) is explained, calling the
// file `shownAs` when its own name cannot be shown, and gives false.
bool storableFileName(const std::string& utf8, std::string& stored, const std::string& shownAs);

// Whether LEDGERQUILLFILE holds `stored` (a name in the program's own characters) exactly as it
// is. A name ending in a blank (the field drops trailing blanks, so it would name another file)
// or longer than its 100 characters (it would be cut) is explained and gives false.
bool keepableFileName(const std::string& stored);

// Tells the teacher that `name` cannot be opened and why, before another file is asked for. Both
// are message text: a path or a system's text in them has passed through rt::literal.
void explainCannotOpen(const std::string& name, const std::string& why);
