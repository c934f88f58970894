#pragma once
// The program's name, version and desktop identity, as the toolkit, the settings and the desktop
// know it.

namespace qt {

// Sets them; needs no application object, so the command line can answer --version before one
// exists.
void nameTheProgram();

}  // namespace qt
