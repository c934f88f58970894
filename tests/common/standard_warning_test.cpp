// The numbered standard warnings: every entry's box, the texts it assembles from the caller's
// texts and the error state, and what it does after the user's answer.

#include "common/standard_warning.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/runtime/charset.h"
#include "platform/runtime/dialogs.h"
#include "platform/runtime/error.h"
#include "platform/testing/scripted_user.h"
#include "tests/support/scripted_test.h"

namespace {

using rt::Icon;
namespace B = rt::Button;

// The error state at the moment of the call. For code 90 the system's code and text.
struct ErrorState {
    // Zero means no error. Codes other than rt::FileSystemError are passed to the runtime alone,
    // and the message shows the runtime's own text for them.
    int code = 0;
    // Used only when code is rt::FileSystemError. This is then the number shown in parentheses, as
    // in "(No space left on device (28))", and not 90.
    int systemCode = 0;
    const char* systemText = "";
};

// Picks the setter by the kind of code. kDiskFull goes through setFileError(28, "No space left on
// device"), while {33} goes through setError(33) and drops the two system fields. It must run
// right before the warning, which reads the error state when it is called.
void setErrorState(const ErrorState& e) {
    if (e.code == rt::FileSystemError)
        rt::setFileError(e.systemCode, e.systemText);
    else
        rt::setError(e.code);
}

// Even the case without an error is set explicitly, so a code left by earlier work cannot reach
// the text. For warning 15 the zero also selects the shorter message.
constexpr ErrorState kNone{0};
constexpr ErrorState kLocked{32};
constexpr ErrorState kDiskFull{90, 28, "No space left on device"};

// The trailing blanks are part of the test: the expected texts continue directly after
// "class.svl", so the warning has to clip the path before joining it.
constexpr const char* kPath = "/home/teacher/class.svl     ";  // a fixed-width path

// Rows are filled by position, so the order of these fields must match the table below. A field
// added in the middle would shift the values of each row; one added at the end with a default,
// like returns, leaves the rows as they are.
struct Case {
    const char* name;
    int id;
    // When this is null, raise() does not look at text2, so a row must not give a second text
    // without a first.
    const char* text1;  // nullptr: the one-argument form
    const char* text2;  // nullptr: a form without the second text
    ErrorState error;
    // Queued before the call. It doubles as the expected result in rows that return and leave
    // returns at 0.
    int answer;  // the button the user presses
    const char* caption;
    Icon icon;
    // The sum of the button values offered, each added once, such as B::Yes + B::No + B::Cancel.
    // The order of adding does not matter.
    int buttons;
    int defaultButton;
    // Compared character for character, including double blanks between sentences and places where
    // a blank is absent, as in "class.svlwas not found".
    const char* text;
    // The text of the second box, shown after the user answers the warning. A row that sets it
    // expects two boxes and an rt::Halted exception. Warning 2 has one row of each kind, because
    // No halts and Yes returns.
    const char* halt;  // nullptr: the warning returns
    // Set only by the row for warning 2 answered Yes, which expects 2 and not the value of the Yes
    // button. It is last and has a default, so other rows can omit it.
    int returns = 0;   // when it returns: the result (0: the button pressed)
};

// GoogleTest finds this overload by the argument's type and prints the row's name; without it a
// failure would show the struct as raw bytes.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

// clang-format off
const Case kCatalogue[] = {
    {"InvalidFile", 1, kPath, nullptr, {47}, B::Ok, "Invalid File", Icon::Exclamation, B::Ok, B::Ok,
     "Error: (Invalid Record Declaration (47)) accessing /home/teacher/class.svl.  Press OK to end "
     "this application.",
     "Invalid File!"},
    {"InvalidKeyAnsweredYesReturns2", 2, kPath, nullptr, {46}, B::Yes, "Invalid Key", Icon::Question,
     B::Yes + B::No, B::Yes,
     "/home/teacher/class.svl key file is invalid.  Do you want to rebuild the key?", nullptr, 2},
    {"InvalidKeyAnsweredNoHalts", 2, kPath, nullptr, {46}, B::No, "Invalid Key", Icon::Question,
     B::Yes + B::No, B::Yes,
     "/home/teacher/class.svl key file is invalid.  Do you want to rebuild the key?",
     "Invalid Key!"},
    {"KeyRebuildError", 3, kPath, nullptr, kDiskFull, B::Ok, "Key Rebuild Error",
     Icon::Exclamation, B::Ok, B::Ok,
     "Error: (No space left on device (28)) repairing key for /home/teacher/class.svl.  Press OK "
     "to end this application.",
     "Error Rebuilding Key!"},
    {"FileCreationError", 4, kPath, nullptr, {90, 13, "Permission denied"}, B::Ok,
     "File Creation Error", Icon::Exclamation, B::Ok, B::Ok,
     "Error: (Permission denied (13)) creating /home/teacher/class.svl.  Press OK to end this "
     "application.",
     "File Creation Error!"},
    {"CreatedFileNotOpenedHasNoSpaceAfterFileColon", 5, kPath, nullptr, kLocked, B::Ok,
     "File Creation Error", Icon::Exclamation, B::Ok, B::Ok,
     "Error: (File Is Already Locked (32)) opening created file:/home/teacher/class.svl.  Press OK "
     "to end this application.",
     "File Creation Error!"},
    {"ProcedureNotDefined", 6, "UPDATEBOOK   ", nullptr, kNone, B::Ok, "Procedure not defined",
     Icon::Exclamation, B::Ok, B::Ok, "The Procedure UPDATEBOOK has not been defined.", nullptr},
    {"UnreadableKeyedRecordHasNoCaption", 7, nullptr, nullptr, {33}, B::Ok, "", Icon::Exclamation,
     B::Ok, B::Ok, "Unable to read keyed record.  Error: Record Not Available (33).  Insert Aborted",
     nullptr},
    {"RangeLower", 8, "Grade ", "10  ", kNone, B::Ok, "Range Error", Icon::Exclamation, B::Ok,
     B::Ok, "The value of Grade must be lower than 10.", nullptr},
    {"RangeHigher", 9, "Grade", "0", kNone, B::Ok, "Range Error", Icon::Exclamation, B::Ok, B::Ok,
     "The value of Grade must be higher than 0.", nullptr},
    {"RangeBetween", 10, "Grade", "1 and 10 ", kNone, B::Ok, "Range Error", Icon::Exclamation,
     B::Ok, B::Ok, "The value of Grade must be between 1 and 10.", nullptr},
    {"FieldContents", 11, "Chapter", "CHAPTERS", kNone, B::Ok, "Field Contents Error",
     Icon::Exclamation, B::Ok, B::Ok, "The value for Chapter must be found in the CHAPTERS file.",
     nullptr},
    {"ReferentialUpdate", 12, "LEDGERQUILL", nullptr, kNone, B::Ok,
     "Referential Integrity Update Error", Icon::Exclamation, B::Ok, B::Ok,
     "This record is referenced from the file LEDGERQUILL.  Linking field(s) have been restricted "
     "from change and have been reset to original values.",
     nullptr},
    {"ReferentialDelete", 13, "LEDGERQUILL", nullptr, kNone, B::Ok,
     "Referential Integrity Delete Error", Icon::Exclamation, B::Ok, B::Ok,
     "This record is referenced from the file LEDGERQUILL.  This record cannot be deleted while "
     "these references exist.",
     nullptr},
    {"RecordInsert", 14, nullptr, nullptr, {40}, B::Ok, "Record Insert Error", Icon::Exclamation,
     B::Ok, B::Ok,
     "An error was experienced during the update of record.  Error: Creates Duplicate Key (40).",
     nullptr},
    {"UpdateOperationWithAnError", 15, "Record held  ", nullptr, {33}, B::Ok,
     "Update Operation Error", Icon::Exclamation, B::Ok, B::Ok,
     "An error (Record Not Available (33)) was experienced when attempting to update a record from "
     "the file.  Probable Cause: Record held.",
     nullptr},
    {"UpdateOperationWithCode0IsTheShortText", 15, "Record held", nullptr, kNone, B::Ok,
     "Update Operation Error", Icon::Exclamation, B::Ok, B::Ok,
     "This record was changed by another station.", nullptr},
    {"UpdateOperationWithCode89IsTheShortText", 15, "Record held", nullptr, {89}, B::Ok,
     "Update Operation Error", Icon::Exclamation, B::Ok, B::Ok,
     "This record was changed by another station.", nullptr},
    {"RecordUpdateChanging", 16, nullptr, nullptr, kNone, B::No, "Record Update Error",
     Icon::Exclamation, B::Yes + B::No + B::Cancel, B::Cancel,
     "An error was experienced changing this record.  Do you want to try to save again?", nullptr},
    {"DeleteOperation", 17, "LEDGERQUILL", nullptr, {5}, B::Ok, "Delete Operation Error",
     Icon::Exclamation, B::Ok, B::Ok,
     "An error (Access Denied (5)) was experienced when attempting to delete a record from the "
     "file LEDGERQUILL.",
     nullptr},
    {"RecordUpdateDeleting", 18, nullptr, nullptr, kNone, B::Yes, "Record Update Error",
     Icon::Exclamation, B::Yes + B::No + B::Cancel, B::Cancel,
     "An error was experienced deleting this record.  Do you want to try to save again?", nullptr},
    {"InsertNotAllowed", 19, nullptr, nullptr, kNone, B::Ok, "Invalid Request", Icon::Exclamation,
     B::Ok, B::Ok,
     "This procedure was called to insert a record, however inserts are not allowed for this "
     "procedure.  Press OK to return to the calling procedure",
     nullptr},
    {"ChangeNotAllowed", 20, nullptr, nullptr, kNone, B::Ok, "Invalid Request", Icon::Exclamation,
     B::Ok, B::Ok,
     "This procedure was called to change a record, however changes are not allowed for this "
     "procedure.  Press OK to return to the calling procedure",
     nullptr},
    {"DeleteNotAllowed", 21, nullptr, nullptr, kNone, B::Ok, "Invalid Request", Icon::Exclamation,
     B::Ok, B::Ok,
     "This procedure was called to delete a record, however deletions are not allowed for this "
     "procedure.  Press OK to return to the calling procedure",
     nullptr},
    {"CreationNotAllowedHasNoSpaceBeforeWasNotFound", 22, kPath, nullptr, {2}, B::Ok,
     "File Creation Not Allowed", Icon::Exclamation, B::Ok, B::Ok,
     "The File /home/teacher/class.svlwas not found, and creation of the file is not allowed.  "
     "Press OK to end this application.",
     "File Creation Error!"},
    {"UpdateCancelled", 23, nullptr, nullptr, kNone, B::Yes, "Update Cancelled", Icon::Question,
     B::Yes + B::No, B::No, "Are you sure you want to cancel?", nullptr},
    {"DuplicateKey", 24, "Adams, Jo (Holes)      ", nullptr, {40}, B::Ok, "Duplicate Key Error",
     Icon::Exclamation, B::Ok, B::Ok,
     "Adding this record creates a duplicate entry for the key:Adams, Jo (Holes)", nullptr},
    {"AutoIncrement", 25, nullptr, nullptr, {40}, B::Retry, "Auto Increment Error",
     Icon::Exclamation, B::Retry + B::Cancel, B::Cancel,
     "Attempts to automatically number this record have failed.  Error: Creates Duplicate Key "
     "(40).",
     nullptr},
    {"FileLoad", 26, "notes.txt", nullptr, {2}, B::Ok, "File Load Error", Icon::Exclamation, B::Ok,
     B::Ok, "notes.txt File Load Error.  Error: File Not Found (2).", nullptr},
    {"CancelLoading", 27, "notes.txt", nullptr, kNone, B::Ok, "Cancel Request", Icon::Question,
     B::Ok + B::Cancel, B::Cancel, "Are you certain you want to stop loading notes.txt?", nullptr},
    {"FileWithoutText", 28, "notes.txt", nullptr, kNone, B::Ok, "File Load Error",
     Icon::Exclamation, B::Ok, B::Ok,
     "notes.txt File Load Error.  The file you've requested contains no text.", nullptr},
    {"DownWithTrailingSpacesIsTheEndOfFile", 29, "Down      ", nullptr, kNone, B::No,
     "End of File Error", Icon::Question, B::Yes + B::No, B::Yes,
     "The end of the viewed file was encountered.  Do you want to start again from the beginning?",
     nullptr},
    {"UpIsTheBeginningOfFile", 29, "Up", nullptr, kNone, B::Yes, "Beginning of File Error",
     Icon::Question, B::Yes + B::No, B::Yes,
     "The beginning of the viewed file was encountered.  Do you want to start again from the end "
     "of the file?",
     nullptr},
    {"LowerCaseDownIsNotDown", 29, "down", nullptr, kNone, B::Yes, "Beginning of File Error",
     Icon::Question, B::Yes + B::No, B::Yes,
     "The beginning of the viewed file was encountered.  Do you want to start again from the end "
     "of the file?",
     nullptr},
    {"LeadingBlankIsNotDown", 29, " Down", nullptr, kNone, B::Yes, "Beginning of File Error",
     Icon::Question, B::Yes + B::No, B::Yes,
     "The beginning of the viewed file was encountered.  Do you want to start again from the end "
     "of the file?",
     nullptr},
    {"FileAccessWithALock", 30, kPath, nullptr, kLocked, B::Ok, "File Access Error",
     Icon::Exclamation, B::Ok, B::Ok,
     "File (/home/teacher/class.svl) could not be opened.  Error: File Is Already Locked (32).",
     nullptr},
    {"ProcessPut", 31, "Put  ", "LEDGERQUILL", kDiskFull, B::Ok, "Process PUT Error",
     Icon::Exclamation, B::Ok, B::Ok,
     "An error was experienced when making changes to the LEDGERQUILL file.  Error: No space left "
     "on device (28)",
     nullptr},
    {"ProcessDelete", 31, "Delete", "LEDGERQUILL", {33}, B::Ok, "Process DELETE Error",
     Icon::Exclamation, B::Ok, B::Ok,
     "An error was experienced when deleting a record from the LEDGERQUILL file.  Error: Record "
     "Not Available (33)",
     nullptr},
    {"ConfirmDelete", 32, nullptr, nullptr, kNone, B::Cancel, "Confirm Delete", Icon::Question,
     B::Ok + B::Cancel, B::Cancel,
     "You've selected to delete the highlighted record.  Press OK to confirm deletion of this "
     "record.",
     nullptr},
    {"SaveChanges", 33, nullptr, nullptr, kNone, B::Cancel, "Update Cancelled", Icon::Question,
     B::Yes + B::No + B::Cancel, B::No, "Do you want to save the changes to this record?", nullptr},
    // Lower case of the file's character set: É is the capital E acute, é its small letter.
    {"TransactionFramingLowersTheFirstText", 34, "É" "CRIRE  ", "LEDGERQUILL ", {56}, B::Ok,
     "Transaction Framing Error", Icon::Exclamation, B::Ok, B::Ok,
     "Error: (Transaction Already Active (56)) attempting to frame the é" "crire transaction on "
     "LEDGERQUILL.  É" "CRIRE transaction cancelled.",
     nullptr},
    {"RecordRetrievalNamesTheLabel", 35, "Ledgerquill", nullptr, {90, 5, "Input/output error"},
     B::Ok, "Record Retrieval Error", Icon::Exclamation, B::Ok, B::Ok,
     "Error: (Input/output error (5)) attempting to access a record from the Ledgerquill file.  "
     "Returning to previous window.",
     nullptr},
    {"ViewOpenWithoutAFileName", 36, nullptr, nullptr, {47}, B::Ok, "View Open Error",
     Icon::Exclamation, B::Ok, B::Ok,
     "Error: (Invalid Record Declaration (47)) attempting to open the current VIEW. Filter and "
     "Range Limits ignored.",
     nullptr},
    {"RecordAdded", 37, nullptr, nullptr, kNone, B::No, "Record Added", Icon::Question,
     B::Yes + B::No, B::Yes,
     "This record has been added to the file. Do you want to add another record?", nullptr},
    {"RecordWasNotUpdated", 38, nullptr, nullptr, kNone, B::Ok, "Record Was Not Updated",
     Icon::Exclamation, B::Ok, B::Ok,
     "This record was changed by another station. Those changes will now be displayed. Use the "
     "Ditto Button or Ctrl+' to recall your changes.",
     nullptr},
};
// clang-format on

std::int32_t raise(int id, const char* text1, const char* text2) {
    // The tests for null pick the overload, so each form of STANDARDWARNING is called as its
    // callers would call it. Passing an empty string instead would exercise a different form. The
    // first test has to come first, since a row without text1 has no text2 either.
    if (!text1) return STANDARDWARNING(id);
    if (!text2) return STANDARDWARNING(id, text1);
    return STANDARDWARNING(id, text1, text2);
}

class StandardWarningTest : public testing_support::ScriptedTest {
protected:
    // The halt box the runtime shows after a fatal warning.
    void expectHaltBox(const rt::MessageRequest& box, const std::string& text) {
        // Caption, icon and button are the same for each fatal warning; only the text differs, so
        // it alone is a parameter.
        EXPECT_EQ(box.caption, "Halt");
        EXPECT_EQ(box.text, text);
        EXPECT_EQ(box.icon, Icon::Stop);
        EXPECT_EQ(box.buttons, B::Ok);
    }
};

// Combines the scripted user of the fixture with one table row per test, so each row starts with a
// fresh fixture and its own list of messages.
class Catalogue : public StandardWarningTest, public ::testing::WithParamInterface<Case> {};

TEST_P(Catalogue, ShowsItsBoxAndActsOnTheAnswer) {
    const Case& c = GetParam();
    setErrorState(c.error);
    // Answers are used in the order queued, and must be there before the call because the box
    // waits for its answer inside it.
    user.answer(c.answer);
    // The halt box needs an answer of its own. For warning 1 that makes two: Ok for the "Invalid
    // File" box, then Ok for "Halt".
    if (c.halt) user.answer(B::Ok);

    bool halted = false;
    std::int32_t result = -1;
    // A fatal warning leaves by throwing rt::Halted, so the assignment to result is skipped.
    // Catching it here lets the test go on to check the boxes shown before the throw.
    try {
        result = raise(c.id, c.text1, c.text2);
    } catch (const rt::Halted& h) {
        halted = true;
        // The exit code carried by the exception is 0, even though the program stops because of an
        // error.
        EXPECT_EQ(h.code, 0);
    }

    // ASSERT rather than EXPECT, because the next line indexes the first message and would read
    // past the end of an empty list.
    ASSERT_GE(user.messages().size(), 1u);
    const rt::MessageRequest& box = user.messages()[0];
    EXPECT_EQ(box.caption, c.caption);
    EXPECT_EQ(box.icon, c.icon);
    EXPECT_EQ(box.buttons, c.buttons);
    EXPECT_EQ(box.defaultButton, c.defaultButton);
    EXPECT_EQ(box.text, c.text);
    // The halt is checked from two sides: the exception that reached the caller, and the code that
    // the scripted user recorded.
    if (c.halt) {
        EXPECT_TRUE(halted);
        EXPECT_EQ(user.haltCode(), 0);
        // The count must be exact and must stop the test when wrong, since messages()[1] is read
        // next.
        ASSERT_EQ(user.messages().size(), 2u);
        expectHaltBox(user.messages()[1], c.halt);
    } else {
        EXPECT_FALSE(halted);
        // A second box here would mean that a warning meant to return had gone on to the halt.
        EXPECT_EQ(user.messages().size(), 1u);
        // Warning 25 answered with Retry must return B::Retry, as its row leaves returns at 0.
        // Warning 2 answered Yes must return 2.
        EXPECT_EQ(result, c.returns != 0 ? c.returns : c.answer);
    }
}

// The row's name becomes the test's name, so names in the table must be unique and contain only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Entries, Catalogue, ::testing::ValuesIn(kCatalogue),
                         [](const auto& info) { return std::string(info.param.name); });

