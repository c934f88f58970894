// A class file opened for reading only: one the program may not write (a read-only file, or one
// in a folder that takes no new file, so that no save could ever be completed). The teacher can
// look through it, find, list by title and print; every command that would change the file is
// disabled and refuses with the reason, and nothing is written to the file.

#include <cstring>
#include <string>

#include "browse/globals.h"
#include "browse/main_window_impl.h"
#include "common/equates.h"
#include "data/ledgerquill.h"
#include "platform/driver/file.h"
#include "platform/runtime/dialogs.h"

namespace {

// The commands that change the open file, with the caption of their refusal.
struct ChangingCommand {
    MainFeq command;
    const char* caption;
};
constexpr ChangingCommand kChangingCommands[] = {
    {MainFeq::BOOKSAVE, "Save Book"},
    {MainFeq::BOOKNEW, "Add New Book"},
    {MainFeq::BOOKDUPLICATE, "Copy Book"},
    {MainFeq::BOOKDELETE, "Delete Book"},
    {MainFeq::BOOKUNDO, "Undo"},
    {MainFeq::BOOKREDO, "Redo"},
    {MainFeq::BOOKTEACHER, "Teacher Only"},
    {MainFeq::FILEIMPORT, "Import from Spreadsheet"},
};

const ChangingCommand* changingCommand(MainFeq feq) {
    for (const ChangingCommand& command : kChangingCommands)
        if (feq == command.command) return &command;
    return nullptr;
}

// The folder of the file as the program names it.
std::string folderOf(const std::string& file) {
    const std::string::size_type slash = file.find_last_of('/');
    if (slash == std::string::npos) return "the folder it is in";
    return rt::literal(slash == 0 ? std::string("/") : file.substr(0, slash));
}

// "because ..." for the reason the open file is only read; `heldBy` says who has it open
// elsewhere.
std::string because(const std::string& heldBy) {
    if (READONLYREASON == ReadOnlyReason::OpenElsewhere) return "because " + heldBy;
    if (READONLYREASON == ReadOnlyReason::Folder)
        return "because the folder " + folderOf(LEDGERQUILLFILE.str()) + " cannot be written";
    return "because it is a read-only file";
}

}  // namespace

ReadOnlyReason MainWindow::readOnlyReasonOfFile() {
    switch (driver::writeBar(LEDGERQUILL.name())) {
        case driver::WriteBar::File:
            return ReadOnlyReason::File;
        case driver::WriteBar::Folder:
            return ReadOnlyReason::Folder;
        case driver::WriteBar::None:
            break;
    }
    return ReadOnlyReason::None;
}

void MainWindow::tellReadOnly() {
    rt::message(rt::literal(LEDGERQUILLFILE.str()) +
                    " has been opened for reading and printing only, " + because(heldBy) +
                    ".|You can look through the entries, find them, list them by title and "
                    "print the reports, but nothing can be changed or saved in this file. "
                    "File > Save File As ... keeps a copy that can be changed.",
                "Open File", rt::Icon::Information, rt::Button::Ok, rt::Button::Ok);
}

bool MainWindow::refusedWhileReadOnly(MainFeq field) {
    if (READONLYREASON == ReadOnlyReason::None) return false;
    const ChangingCommand* command = changingCommand(field);
    if (command == nullptr) return false;
    rt::message(rt::literal(LEDGERQUILLFILE.str()) + " is open for reading only, " +
                    because(heldBy) + ".|Nothing can be changed or saved in it.",
                command->caption, rt::Icon::Exclamation, rt::Button::Ok, rt::Button::Ok);
    return true;
}

void MainWindow::enableCommand(MainFeq feq) {
    if (READONLYREASON != ReadOnlyReason::None && changingCommand(feq) != nullptr)
        return WINDOW.disable(feq);
    WINDOW.enable(feq);
}

void MainWindow::disableChangingCommands() {
    for (const ChangingCommand& command : kChangingCommands) WINDOW.disable(command.command);
}

bool MainWindow::keepNothingTyped(const char* caption) {
    if (READONLYREASON == ReadOnlyReason::None) return false;
    if (CURRENTPOINTER != 0 &&
        std::memcmp(static_cast<const void*>(&LDQ), CURRENTRECORD.data(), sizeof LDQ) != 0) {
        rt::message("What you typed in this entry has not been saved: " +
                        rt::literal(LEDGERQUILLFILE.str()) + " is open for reading only, " +
                        because(heldBy) + ".|The entry is shown again as it is in the file.",
                    caption, rt::Icon::Exclamation, rt::Button::Ok, rt::Button::Ok);
        std::memcpy(static_cast<void*>(&LDQ), CURRENTRECORD.data(), sizeof LDQ);
        WINDOW.display();
    }
    RECORDCHANGED = 0;
    return true;
}
