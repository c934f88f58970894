#pragma once
// The help window's part in the runtime's start.

namespace rt::qt {

// From now on F1 opens the help in every window of the program that does not wait for an
// answer. Called once the application exists.
void installHelpKey();

}  // namespace rt::qt
