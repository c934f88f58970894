#pragma once
// The driver's internal result: a code of the runtime's error table, and for code 90 the system's
// error number and text. Operations return it early on failure; only the File and View methods
// turn it into the runtime's error state (report()).

#include <string>
#include <utility>

#include "platform/runtime/error.h"

namespace driver {

class Status {
public:
    static Status OK() { return Status(); }
    static Status error(int code) { return Status(code, 0, {}); }
    // A code of the table with a text of its own that says what is wrong, e.g. 36 "Invalid
    // Data File: ..." for a record the file cannot hold.
    static Status error(int code, std::string text) { return Status(code, 0, std::move(text)); }
    // An operating-system failure: code 90 with errno and its text.
    static Status system(int err, std::string text) {
        return Status(rt::FileSystemError, err, std::move(text));
    }
    static Status systemErrno(int err);

    bool ok() const { return code_ == 0; }
    int code() const { return code_; }
    int systemCode() const { return systemCode_; }
    // For code 90 the system's text; for another code the text error() gave it, if any.
    const std::string& systemText() const { return systemText_; }

    // Sets the runtime's error state from this status (clears it when ok()).
    void report() const;

private:
    Status() = default;
    Status(int code, int systemCode, std::string systemText)
        : code_(code), systemCode_(systemCode), systemText_(std::move(systemText)) {}
    int code_ = 0;
    int systemCode_ = 0;
    std::string systemText_;
};

}  // namespace driver
