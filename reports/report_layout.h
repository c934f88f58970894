#pragma once
// The one page layout of the listings: a page header with the logo, the banner, the title
// line and the grey block of column headings; one detail band per entry; a footer with the page
// number. The listings differ only in what their row of the table of layouts says.

#include <string>

#include "platform/runtime/report.h"

// What one listing changes in the shared layout.
struct ReportLayout {
    // The field the listing is ordered by, printed bold.
    enum class Bold { Names, Author, Title, Date, Chapter, Grade };

    std::string TITLELINE;  // "- By Student"
    int titleWidth = 1344;
    Bold bold = Bold::Names;
    // The author, the chapter and the grade stand in one of two places.
    bool wideAuthor = false;
    // The report and the teacher's comments are printed whole, over as many lines and pages as
    // they take; otherwise each shows the one line its box holds.
    bool wholeTexts = false;
    // A line under the title line, from this variable (whom the listing is for); unbound: none.
    rt::Binding heading{};
};

// The report structure of a listing, its detail band printing from the record buffer LDQ.
rt::ReportDeclaration reportLayout(const ReportLayout& layout);
