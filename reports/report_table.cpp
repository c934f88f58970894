// The reports' table: one row a listing, in the order of the Reports menu.

#include <cstring>
#include <iterator>
#include <string>

#include "reports/reports.h"

#include "common/equates.h"
#include "data/ledgerquill.h"
#include "platform/runtime/collation.h"
#include "platform/runtime/dialogs.h"
#include "platform/runtime/text.h"

namespace {

// Print One Student: the student of the entry shown, names as the file's keys compare them (in
// upper case, trailing blanks aside; in a file of the second version by the desktop's collation,
// which ignores case too), and as the page heading shows them.
std::string ONESTUDENTLAST;
std::string ONESTUDENTFIRST;
rt::Text<42> ONESTUDENTNAME;

bool noteShownStudent() {
    LDQRecord shown;
    std::memcpy(static_cast<void*>(&shown), CURRENTRECORD.data(), sizeof shown);
    if (shown.LASTNAME.blank() && shown.FIRSTNAME.blank()) {
        rt::message(
            "Choose a student's entry first: Print One Student prints the books of the student "
            "shown.",
            "Print One Student", rt::Icon::Exclamation, rt::Button::Ok, rt::Button::Ok);
        return false;
    }
    ONESTUDENTLAST = rt::upper(shown.LASTNAME.clipped());
    ONESTUDENTFIRST = rt::upper(shown.FIRSTNAME.clipped());
    ONESTUDENTNAME = shown.FIRSTNAME.blank()  ? shown.LASTNAME.str()
                     : shown.LASTNAME.blank() ? shown.FIRSTNAME.str()
                                              : shown.LASTNAME.str() + ", " + shown.FIRSTNAME.str();
    return true;
}

bool ofTheStudent() {
    if (LEDGERQUILL.version() >= 2) {
        const rt::Collation& collation = rt::Collation::desktop();
        return collation.compare(LDQ.LASTNAME.room(), ONESTUDENTLAST) == 0 &&
               collation.compare(LDQ.FIRSTNAME.room(), ONESTUDENTFIRST) == 0;
    }
    return rt::upper(LDQ.LASTNAME.clipped()) == ONESTUDENTLAST &&
           rt::upper(LDQ.FIRSTNAME.clipped()) == ONESTUDENTFIRST;
}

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
        {.menuText = "Print &One Student",
         .name = "Print One Student",
         .order = LDQ_STUDENTKEY,
         .takes = ofTheStudent,
         .prepare = noteShownStudent,
         .layout = {"- One Student", 2000, B::Date, false, true, rt::bind(ONESTUDENTNAME)}},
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
