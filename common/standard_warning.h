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
#include <string_view>

std::int32_t STANDARDWARNING(std::int32_t WARNINGID);
std::int32_t STANDARDWARNING(std::int32_t WARNINGID, std::string_view WARNINGTEXT1);
std::int32_t STANDARDWARNING(std::int32_t WARNINGID, std::string_view WARNINGTEXT1,
                             std::string_view WARNINGTEXT2);
