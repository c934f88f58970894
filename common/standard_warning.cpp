/*
 * Turns a warning number and up to two inserted texts into a message box, then returns an answer
 * or ends the program, as the warning's row directs. The rows live in a table built once, on first
 * use, and hold their wording as pieces. The full STANDARDWARNING, to which the shorter forms pass
 * on, picks the row, chooses between two wordings where the row has them, joins the pieces and
 * appends a line about the file concerned. The error state is read from the runtime, not passed
 * in, so a caller must warn before another operation changes it.
 */
#include "common/standard_warning.h"

#include <array>
#include <string>
#include <vector>

#include "platform/runtime/charset.h"
#include "platform/runtime/dialogs.h"
#include "platform/runtime/error.h"
#include "platform/runtime/text.h"

namespace {

using rt::Button::Cancel;
using rt::Button::No;
using rt::Button::Ok;
using rt::Button::Retry;
using rt::Button::Yes;
constexpr rt::Icon kExclamation = rt::Icon::Exclamation;
constexpr rt::Icon kQuestion = rt::Icon::Question;

// A piece of a warning's text: fixed text, or one of the values inserted into it.
struct Piece {
    // Text1Lower puts the first text in lower case inside a sentence: in row 34 "Update" gives
    // "the update transaction" and, further on, "Update transaction cancelled". A new kind needs
    // its own case in STANDARDWARNING's piece switch, or it adds nothing to the message.
    enum Kind { Fixed, Text1, Text1Lower, Text2, ErrorText };
    Kind kind = Fixed;
    // Read for Fixed pieces only; the other kinds get their value when the message is built.
    const char* text = "";
};
constexpr Piece TEXT1{Piece::Text1};
constexpr Piece TEXT1LOWER{Piece::Text1Lower};
constexpr Piece TEXT2{Piece::Text2};
constexpr Piece ERRORTEXT{Piece::ErrorText};

// Fixed pieces convert from their text, so a row reads like the message it makes.
struct Part : Piece {
    // Keeps the pointer and not a copy, so the text must live as long as the table, as a string
    // literal does.
    Part(const char* fixed) : Piece{Fixed, fixed} {}  // NOLINT: the table's notation
    Part(Piece p) : Piece(p) {}                       // NOLINT
};

struct Form {
    const char* caption;
    // Joined in order with nothing put between the pieces, so the spaces around an inserted value
    // belong to the fixed text beside it.
    std::vector<Part> text;
};

// A few warnings say one of two things, chosen by the error or by the first text.
enum class Choice {
    None,
    NoErrorOr89,  // the error code is 0 or 89
    Text1IsDown,  // the first text is "Down"
    Text1IsPut,   // the first text is "Put"
};

// What follows once the box is answered. Rows 1, 3, 4, 5 and 22 halt, row 2 alone halts on No, and
// the others return the button.
enum class Afterwards {
    ReturnButton,
    Halt,                // after the box, halt with haltText
    HaltOnNoElseReturn2  // No halts with haltText; any other answer returns 2
};

// The rows fill these fields by position, so a new field belongs at the end with a default value;
// anywhere else it would shift the values of the existing rows.
struct Warning {
    rt::Icon icon;
    // The sum of the buttons shown, such as Yes + No + Cancel. The default button has to be one of
    // them: row 33 shows these three and defaults to No.
    int buttons;
    int defaultButton;
    Afterwards afterwards;
    // Null in the rows that return the button, so only the two halting outcomes may read it.
    const char* haltText;
    Form form;  // without a choice, or when the choice holds
    Choice choice = Choice::None;
    // Filled in by rows 15, 29 and 31, the ones with a choice. In the other rows its caption is
    // null and it must not be chosen.
    Form otherwise = {};  // when the choice does not hold
};

// Ends the text of rows 1, 3, 4 and 5. It begins with the full stop of the sentence before it, so
// the piece ahead of it must not bring one.
constexpr const char* kEnd = ".  Press OK to end this application.";
constexpr const char* kCreationHalt = "File Creation Error!";
constexpr auto R = Afterwards::ReturnButton;
constexpr auto H = Afterwards::Halt;

// Warning n is row n - 1.
const std::array<Warning, 38>& catalogue() {
    // clang-format off
    static const std::array<Warning, 38> table{{
        /*  1 */ {kExclamation, Ok, Ok, H, "Invalid File!",
                  {"Invalid File", {"Error: (", ERRORTEXT, ") accessing ", TEXT1, kEnd}}},
        /*  2 */ {kQuestion, Yes + No, Yes, Afterwards::HaltOnNoElseReturn2, "Invalid Key!",
                  {"Invalid Key",
                   {TEXT1, " key file is invalid.  Do you ", "want to rebuild the key?"}}},
        /*  3 */ {kExclamation, Ok, Ok, H, "Error Rebuilding Key!",
                  {"Key Rebuild Error",
                   {"Error: (", ERRORTEXT, ") repairing key for ", TEXT1, kEnd}}},
        /*  4 */ {kExclamation, Ok, Ok, H, kCreationHalt,
                  {"File Creation Error", {"Error: (", ERRORTEXT, ") creating ", TEXT1, kEnd}}},
        /*  5 */ {kExclamation, Ok, Ok, H, kCreationHalt,
                  {"File Creation Error",
                   {"Error: (", ERRORTEXT, ") opening created ", "file:", TEXT1, kEnd}}},
        /*  6 */ {kExclamation, Ok, Ok, R, nullptr,
                  {"Procedure not defined",
                   {"The Procedure ", TEXT1, " has not ", "been defined."}}},
        /*  7 */ {kExclamation, Ok, Ok, R, nullptr,
                  {"",
                   {"Unable to read keyed record.  Error: ", ERRORTEXT, ".  Insert Aborted"}}},
        /*  8 */ {kExclamation, Ok, Ok, R, nullptr,
                  {"Range Error",
                   {"The value of ", TEXT1, " must", " be lower than ", TEXT2, "."}}},
        /*  9 */ {kExclamation, Ok, Ok, R, nullptr,
                  {"Range Error", {"The value of ", TEXT1, " must be higher than ", TEXT2, "."}}},
        /* 10 */ {kExclamation, Ok, Ok, R, nullptr,
                  {"Range Error",
                   {"The value of ", TEXT1, " must be ", "between ", TEXT2, "."}}},
        /* 11 */ {kExclamation, Ok, Ok, R, nullptr,
                  {"Field Contents Error",
                   {"The value for ", TEXT1, " must be ", "found in the ", TEXT2, " file."}}},
        /* 12 */ {kExclamation, Ok, Ok, R, nullptr,
                  {"Referential Integrity Update Error",
                   {"This record is referenced from the file ", TEXT1,
                    ".  Linking field(s) have been restricted from change and have been reset "
                    "to original values."}}},
        /* 13 */ {kExclamation, Ok, Ok, R, nullptr,
                  {"Referential Integrity Delete Error",
                   {"This record is referenced from the file ", TEXT1,
                    ".  This record cannot be deleted while", " these references exist."}}},
        /* 14 */ {kExclamation, Ok, Ok, R, nullptr,
                  {"Record Insert Error",
                   {"An error was experienced during the update of record.  Error: ", ERRORTEXT,
                    "."}}},
        /* 15 */ {kExclamation, Ok, Ok, R, nullptr,
                  {"Update Operation Error", {"This record was changed by another station."}},
                  Choice::NoErrorOr89,
                  {"Update Operation Error",
                   {"An error (", ERRORTEXT, ") was experienced",
                    " when attempting to update a record from the file.  Probable Cause: ", TEXT1,
                    "."}}},
        /* 16 */ {kExclamation, Yes + No + Cancel, Cancel, R, nullptr,
                  {"Record Update Error",
                   {"An error was experienced changing this record.  Do you want to try to save "
                    "again?"}}},
        /* 17 */ {kExclamation, Ok, Ok, R, nullptr,
                  {"Delete Operation Error",
                   {"An error (", ERRORTEXT, ") was experienced",
                    " when attempting to delete a record from the file ", TEXT1, "."}}},
        /* 18 */ {kExclamation, Yes + No + Cancel, Cancel, R, nullptr,
                  {"Record Update Error",
                   {"An error was experienced deleting this record.  Do you want to try to save "
                    "again?"}}},
        /* 19 */ {kExclamation, Ok, Ok, R, nullptr,
                  {"Invalid Request",
                   {"This procedure was called to insert a record, however inserts are not "
                    "allowed for this procedure.  Press OK to return to the calling procedure"}}},
        /* 20 */ {kExclamation, Ok, Ok, R, nullptr,
                  {"Invalid Request",
                   {"This procedure was called to change a record, however changes are not "
                    "allowed for this procedure.  Press OK to return to the calling procedure"}}},
        /* 21 */ {kExclamation, Ok, Ok, R, nullptr,
                  {"Invalid Request",
                   {"This procedure was called to delete a record, however deletions are not "
                    "allowed for this procedure.  Press OK to return to the calling procedure"}}},
        /* 22 */ {kExclamation, Ok, Ok, H, kCreationHalt,
                  {"File Creation Not Allowed",
                   {"The File ", TEXT1, "was not found, ",
                    "and creation of the file is not allowed.  Press OK to end ",
                    "this application."}}},
        /* 23 */ {kQuestion, Yes + No, No, R, nullptr,
                  {"Update Cancelled", {"Are you sure you want to cancel?"}}},
        /* 24 */ {kExclamation, Ok, Ok, R, nullptr,
                  {"Duplicate Key Error",
                   {"Adding this record creates a duplicate entry for the key:", TEXT1}}},
        /* 25 */ {kExclamation, Retry + Cancel, Cancel, R, nullptr,
                  {"Auto Increment Error",
                   {"Attempts to automatically number this record have failed.  Error: ",
                    ERRORTEXT, "."}}},
        /* 26 */ {kExclamation, Ok, Ok, R, nullptr,
                  {"File Load Error",
                   {TEXT1, " File Load Error.  ", "Error: ", ERRORTEXT, "."}}},
        /* 27 */ {kQuestion, Ok + Cancel, Cancel, R, nullptr,
                  {"Cancel Request",
                   {"Are you certain you want to stop loading ", TEXT1, "?"}}},
        /* 28 */ {kExclamation, Ok, Ok, R, nullptr,
                  {"File Load Error",
                   {TEXT1, " File Load Error.  ",
                    "The file you've requested contains no text."}}},
        /* 29 */ {kQuestion, Yes + No, Yes, R, nullptr,
                  {"End of File Error",
                   {"The end of the viewed file was encountered.  Do you want to start again "
                    "from the beginning?"}},
                  Choice::Text1IsDown,
                  {"Beginning of File Error",
                   {"The beginning of the viewed file was encountered.  Do you want to start "
                    "again from the end of the file?"}}},
        /* 30 */ {kExclamation, Ok, Ok, R, nullptr,
                  {"File Access Error",
                   {"File (", TEXT1, ") could not be ", "opened.  Error: ", ERRORTEXT, "."}}},
        /* 31 */ {kExclamation, Ok, Ok, R, nullptr,
                  {"Process PUT Error",
                   {"An error was experienced when making changes to the ", TEXT2,
                    " file.  Error: ", ERRORTEXT}},
                  Choice::Text1IsPut,
                  {"Process DELETE Error",
                   {"An error was experienced when deleting a record from the ", TEXT2,
                    " file.  Error: ", ERRORTEXT}}},
        /* 32 */ {kQuestion, Ok + Cancel, Cancel, R, nullptr,
                  {"Confirm Delete",
                   {"You've selected to delete the highlighted record.  Press OK to confirm "
                    "deletion of this record."}}},
        /* 33 */ {kQuestion, Yes + No + Cancel, No, R, nullptr,
                  {"Update Cancelled", {"Do you want to save the changes to this record?"}}},
        /* 34 */ {kExclamation, Ok, Ok, R, nullptr,
                  {"Transaction Framing Error",
                   {"Error: (", ERRORTEXT, ") attempting to frame the ", TEXT1LOWER,
                    " transaction on ", TEXT2, ".  ", TEXT1, " transaction cancelled."}}},
        /* 35 */ {kExclamation, Ok, Ok, R, nullptr,
                  {"Record Retrieval Error",
                   {"Error: (", ERRORTEXT, ") attempting to access a ", "record from the ", TEXT1,
                    " file.  Returning to ", "previous window."}}},
        /* 36 */ {kExclamation, Ok, Ok, R, nullptr,
                  {"View Open Error",
                   {"Error: (", ERRORTEXT, ") attempting to open the ",
                    "current VIEW. Filter and Range Limits ignored."}}},
        /* 37 */ {kQuestion, Yes + No, Yes, R, nullptr,
                  {"Record Added",
                   {"This record has been added to the file. Do you want to add another "
                    "record?"}}},
        /* 38 */ {kExclamation, Ok, Ok, R, nullptr,
                  {"Record Was Not Updated",
                   {"This record was changed by another station. Those changes will now be "
                    "displayed. Use the Ditto Button or Ctrl+' to recall your changes."}}},
    }};
    // clang-format on
    return table;
}

}  // namespace