// Guards the table itself, so it needs no fixture and shows no box. Removing the last row of a
// warning, or adding one numbered above 38, makes it fail.
TEST(CatalogueTable, CoversEveryWarningFrom1To38) {
    std::set<int> ids;
    // The set merges warnings that have several rows, such as 2, 15, 29 and 31, so the size counts
    // numbers and not rows.
    for (const Case& c : kCatalogue) ids.insert(c.id);
    EXPECT_EQ(ids.size(), 38u);
    EXPECT_EQ(*ids.begin(), 1);
    // 38 different whole numbers with 1 as the lowest and 38 as the highest leave no room for a
    // gap.
    EXPECT_EQ(*ids.rbegin(), 38);
}

TEST_F(StandardWarningTest, ANumberOutside1To38ShowsNothingAndTheCallerGoesOn) {
    // 0 and 39 lie just outside the two ends of the range; -1 and 1000 stand for numbers further
    // off.
    for (int id : {0, -1, 39, 1000}) {
        // An error is pending and a path is passed, so the silence comes from the number and not
        // from a lack of anything to report.
        rt::setError(32);
        // 0 is the result when no box was shown and no button pressed. No answer is queued,
        // because none should be asked for.
        EXPECT_EQ(STANDARDWARNING(id, kPath), 0) << id;
    }
    EXPECT_TRUE(user.messages().empty());
    EXPECT_FALSE(user.halted());
}

