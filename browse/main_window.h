#pragma once
// The main window: the entries of the open data file on a sheet of tabs, the displayed entry's
// fields, the command buttons, the letter bar and the menu. The program's one long-running
// procedure; it returns when the user exits.

#include "platform/runtime/declaration.h"

void DISPLAYLEDGERQUILL();

// The window's declaration: menu, controls and their bindings to the record buffer and the
// window state.
rt::WindowDeclaration mainWindowDeclaration();