// A text that is not given counts as empty, and a row that inserts it shows a gap: warning 8
// without its second text would end in "must be lower than ." A caller therefore has to know which
// texts its row uses.
std::int32_t STANDARDWARNING(std::int32_t WARNINGID) {
    return STANDARDWARNING(WARNINGID, {}, {});
}

std::int32_t STANDARDWARNING(std::int32_t WARNINGID, std::string_view WARNINGTEXT1) {
    return STANDARDWARNING(WARNINGID, WARNINGTEXT1, {});
}

std::int32_t STANDARDWARNING(std::int32_t WARNINGID, std::string_view WARNINGTEXT1,
                             std::string_view WARNINGTEXT2) {
    return STANDARDWARNING(WARNINGID, WARNINGTEXT1, WARNINGTEXT2, WarningFile{});
}

// Builds the line that adds what the message has not yet said about the file. For "A.svl" and the
// reason "Disk full" it gives "|A.svl: Disk full."; with the name already shown, "|Disk full.";
// with the reason already shown, "|A.svl" without a full stop. When nothing is left to add it is
// empty, so no blank line appears.
std::string fileFailureLine(std::string_view fileName, bool nameShown, bool reasonShown) {
    const std::string file = nameShown ? "" : rt::literal(rt::clip(fileName));
    // Only a failure of the system has a reason of its own; for other codes the runtime's file
    // error is not consulted.
    const std::string reason = reasonShown || rt::errorCode() != rt::FileSystemError
                                   ? ""
                                   : rt::literal(rt::clip(rt::fileError()));
    if (file.empty() && reason.empty()) return "";
    if (reason.empty()) return "|" + file;
    // This "|" is the line break itself and stays outside rt::literal, which keeps a "|" within
    // the name or the reason from breaking the line.
    return "|" + file + (file.empty() ? "" : ": ") + reason + ".";
}