TEST_F(StandardWarningTest, ErrorTextIsCutAt150Characters) {
    // Well over the limit even before the code is added: 200 characters plus " (28)" make 205, of
    // which the first 150 are all x. The full stop in the expected text belongs to the message and
    // is added after the cut.
    const std::string longText(200, 'x');
    rt::setFileError(28, longText);
    user.answer(B::Ok);
    STANDARDWARNING(30, "class.svl");
    ASSERT_EQ(user.messages().size(), 1u);
    // The cut takes the system's code in parentheses with it.
    EXPECT_EQ(user.messages()[0].text,
              "File (class.svl) could not be opened.  Error: " + std::string(150, 'x') + ".");
}

TEST_F(StandardWarningTest, TheErrorIsTheOneAtTheMomentOfTheCall) {
    // The same warning and file name are used twice, so the error is the only thing that can make
    // the two texts differ.
    rt::setError(2);
    user.answer(B::Ok);
    STANDARDWARNING(26, "notes.txt");
    // Changed after the first warning has been answered. The second text must show 32, which fails
    // if the first error text was kept, and the first must still show 2.
    rt::setError(32);
    user.answer(B::Ok);
    STANDARDWARNING(26, "notes.txt");
    ASSERT_EQ(user.messages().size(), 2u);
    EXPECT_EQ(user.messages()[0].text, "notes.txt File Load Error.  Error: File Not Found (2).");
    EXPECT_EQ(user.messages()[1].text,
              "notes.txt File Load Error.  Error: File Is Already Locked (32).");
}

