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
    std::string fileName() const { return file.name(); }

    void openFile() { file.open(OPENMODE); }

    // Whether the keys are to be rebuilt; the teacher's No ends the program.
    bool askToRebuild() {
        const std::string question = rebuildQuestionOnAShare(file, rt::literal(fileName()));
        if (question.empty()) return STANDARDWARNING(2, fileName()) != 0;
        if (rt::message(question, "Damaged Class File", rt::Icon::Question,
                        rt::Button::Yes + rt::Button::No, rt::Button::Yes) != rt::Button::Yes)
            rt::halt(0, "Invalid Key!");
        return true;
    }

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
            if (askToRebuild()) {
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

std::string rebuildQuestionOnAShare(const driver::File& file, const std::string& shownName) {
    const std::string share = file.sharedFileSystem();
    if (share.empty()) return "";
    return shownName +
           " is damaged: the index of its entries no longer agrees with the entries. This is "
           "what happens when two computers save into a class on a shared drive (" +
           share +
           ") at the same time.|Rebuild the index from the entries now? Then look over "
           "the latest entries: a save of either computer may be missing.";
}

void CHECKOPEN(driver::File& file, std::uint8_t OVERRIDECREATE) {
    CHECKOPEN(file, OVERRIDECREATE, driver::kReadWriteDenyWrite);
}

void CHECKOPEN(driver::File& file, std::uint8_t OVERRIDECREATE, std::uint8_t OVERRIDEOPENMODE) {
    CheckOpen{file, OVERRIDECREATE, OVERRIDEOPENMODE}.run();
}