std::int32_t STANDARDWARNING(std::int32_t WARNINGID, std::string_view WARNINGTEXT1,
                             std::string_view WARNINGTEXT2, WarningFile file) {
    // Taken once at the start, so the error text and the choice of wording below rest on the same
    // code.
    const std::int32_t CURRENTERRORCODE = rt::errorCode();
    // Within this function the name hides the table's ERRORTEXT marker; here it is the finished
    // text that the marker's piece inserts.
    rt::Text<150> ERRORTEXT;
    // A system failure shows the system's own reason and code, as in "Disk full (28)"; any other
    // error shows the runtime's text with its number. Many rows add brackets of their own, so
    // warning 4 would read "Error: (Disk full (28)) creating ...".
    if (CURRENTERRORCODE == rt::FileSystemError)
        ERRORTEXT = std::string(rt::clip(rt::fileError())) + " (" +
                    std::string(rt::clip(rt::fileErrorCode())) + ")";
    else
        ERRORTEXT =
            std::string(rt::clip(rt::error())) + " (" + std::to_string(CURRENTERRORCODE) + ")";

    // An unknown number shows no box and answers 0. The upper bound follows the table's size, so
    // with 38 rows, 39 is the first number refused.
    if (WARNINGID < 1 || WARNINGID > static_cast<std::int32_t>(catalogue().size())) return 0;
    // Callers pass plain numbers, as CHECKOPEN does with 30 for the row at index 29. A new warning
    // therefore goes at the end of the table: a row put in between would change the meaning of
    // every number after it.
    const Warning& warning = catalogue()[static_cast<std::size_t>(WARNINGID - 1)];
    // Trailing spaces are dropped before the comparisons below, so a padded "Down   " still
    // matches.
    const std::string_view text1 = rt::clip(WARNINGTEXT1);
    const std::string_view text2 = rt::clip(WARNINGTEXT2);

    // Stays true for a row without a choice, which keeps its empty second wording from being used.
    bool holds = true;
    switch (warning.choice) {
        case Choice::None:
            break;
        case Choice::NoErrorOr89:
            // In warning 15 these two codes mean that another station changed the record. Any
            // other code, such as 90, takes the second wording, which shows the error and the
            // probable cause.
            holds = CURRENTERRORCODE == 0 || CURRENTERRORCODE == 89;
            break;
        case Choice::Text1IsDown:
            // The match is exact, capitals included. Any other text, an empty one too, asks about
            // the beginning of the file.
            holds = text1 == "Down";
            break;
        case Choice::Text1IsPut:
            // As above, anything but "Put" is reported as a failed delete.
            holds = text1 == "Put";
            break;
    }
    const Form& form = holds ? warning.form : warning.otherwise;

    std::string message;
    bool nameShown = false;
    bool reasonShown = false;
    for (const Piece& piece : form.text) {
        // The name counts as shown only when a Text1 piece inserts exactly that name. A first text
        // that differs from it, or a row that inserts only the second text, leaves the name to the
        // added line.
        nameShown = nameShown || (piece.kind == Piece::Text1 && text1 == rt::clip(file.name));
        // For a system failure the error text already holds the reason, so repeating it in the
        // added line would say the same thing twice.
        reasonShown = reasonShown || piece.kind == Piece::ErrorText;
        switch (piece.kind) {
            case Piece::Fixed:
                message += piece.text;
                break;
            // What the caller and the system give is shown as it is: a "|" in a path does not
            // start a line.
            case Piece::Text1:
                message += rt::literal(text1);
                break;
            case Piece::Text1Lower:
                message += rt::literal(rt::lower(text1));
                break;
            case Piece::Text2:
                message += rt::literal(text2);
                break;
            case Piece::ErrorText:
                // The text is held in a fixed length of 150, so it is clipped before the next
                // piece follows it.
                message += rt::literal(ERRORTEXT.clipped());
                break;
        }
    }

    // Has to come after the loop, since both flags are settled only when the last piece has been
    // seen. Warning 16 has no inserted pieces, so after a system failure its added line carries
    // both the name and the reason.
    message += fileFailureLine(file.name, nameShown, reasonShown);

    const int button =
        rt::message(message, form.caption, warning.icon, warning.buttons, warning.defaultButton);
    switch (warning.afterwards) {
        case Afterwards::ReturnButton:
            // CHECKOPEN relies on this value being passed on unchanged: after warning 30 it halts
            // on any button and returns to its caller on 0.
            return button;
        case Afterwards::Halt:
            rt::halt(0, warning.haltText);
        case Afterwards::HaltOnNoElseReturn2:
            // Only an explicit No ends the program here. Every other answer comes back as Yes, and
            // CHECKOPEN, which tests the result against 0, then rebuilds the keys.
            if (button == No) rt::halt(0, warning.haltText);
            return Yes;
    }
    // Each case above leaves the function, so only a value outside the enumeration would get here.
    return button;
}