// The file's name and the system's text are shown as they are: a "|" in them does not start a
// line of the message.
TEST_F(StandardWarningTest, ABarInTheNameOrTheErrorShowsAsItself) {
    // The system's text reaches the message through setFileError, so this covers a bar in both the
    // file name and the error text in one call.
    rt::setFileError(13, "Permission|denied");
    user.answer(B::Ok);
    STANDARDWARNING(30, "/tmp/class|4b.svl");
    // Here the text is given along with a runtime code. It replaces the standard wording, but the
    // number in parentheses is still the runtime's, 36.
    rt::setError(rt::InvalidDataFile, "Invalid|page");
    user.answer(B::Ok);
    // The bar is now in the second text, which warning 31 uses as the file name, so both arguments
    // are covered between the two calls.
    STANDARDWARNING(31, "Put", "notes|2");
    ASSERT_EQ(user.messages().size(), 2u);
    EXPECT_EQ(user.messages()[0].text,
              "File (/tmp/class|4b.svl) could not be opened.  Error: Permission|denied (13).");
    EXPECT_EQ(user.messages()[1].text,
              "An error was experienced when making changes to the notes|2 file.  Error: "
              "Invalid|page (36)");
}

// A warning about a file whose text names only a label, or nothing, names the file on a second
// line, with the system's reason when the text does not give it; what the text shows already is
// not said again.
struct AboutFile {
    // Shown as the test's name, under the same limits as the names in the catalogue.
    const char* name;
    // The warnings used here are ones that return with the answer given. Warning 2 is answered Yes
    // for that reason: No would throw rt::Halted out of the test.
    int id;
    // Null becomes an empty string in the call, unlike in raise(), because the file can only be
    // passed after both texts.
    const char* text1;  // nullptr: none
    ErrorState error;
    // The path as the system names it, which may still have trailing blanks. An empty string means
    // that no file is known, and then no path is added.
    const char* file;
    int answer;
    // The whole message. A line break in it marks the start of the added line; rows without one
    // expect that nothing was added.
    const char* text;
};

