// The one report procedure, which prints the listing of a row of the reports' table.

#include "reports/reports.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "common/check_open.h"
#include "common/page_queue.h"
#include "common/request.h"
#include "common/standard_warning.h"
#include "data/ledgerquill.h"
#include "platform/runtime/charset.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/dialogs.h"
#include "platform/runtime/error.h"
#include "platform/runtime/picture.h"
#include "platform/runtime/report.h"
#include "platform/runtime/window.h"
#include "preview/preview.h"
#include "reports/equates.h"
#include "reports/report_layout.h"

namespace {

using rt::control;
using rt::ControlKind;

// The warnings name the data file's label; the teacher is told its path as well.
WarningFile dataFile() {
    return WarningFile{LEDGERQUILLFILE.view()};
}

// The fields a listing prints, and the flag by which it passes over superseded and deleted
// versions of entries.
std::vector<int> projection() {
    return {EntryField::DELETED, EntryField::AUTHOR,    EntryField::CHAPTER, EntryField::COMMENTS,
            EntryField::DATE,    EntryField::FIRSTNAME, EntryField::GRADE,   EntryField::LASTNAME,
            EntryField::REPORT,  EntryField::TITLE};
}

// What orders the entries of one key value on every listing: the student, last name then first
// name, then the date (a day number, so compared as a number; undated entries last); entries
// equal in all three keep the order they were added in. So "Garcia, Jose" comes before
// "Garcia, Maria" by student and within one chapter.
std::vector<driver::View::Tie> ties() {
    using As = driver::View::Tie::As;
    return {{EntryField::LASTNAME, As::Text},
            {EntryField::FIRSTNAME, As::Text},
            {EntryField::DATE, As::Number}};
}

rt::WindowDeclaration progressWindow(std::uint8_t& thermometer) {
    rt::WindowDeclaration w;
    w.caption = "Progress...";
    w.width = 142;
    w.height = 59;
    w.centered = true;
    w.controls = {
        control(ControlKind::Progress, ProgressFeq::PROGRESS_THERMOMETER)
            .at(15, 15, 111, 12)
            .named("Report progress")
            .use(rt::bind(thermometer)),
        control(ControlKind::String, ProgressFeq::PROGRESS_USERSTRING).at(0, 3, 141, 10).center(),
        control(ControlKind::String, ProgressFeq::PROGRESS_PCTTEXT).at(0, 30, 141, 10).center(),
        control(ControlKind::Button, ProgressFeq::PROGRESS_CANCEL, "Cancel").at(45, 42, 50, 15),
    };
    return w;
}

enum : std::uint8_t { Usable = 0, OutOfRange = 1, Filtered = 2 };

// A tick ends once it has worked this long, even short of its entries, so the window answers
// between ticks on a busy machine; the next tick goes on from the next entry. On a machine with
// time to spare a tick's 25 entries take less than this, so the listing keeps the timer's pace.
constexpr std::int64_t kTickBudgetMs = 5;

struct ReportProcedure {
    ReportProcedure(const ReportRow& row, std::span<const std::int32_t> listed)
        : LISTING(row),
          LISTED(listed),
          PROGRESSWINDOW(progressWindow(PROGRESS_THERMOMETER)),
          VIEW(LEDGERQUILL, projection()) {}

    const ReportRow& LISTING;
    // The list's record positions, for a listing of the list shown, and the next one to read.
    std::span<const std::int32_t> LISTED;
    std::size_t NEXTLISTED = 0;
    bool LISTEDGONE = false;  // the record at the position just read is no longer in the file
    std::int32_t LOCALREQUEST = 0;
    std::int32_t LOCALRESPONSE = 0;
    std::int32_t FILESOPENED = 0;
    std::int64_t RECORDSTOPROCESS = 0;
    std::int64_t RECORDSPROCESSED = 0;
    std::int32_t RECORDSPERCYCLE = 25;
    std::uint8_t PERCENTPROGRESS = 0;
    std::uint8_t PROGRESS_THERMOMETER = 0;
    std::uint8_t RECORDSTATUS = 0;
    // Set only when a tick reaches the end of the data: every other end is a cancel.
    bool COMPLETED = false;
    bool READFAILED = false;  // a read failed other than at the end of the data
    PrintPreviewQueue PRINTPREVIEWQUEUE;
    rt::Report REPORT;
    rt::WindowOf<ProgressFeq> PROGRESSWINDOW;
    driver::View VIEW;

