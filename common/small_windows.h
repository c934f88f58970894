#pragma once
// The about box, the teacher's window and the error check.

#include <string_view>

// Shows the about box until OK or a close request.
void ABOUTLEDGERQUILL();
// Lets the teacher edit the grade and comments of the entry in the record buffer. The fields are
// bound to the buffer itself: what was typed is there when the window closes, by OK or otherwise.
void TEACHERWIN();
// When the last file or queue operation failed, shows its error text under `caption`; for a
// failure of the system (90) the system's reason follows on the next line.
void CHECKERROR(std::string_view caption);
// The same for a failed operation on the file `fileName` (the system's name, UTF-8), which the
// second line names.
void CHECKERROR(std::string_view caption, std::string_view fileName);