// Prints the row's name in failure messages, as for Case.
void PrintTo(const AboutFile& c, std::ostream* os) {
    *os << c.name;
}

// clang-format off
const AboutFile kAboutFile[] = {
    {"RetrievalNamesThePathBelowTheLabel", 35, "Ledgerquill", {90, 5, "Input/output error"}, kPath,
     B::Ok,
     "Error: (Input/output error (5)) attempting to access a record from the Ledgerquill file.  "
     "Returning to previous window.\n/home/teacher/class.svl"},
    {"ViewOpenNamesThePath", 36, nullptr, {47}, kPath, B::Ok,
     "Error: (Invalid Record Declaration (47)) attempting to open the current VIEW. Filter and "
     "Range Limits ignored.\n/home/teacher/class.svl"},
    {"AccessErrorThatNamesTheFileAndReasonAddsNothing", 30, kPath, kDiskFull, kPath, B::Ok,
     "File (/home/teacher/class.svl) could not be opened.  Error: No space left on device (28)."},
    {"ATextWithoutTheErrorGetsTheReason", 23, nullptr, kDiskFull, "/tmp/a|b.svl", B::No,
     "Are you sure you want to cancel?\n/tmp/a|b.svl: No space left on device."},
    {"ATextThatNamesTheFileGetsTheReasonAlone", 2, kPath, kDiskFull, kPath, B::Yes,
     "/home/teacher/class.svl key file is invalid.  Do you want to rebuild the key?\n"
     "No space left on device."},
    // The file's own characters, in any script, as the system names it.
    {"ACyrillicPathIsNamedAsItIs", 36, nullptr, {47},
     "/home/\u0443\u0447\u0438\u0442\u0435\u043B\u044C/4\u0430 \u2013 \u738B\u82B3.svl", B::Ok,
     "Error: (Invalid Record Declaration (47)) attempting to open the current VIEW. Filter and "
     "Range Limits ignored.\n/home/\u0443\u0447\u0438\u0442\u0435\u043B\u044C/4\u0430 \u2013 "
     "\u738B\u82B3.svl"},
    {"NoFileAndNoSystemFailureAddsNothing", 36, nullptr, {47}, "", B::Ok,
     "Error: (Invalid Record Declaration (47)) attempting to open the current VIEW. Filter and "
     "Range Limits ignored."},
};
// clang-format on

