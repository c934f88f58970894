#pragma once
// The six listings of every entry, each in the order of one key: behind a progress window the
// entries are laid on pages, the preview shows them, and Print sends them to the printer. On
// return GLOBALRESPONSE is 1 when the listing reached the end of the data, 2 when it was
// cancelled, failed or had nothing to print. Each closes the data file when it is the last user.

void STUDENTREPORT();
void AUTHORREPORT();
void TITLEREPORT();
void DATEREPORT();
void CHAPTERREPORT();
void GRADEREPORT();
