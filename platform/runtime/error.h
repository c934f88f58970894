#pragma once
// The runtime's error state: the code and text of the last operation. Every runtime and driver
// operation sets it, 0 and "" on success, and the caller tests it right after the operation.

#include <string>

namespace rt {

// The codes the program tests. Texts come from errorText().
enum ErrorCode : int {
    NoError = 0,
    FileNotFound = 2,
    PathNotFound = 3,
    AccessDenied = 5,
    EntryNotFound = 30,
    FileLocked = 32,
    RecordNotAvailable = 33,
    RecordHeld = 35,
    InvalidDataFile = 36,
    FileNotOpen = 37,
    DuplicateKey = 40,
    KeyFileMustBeRebuilt = 46,
    InvalidRecordDeclaration = 47,
    FileAlreadyOpen = 52,
    TransactionAlreadyActive = 56,
    BadValue = 75,
    FileSystemError = 90,
};

// The last error code, 0 when the last operation succeeded.
int errorCode();
// The text of the last error from the error table ("" when there is none).
std::string error();
// For code 90 (an operating-system failure), the system's own code as text and its message.
// Both are "" for every other code.
std::string fileErrorCode();
std::string fileError();
// The last error as a person should read it: the system's message for code 90, the table's
// text for every other code.
std::string errorMessage();

// Sets the state. setError(code) takes the text from the table; setFileError records a system
// failure as code 90 with the system's code and message.
void setError(int code);
void setError(int code, const std::string& text);
void setFileError(int systemCode, const std::string& systemText);
void clearError();

// The whole error state, to be put back after a clean-up step (a rollback) that sets its own:
// the failure that made the clean-up necessary is the one to report.
struct ErrorState {
    int code = 0;
    std::string text;
    std::string systemCode;
    std::string systemText;
};
ErrorState saveError();
void restoreError(const ErrorState& saved);

// The table's text for a code ("Unknown Error" for a code it does not hold).
std::string errorText(int code);

}  // namespace rt
