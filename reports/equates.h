#pragma once
// The control numbers of the progress window and the bands of the report layouts.

// The progress window.
enum class ProgressFeq : int {
    NONE = 0,
    PROGRESS_THERMOMETER = 1,
    PROGRESS_USERSTRING,
    PROGRESS_PCTTEXT,
    PROGRESS_CANCEL,
};

namespace REPORTFEQ {
enum : int {
    DETAIL = 1,
    IMAGE1,
    STRING17,
    TITLELINE,
    HEADINGBOX,
    LASTNAMEHEADING,
    FIRSTNAMEHEADING,
    CHAPTERHEADING,
    TITLEHEADING,
    DATEHEADING,
    AUTHORHEADING,
    GRADEHEADING,
    LINE1,
    LDQ_LASTNAME,
    LDQ_FIRSTNAME,
    LDQ_CHAPTER,
    LDQ_TITLE,
    LDQ_DATE,
    LDQ_AUTHOR,
    LDQ_GRADE,
    STRING19,
    LDQ_REPORT,
    STRING18,
    LDQ_COMMENTS,
    PAGECOUNT,
    HEADINGLINE,
};
}  // namespace REPORTFEQ
