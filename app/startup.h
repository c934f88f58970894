#pragma once
// Start-up of the program: every layer's variables to their initial values.

// Calls each layer's init, so the program and each test start from the same state.
void initGlobals();
