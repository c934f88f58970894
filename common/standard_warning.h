#pragma once
// The numbered standard warnings: the one place where a numbered failure becomes a message box.
//
// STANDARDWARNING captures the runtime's error state at the moment of the call, so a caller
// raises it right after the failing operation. It shows the box of warning WARNINGID (1 to 38)
// with the caller's texts inserted without their trailing blanks, and returns the code of the
// button pressed. The fatal warnings (1, 3, 4, 5 and 22, and 2 answered No) never return: they
// end the program through the runtime's halt with exit code 0. Warning 2 answered otherwise
// returns 2. A number outside 1 to 38 shows nothing and returns 0.
//
// It depends on the runtime only, so the data files' own procedures can raise it.

#include <cstdint>
#include <string>
#include <string_view>

std::int32_t STANDARDWARNING(std::int32_t WARNINGID);
std::int32_t STANDARDWARNING(std::int32_t WARNINGID, std::string_view WARNINGTEXT1);
std::int32_t STANDARDWARNING(std::int32_t WARNINGID, std::string_view WARNINGTEXT1,
                             std::string_view WARNINGTEXT2);

// The file a warning is about, for the warnings whose text names a label or nothing: a second line
// names it and, for a failure of the system, gives the system's reason, each only where the
// warning's own text does not show it already.
struct WarningFile {
    std::string_view name;  // the system's name (UTF-8)
};
std::int32_t STANDARDWARNING(std::int32_t WARNINGID, std::string_view WARNINGTEXT1,
                             std::string_view WARNINGTEXT2, WarningFile file);

// The line that follows a message about a failed operation on the file `fileName` (the system's
// name, UTF-8; empty for none): the file's name and, when the last error is a failure of the
// system, the system's reason, as "name: reason.", "name" or "reason.". What the message shows
// already is left out: the name when `nameShown`, the reason when `reasonShown`. It starts with the
// line break, or is empty when nothing is left to say.
std::string fileFailureLine(std::string_view fileName, bool nameShown, bool reasonShown);
