#include "common/check_open.h"

#include <string>
#include <utility>

#include "common/standard_warning.h"
#include "platform/driver/file.h"
#include "platform/runtime/charset.h"
#include "platform/runtime/dialogs.h"
#include "platform/runtime/error.h"

namespace {

// The locals of one call and its steps.
struct CheckOpen {
    driver::File& file;
    std::uint8_t OVERRIDECREATE;
    std::uint8_t OPENMODE;

    // The name under which the driver knows the file (the system's UTF-8), as the warnings' text.
    std::string fileName() const {
        std::string text;
        rt::fromUtf8(file.name(), text);
        return text;
    }

    void openFile() { file.open(OPENMODE); }

    void run();
    void CREATEFILE();
};

void CheckOpen::run() {
    openFile();
    if (rt::errorCode() == rt::FileLocked) {
        file.send("Recover=10");
        openFile();
    }
    switch (rt::errorCode()) {
        case rt::NoError:
        case rt::FileAlreadyOpen:
            return;
        case rt::FileNotFound:
            if (OVERRIDECREATE == 1) return CREATEFILE();
            STANDARDWARNING(4, fileName());
            break;
        case rt::InvalidRecordDeclaration:
            STANDARDWARNING(1, fileName());
            break;
        case rt::KeyFileMustBeRebuilt:
            if (STANDARDWARNING(2, fileName()) != 0) {
                file.build();
                if (rt::errorCode() != 0) {
                    STANDARDWARNING(3, fileName());
                } else {
                    // The rebuild leaves the file open, so this open answers 52, which counts as
                    // opened below as it does above.
                    openFile();
                }
            }
            break;
        default:
            break;
    }
    const int code = rt::errorCode();
    if (code != rt::NoError && code != rt::FileAlreadyOpen) {
        if (STANDARDWARNING(30, fileName()) != 0) rt::halt(0, "Disk Error");
    }
}

// Creates the missing file and opens it; every way out of here leaves CHECKOPEN.
void CheckOpen::CREATEFILE() {
    file.create();
    if (rt::errorCode() != 0) STANDARDWARNING(4, fileName());
    openFile();
    if (rt::errorCode() != 0) STANDARDWARNING(5, fileName());
}

}  // namespace

void CHECKOPEN(driver::File& file, std::uint8_t OVERRIDECREATE) {
    CHECKOPEN(file, OVERRIDECREATE, driver::kReadWriteDenyWrite);
}

void CHECKOPEN(driver::File& file, std::uint8_t OVERRIDECREATE, std::uint8_t OVERRIDEOPENMODE) {
    CheckOpen{file, OVERRIDECREATE, OVERRIDEOPENMODE}.run();
}
