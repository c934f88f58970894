// The lock file of the open class: made as a class is opened for changes, removed as it is
// closed. A copy of the program that finds another copy's lock file tells the teacher who has
// the class open and since when, and opens it for reading only unless the teacher cancels or
// takes over a lock that another computer left behind.

#include <cerrno>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "browse/globals.h"
#include "browse/main_window_impl.h"
#include "data/ledgerquill.h"
#include "platform/runtime/charset.h"
#include "platform/runtime/dialogs.h"

namespace {

using Outcome = driver::LockFile::Outcome;

// "08:02" for a time of today, "08:02 on 12/18/26" for one of another day.
std::string sinceText(std::int64_t since) {
    const std::time_t then = static_cast<std::time_t>(since);
    const std::time_t now = std::time(nullptr);
    // localtime returns a pointer to storage its calls share, so each result is copied before the
    // next call. A null result leaves the zeroed value in place.
    std::tm at{};
    std::tm today{};
    if (const std::tm* t = std::localtime(&now)) today = *t;
    if (const std::tm* t = std::localtime(&then)) at = *t;
    const auto two = [](int n) { return (n < 10 ? "0" : "") + std::to_string(n); };
    std::string text = two(at.tm_hour) + ":" + two(at.tm_min);
    // The day of the year alone would match the same day of another year. Months count from 0 and
    // years from 1900: month 11, day 18, year 126 gives 12/18/26.
    if (at.tm_year != today.tm_year || at.tm_yday != today.tm_yday)
        text += " on " + std::to_string(at.tm_mon + 1) + "/" + std::to_string(at.tm_mday) + "/" +
                two(at.tm_year % 100);
    return text;
}

constexpr const char* kTakeOver =
    "If that computer is switched off, or Scrivelander ended there without closing the class, "
    "you may take the class over instead: then only this computer saves into it.";

}  // namespace

// True lets the open go ahead, for changes or for reading only; false means the teacher backed
// out. READONLYREASON is set here on the paths that go on without the lock, except when the file
// or folder is missing.
bool MainWindow::holdClassLock() {
    const std::string file = LEDGERQUILL.name();
    // A reload of the open class keeps its lock.
    if (classLock.held() && classLock.dataFile() == file) return true;
    // These two forms are for message text only; the lock itself is taken on the plain path in
    // file.
    const std::string name = rt::literal(LEDGERQUILLFILE.str());
    const std::string lockName = rt::literal(LEDGERQUILLFILE.str() + ".lock");
    Outcome outcome = classLock.take(file);
    // A second pass happens only after a take-over, whose outcome is judged like the first: it may
    // have succeeded, or the teacher may have to be asked again.
    for (;;) {
        std::string text;
        bool mayTakeOver = false;
        switch (outcome) {
            case Outcome::Taken:
                return true;
            // A folder that refuses a new file, with EACCES for instance, does not stop the open:
            // the class is opened for reading only, and no question is asked here.
            case Outcome::CannotMake:
                // A missing file or folder is for the open to explain.
                if (classLock.systemError() != ENOENT && classLock.systemError() != ENOTDIR)
                    READONLYREASON = ReadOnlyReason::Folder;
                return true;
            case Outcome::HeldHere:
            case Outcome::HeldElsewhere: {
                const driver::LockHolder& holder = classLock.holder();
                // Worded as a clause without a capital or full stop, so that it can stand inside a
                // longer sentence.
                heldBy = "it is open on " + rt::literal(holder.host) + " by " +
                         rt::literal(holder.user) + " since " + sinceText(holder.since);
                // A lock held on this computer leaves only reading or Cancel; taking over is
                // offered for one held on another.
                mayTakeOver = outcome == Outcome::HeldElsewhere;
                text = name + " is open on " + rt::literal(holder.host) + " by " +
                       rt::literal(holder.user) + " since " + sinceText(holder.since) + ".|" +
                       (mayTakeOver ? "Two computers saving into one class would damage it."
                                    : "Two copies of Scrivelander saving into one class would "
                                      "damage it.") +
                       " You can open it for reading and printing only until it is closed "
                       "there." +
                       (mayTakeOver ? std::string("|") + kTakeOver : std::string());
                break;
            }
            // No holder can be read from such a file, so the text names neither computer nor user
            // and leaves the teacher to judge whether the class is in use.
            case Outcome::Damaged:
                heldBy = lockName + " beside it says that another copy may have it open";
                mayTakeOver = true;
                text = name + " may be open on another computer: beside it lies " + lockName +
                       ", which tells every copy of Scrivelander who has the class open, but it "
                       "cannot be read (it is empty or damaged).|You can open the class for "
                       "reading and printing only.|If no other computer has the class open, "
                       "you may take the class over instead: then only this computer saves "
                       "into it.";
                break;
            // mayTakeOver stays false, so the program never offers to replace something it did not
            // make.
            case Outcome::NotALockFile:
                heldBy = lockName + " beside it is not a file that Scrivelander made";
                text = name + " cannot be opened for changes: beside it lies " + lockName +
                       ", where Scrivelander notes who has the class open, and it is not a file "
                       "that Scrivelander made (a link, a folder or a named pipe).|Move it to "
                       "another folder to change the class. Meanwhile you can open the class "
                       "for reading and printing only.";
                break;
        }
        // Yes and No are only carriers for the labels shown here. The label list and the button
        // sum below both follow mayTakeOver and must stay in step. Yes is the default, so the
        // preselected answer is the one that takes nothing over.
        std::vector<rt::ButtonLabel> labels{{rt::Button::Yes, "Open &Read-Only"}};
        if (mayTakeOver) labels.push_back({rt::Button::No, "&Take Over"});
        const int choice =
            rt::message(text, "Open File", rt::Icon::Question,
                        rt::Button::Yes + (mayTakeOver ? rt::Button::No : 0) + rt::Button::Cancel,
                        rt::Button::Yes, std::move(labels));
        if (choice == rt::Button::Yes) {
            READONLYREASON = ReadOnlyReason::OpenElsewhere;
            // The question was the notice.
            readOnlyNoticeGiven = true;
            return true;
        }
        // Cancel ends here, as does any answer that was not offered.
        if (choice != rt::Button::No || !mayTakeOver) return false;
        outcome = classLock.takeOver();
    }
}

// The file is closed before the lock goes; the other way round, another copy could take the class
// while it is still open here. The release does not depend on the file being open, so a lock taken
// for an open that failed goes too.
void MainWindow::closeClass() {
    if (LEDGERQUILL.isOpen()) LEDGERQUILL.close();
    classLock.release();
}
