#pragma once
// A window reopens where the user last left it: its placement is kept in a section of an INI
// file named after the procedure, with the keys "Maximize" ("Yes"/"No"), "XPosit", "YPosit",
// "Width" and "Height" (the window's normal placement in its dialog units; 0 counts as not
// saved). Both work on the runtime's current window.

#include <string_view>

// Writes the placement; call it just before closing the window. A maximised window is restored
// to its normal placement first and saved with "Maximize" "Yes"; a minimised one writes nothing.
void INISAVEWINDOW(std::string_view PROCEDURENAME, std::string_view INIFILENAME);
// Applies a saved placement; call it right after opening the window. Nothing happens without a
// saved "XPosit"; a window without a resizable frame keeps its size.
void INIRESTOREWINDOW(std::string_view PROCEDURENAME, std::string_view INIFILENAME);
