/*
 * Turns errno values into statuses and statuses into the runtime's error state.
 */
#include "platform/driver/internal/status.h"

#include <cstring>

#include "platform/runtime/error.h"

namespace driver {

Status Status::systemErrno(int err) {
    // The text is copied at once, as a later strerror() may overwrite it.
    return system(err, std::strerror(err));
}

void Status::report() const {
    if (code_ == 0)
        rt::clearError();
    else if (code_ == rt::FileSystemError)
        rt::setFileError(systemCode_, systemText_);
    else if (!systemText_.empty())
        rt::setError(code_, systemText_);
    else
        rt::setError(code_);
}

}  // namespace driver
