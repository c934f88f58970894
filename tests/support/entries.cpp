/*
 * Copies a test's Entry into a record field by field, after a clear, so a field added to Entry
 * reaches the record only through a new assignment here.
 */
#include "tests/support/entries.h"

namespace testing_support {

void fill(LDQRecord& r, const Entry& e) {
    r.clear();
    r.LASTNAME = e.last;
    r.FIRSTNAME = e.first;
    r.TITLE = e.title;
    r.CHAPTER = e.chapter;
    r.AUTHOR = e.author;
    r.REPORT = e.report;
    r.COMMENTS = e.comments;
    r.GRADE = e.grade;
    r.DATE = e.date;
    r.DELETED = e.deleted;
    r.CREATEDDATE = e.createdDate;
    r.CREATEDTIME = e.createdTime;
    r.CHANGEDDATE = e.createdDate;
    r.CHANGEDTIME = e.createdTime;
}

}  // namespace testing_support
