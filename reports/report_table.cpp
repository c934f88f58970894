// The reports' table: one row a listing, in the order of the Reports menu.

#include <iterator>

#include "reports/reports.h"

#include "common/equates.h"
#include "data/ledgerquill.h"

std::span<const ReportRow> reportRows() {
    using B = ReportLayout::Bold;
    static const ReportRow rows[] = {
        {"Print by &Student", "Print by Student", "", "", LDQ_STUDENTKEY, nullptr,
         {"- By Student", 1375, B::Names, false}},
        {"Print by &Author", "Print by Author", "", "", LDQ_AUTHORKEY, nullptr,
         {"- By Author", 1344, B::Author, true}},
        {"Print by &Title", "Print by Title", "", "", LDQ_TITLEKEYKEY, nullptr,
         {"- By Title", 1344, B::Title, false}},
        {"Print by &Date", "Print by Date", "", "", LDQ_DATEKEY, nullptr,
         {"- By Date", 1344, B::Date, false}},
        {"Print by &Chapter", "Print by Chapter", "", "", LDQ_CHAPTERKEY, nullptr,
         {"- By Chapter", 1344, B::Chapter, true}},
        {"Print by &Grade", "Print by Grade", "", "", LDQ_GRADEKEY, nullptr,
         {"- By Grade", 1344, B::Grade, false}},
#ifdef SCRIVELANDER_MORE_REPORTS
        // A build may give rows of its own after these.
        SCRIVELANDER_MORE_REPORTS
#endif
    };
    static_assert(static_cast<int>(std::size(rows)) <= MainFeq::LASTREPORT - MainFeq::FIRSTREPORT + 1,
                  "more listings than the Reports menu has numbers for");
    return rows;
}