    void run();
    void windowOpened();
    void tick();
    void readAhead();
    void readNext();
    void GETNEXTRECORD();
    void VALIDATERECORD();
    void PROCEDURERETURN();
    void stop(const std::string& what);
};

void ReportProcedure::run() {
    LOCALREQUEST = GLOBALREQUEST;
    LOCALRESPONSE = RequestCancelled;
    GLOBALREQUEST = RequestNone;
    GLOBALRESPONSE = RequestNone;
    if (LEDGERQUILL.USED == 0) CHECKOPEN(LEDGERQUILL, 1);
    ++LEDGERQUILL.USED;
    FILESOPENED = 1;
    if (LISTING.source == ReportSource::ListShown) {
        RECORDSTOPROCESS = static_cast<std::int64_t>(LISTED.size());
    } else {
        RECORDSTOPROCESS = LEDGERQUILL.records();
        if (rt::errorCode() != 0) RECORDSTOPROCESS = 0;
    }
    RECORDSPERCYCLE = 25;
    RECORDSPROCESSED = 0;
    PERCENTPROGRESS = 0;

    PROGRESSWINDOW.open();
    PROGRESS_THERMOMETER = 0;
    PROGRESSWINDOW.setText(ProgressFeq::PROGRESS_PCTTEXT, "0% Completed");
    PROGRESSWINDOW.setCaption("Generating Report");
    PROGRESSWINDOW.setText(ProgressFeq::PROGRESS_USERSTRING, "");
    PROGRESSWINDOW.setTimer(1);
    LEDGERQUILL.send("QUICKSCAN=on");

    while (PROGRESSWINDOW.accept()) {
        switch (PROGRESSWINDOW.event()) {
            case rt::Event::OpenWindow:
                windowOpened();
                break;
            case rt::Event::Timer:
                tick();
                break;
            case rt::Event::Accepted:
                if (PROGRESSWINDOW.field() == ProgressFeq::PROGRESS_CANCEL) {
                    LOCALRESPONSE = RequestCancelled;
                    PROGRESSWINDOW.close();
                }
                break;
            default:
                break;
        }
    }
    PROGRESSWINDOW.close();

    LEDGERQUILL.send("QUICKSCAN=off");
    if (COMPLETED) {
        if (!REPORT.endPage()) {
            stop("The last page of the report cannot be written");
        } else if (REPORT.pages() > 0) {
            REPORTPREVIEW(PRINTPREVIEWQUEUE, [this] { return REPORT.printStoredPages(); });
        }
    }
    REPORT.close();
    PRINTPREVIEWQUEUE.free();
    PROCEDURERETURN();
}

void ReportProcedure::windowOpened() {
    if (LISTING.source == ReportSource::Key) {
        VIEW.setOrder(LISTING.order);
        VIEW.setFilter("");
        if (rt::errorCode() != 0) STANDARDWARNING(36, {}, {}, dataFile());
        VIEW.setTies(ties());
        VIEW.open();
        if (rt::errorCode() != 0) STANDARDWARNING(36, {}, {}, dataFile());
    }
    readAhead();
    if (RECORDSTATUS == OutOfRange) {
        LOCALRESPONSE = RequestCancelled;
        PROGRESSWINDOW.close();
        return;
    }
    if (!REPORT.open(reportLayout(LISTING.layout))) {
        stop("The report cannot be made");
        return;
    }
    REPORT.preview(PRINTPREVIEWQUEUE, &PrintPreviewRow::PRINTPREVIEWIMAGE);
}

void ReportProcedure::tick() {
    if (!REPORT.isOpen() || COMPLETED) return;
    rt::Clock& clock = rt::currentClock();
    const std::int64_t started = clock.elapsedMs();
    for (int i = 0; i < RECORDSPERCYCLE; ++i) {
        if (!REPORT.print(REPORTFEQ::DETAIL)) {
            stop("A page of the report cannot be written");
            return;
        }
        readAhead();
        if (READFAILED) {
            // A read that failed: what was printed is not the whole listing, so none of it is
            // shown or printed.
            LOCALRESPONSE = RequestCancelled;
            PROGRESSWINDOW.close();
            return;
        }
        if (LOCALRESPONSE == RequestCancelled) {
            LOCALRESPONSE = RequestCompleted;
            COMPLETED = true;
            break;
        }
        LOCALRESPONSE = RequestCancelled;
        if (clock.elapsedMs() - started >= kTickBudgetMs) break;
    }
    if (COMPLETED) PROGRESSWINDOW.close();
}

// Reads until an entry to print, or the end of what can be read.
void ReportProcedure::readAhead() {
    do {
        GETNEXTRECORD();
        VALIDATERECORD();
    } while (RECORDSTATUS != Usable && RECORDSTATUS != OutOfRange);
}

// Reads the next entry in the listing's order and moves the progress on; a failed read other than
// at the end of the data is told to the teacher and ends the listing.
void ReportProcedure::GETNEXTRECORD() {
    readNext();
    if (rt::errorCode() != 0) {
        if (rt::errorCode() != rt::RecordNotAvailable) {
            const rt::ErrorState failed = rt::saveError();
            STANDARDWARNING(35, "Ledgerquill", {}, dataFile());
            rt::restoreError(failed);
            READFAILED = true;
        }
        LOCALRESPONSE = RequestCancelled;
        return;
    }
    LOCALRESPONSE = RequestCompleted;
    ++RECORDSPROCESSED;
    if (PERCENTPROGRESS < 100) {
        // A file that could not say how many records it holds counts as done at once.
        const std::int64_t percent =
            RECORDSTOPROCESS > 0
                ? std::min<std::int64_t>(RECORDSPROCESSED * 100 / RECORDSTOPROCESS, 100)
                : 100;
        PERCENTPROGRESS = static_cast<std::uint8_t>(percent);
        if (PERCENTPROGRESS != PROGRESS_THERMOMETER) {
            PROGRESS_THERMOMETER = PERCENTPROGRESS;
            PROGRESSWINDOW.setText(ProgressFeq::PROGRESS_PCTTEXT,
                                   rt::format(PERCENTPROGRESS, "N3") + "% Completed");
            PROGRESSWINDOW.display();
        }
    }
    rt::clearError();
}

// Reads the next entry of the listing into the record buffer: the next one the key holds, or the
// record at the list's next position; 33 after the last. A position whose record has gone since
// the list was shown reads as an entry to pass over.
void ReportProcedure::readNext() {
    LISTEDGONE = false;
    if (LISTING.source == ReportSource::Key) {
        VIEW.next();
        return;
    }
    if (NEXTLISTED == LISTED.size()) {
        rt::setError(rt::RecordNotAvailable);
        return;
    }
    LEDGERQUILL.get(LISTED[NEXTLISTED++]);
    if (rt::errorCode() == rt::RecordNotAvailable) {
        LISTEDGONE = true;
        rt::clearError();
    }
}

// Whether the entry just read goes on the listing: out of range once the reading has stopped, left
// out when it is gone, marked deleted or is not one the listing takes.
void ReportProcedure::VALIDATERECORD() {
    RECORDSTATUS = OutOfRange;
    if (LOCALRESPONSE == RequestCancelled) return;
    const bool taken =
        !LISTEDGONE && LDQ.DELETED == 0 && (LISTING.takes == nullptr || LISTING.takes());
    RECORDSTATUS = taken ? Usable : Filtered;
}

// The pages cannot be made: the teacher is told why, and the report ends with nothing printed.
void ReportProcedure::stop(const std::string& what) {
    rt::message(what + ".|" + rt::literal(rt::reason()) + ".|Nothing is printed.",
                "Generating Report", rt::Icon::Exclamation, rt::Button::Ok, rt::Button::Ok);
    COMPLETED = false;
    LOCALRESPONSE = RequestCancelled;
    PROGRESSWINDOW.close();
}

// Closes the data file when the listing was its last user and hands the response back.
void ReportProcedure::PROCEDURERETURN() {
    if (FILESOPENED != 0) {
        --LEDGERQUILL.USED;
        if (LEDGERQUILL.USED == 0) LEDGERQUILL.close();
    }
    GLOBALRESPONSE = COMPLETED ? RequestCompleted : RequestCancelled;
}

}  // namespace

void printReport(std::size_t row, std::span<const std::int32_t> listed) {
    const ReportRow& listing = reportRows()[row];
    if (listing.prepare && !listing.prepare()) {
        GLOBALRESPONSE = RequestCancelled;
        return;
    }
    ReportProcedure procedure(listing, listed);
    procedure.run();
}
