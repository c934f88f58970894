// The reports' table: one row a listing, in the order of the Reports menu.

#include <iterator>

#include "reports/reports.h"

#include "common/equates.h"
#include "data/ledgerquill.h"

namespace {

// The entries the teacher has not given a grade yet.
bool notYetGraded() {
    return LDQ.GRADE.clipped().empty();
}

}  // namespace

// A build may give rows of its own after the program's (the tests build one with a row more).
#ifndef SCRIVELANDER_MORE_REPORTS
#define SCRIVELANDER_MORE_REPORTS
#endif

std::span<const ReportRow> reportRows() {
    using B = ReportLayout::Bold;
    static const ReportRow rows[] = {
        {.menuText = "Print by &Student",
         .name = "Print by Student",
         .order = LDQ_STUDENTKEY,
         .layout = {"- By Student", 1375, B::Names, false}},
        {.menuText = "Print by &Author",
         .name = "Print by Author",
         .order = LDQ_AUTHORKEY,
         .layout = {"- By Author", 1344, B::Author, true}},
        {.menuText = "Print by &Title",
         .name = "Print by Title",
         .order = LDQ_TITLEKEYKEY,
         .layout = {"- By Title", 1344, B::Title, false}},
        {.menuText = "Print by &Date",
         .name = "Print by Date",
         .order = LDQ_DATEKEY,
         .layout = {"- By Date", 1344, B::Date, false}},
        {.menuText = "Print by &Chapter",
         .name = "Print by Chapter",
         .order = LDQ_CHAPTERKEY,
         .layout = {"- By Chapter", 1344, B::Chapter, true}},
        {.menuText = "Print by &Grade",
         .name = "Print by Grade",
         .order = LDQ_GRADEKEY,
         .layout = {"- By Grade", 1344, B::Grade, false}},
        {.menuText = "Print T&his Tab",
         .name = "Print This Tab",
         .source = ReportSource::ListShown,
         .layout = {"- This Tab", 1375, B::Names, false}},
        {.menuText = "Print &Not Yet Graded",
         .name = "Print Not Yet Graded",
         .order = LDQ_STUDENTKEY,
         .takes = notYetGraded,
         .layout = {"- Not Yet Graded", 2000, B::Names, false}},
        SCRIVELANDER_MORE_REPORTS  // and those a build adds
    };
    static_assert(
        static_cast<int>(std::size(rows)) <= MainFeq::LASTREPORT - MainFeq::FIRSTREPORT + 1,
        "more listings than the Reports menu has numbers for");
    return rows;
}
