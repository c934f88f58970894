// The reports' table of a build with one listing more, given as one row: the graded entries in
// the order they were first added.

#include "data/ledgerquill.h"

namespace {

bool graded() {
    return !LDQ.GRADE.clipped().empty();
}

}  // namespace

#define SCRIVELANDER_MORE_REPORTS                     \
    {.menuText = "Print Graded by &Entry",            \
     .name = "Print Graded by Entry",                 \
     .hint = "Only the graded entries, oldest first", \
     .key = "Ctrl+G",                                 \
     .order = LDQ_CREATEDKEY,                         \
     .takes = graded,                                 \
     .layout = {"- Graded, by Entry", 1344, ReportLayout::Bold::Grade, false}},

#include "reports/report_table.cpp"