class WarningAboutAFile : public StandardWarningTest,
                          public ::testing::WithParamInterface<AboutFile> {};

TEST_P(WarningAboutAFile, NamesWhatItsTextDoesNotShow) {
    const AboutFile& c = GetParam();
    // The kind of error decides whether a reason can be added. With kDiskFull, warning 23 gains
    // "No space left on device." because its own text has no error; with {47}, warning 36 gains
    // only the path, as its text already shows the error.
    setErrorState(c.error);
    user.answer(c.answer);
    // The second text is left empty for each row, so the added line depends on the first text, the
    // error and the file. For warning 23 with "/tmp/a|b.svl" it is path, colon and reason; for
    // warning 2, whose text already has the path, it is the reason alone.
    STANDARDWARNING(c.id, c.text1 ? c.text1 : "", {}, WarningFile{c.file});
    // The file's details belong to the same box. A separate message for them would need a second
    // answer and would fail here.
    ASSERT_EQ(user.messages().size(), 1u);
    // The exact comparison also proves what is left out: when warning 30 already shows both path
    // and reason, the message must end without a further line.
    EXPECT_EQ(std::string(user.messages()[0].text), c.text);
}

INSTANTIATE_TEST_SUITE_P(Cases, WarningAboutAFile, ::testing::ValuesIn(kAboutFile),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
