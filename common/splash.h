#pragma once
// The splash window, shown once at start-up over the ready main window.

// Shows the splash until five seconds have passed, the user clicks it (left, double or right
// click) or the runtime asks it to close; it opens where it was last left (DUDU.INI, section
// "BookSplash"), else centred over the window that called it, and saves its placement as it
// closes. Clears GLOBALRESPONSE at entry and leaves it 2 (cancelled).
void BOOKSPLASH();
