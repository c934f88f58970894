/*
 * Holds one error state for the whole process, created at first use and overwritten by each
 * setter, so a result has to be read before the next operation reports its own. The setters
 * replace all four fields together, which keeps a system message from outliving the failure it
 * describes.
 */
#include "platform/runtime/error.h"

#include <array>
#include <utility>

namespace rt {
namespace {

ErrorState& state() {
    static ErrorState s;
    return s;
}

// errorText() scans these rows in order and takes the first match. It answers code 0 before the
// scan, so 0 needs no row.
constexpr std::array<std::pair<int, const char*>, 17> kTable{{
    {2, "File Not Found"},
    {3, "Path Not Found"},
    {4, "Too Many Open Files"},
    {5, "Access Denied"},
    {30, "Entry Not Found"},
    {32, "File Is Already Locked"},
    {33, "Record Not Available"},
    {35, "Record Is Already Held"},
    {36, "Invalid Data File"},
    {37, "File Not Open"},
    {40, "Creates Duplicate Key"},
    {46, "Key File Must Be Rebuilt"},
    {47, "Invalid Record Declaration"},
    {52, "File Already Open"},
    {56, "Transaction Already Active"},
    {75, "Invalid Field Value"},
    {90, "File System Error"},
}};

}  // namespace

int errorCode() {
    return state().code;
}
std::string error() {
    return state().text;
}
std::string fileErrorCode() {
    return state().systemCode;
}
std::string fileError() {
    return state().systemText;
}

// Code 90 without a system message falls back to the stored text, so a failure is not reported as
// an empty line.
std::string reason() {
    const ErrorState& s = state();
    return s.code == FileSystemError && !s.systemText.empty() ? s.systemText : s.text;
}

std::string errorText(int code) {
    if (code == 0) return "";
    for (const auto& [c, text] : kTable)
        if (c == code) return text;
    return "Unknown Error";
}

void setError(int code) {
    setError(code, errorText(code));
}

void setError(int code, const std::string& text) {
    ErrorState& s = state();
    s.code = code;
    s.text = text;
    s.systemCode.clear();
    s.systemText.clear();
}

// setFileError(13, "Permission denied") stores code 90, the text "File System Error", and "13"
// with the message as the system's part.
void setFileError(int systemCode, const std::string& systemText) {
    ErrorState& s = state();
    s.code = FileSystemError;
    s.text = errorText(FileSystemError);
    s.systemCode = std::to_string(systemCode);
    s.systemText = systemText;
}

void clearError() {
    // Called after every step that succeeds; most find nothing to clear.
    ErrorState& s = state();
    s.code = 0;
    s.text.clear();
    s.systemCode.clear();
    s.systemText.clear();
}

ErrorState saveError() {
    return state();
}

// Replaces whatever was set since saveError(), successes included.
void restoreError(const ErrorState& saved) {
    state() = saved;
}

}  // namespace rt
