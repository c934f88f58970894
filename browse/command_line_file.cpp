#include "browse/command_line_file.h"

#include "data/ledgerquill.h"
#include "platform/runtime/charset.h"
#include "platform/runtime/command_line.h"
#include "platform/runtime/dialogs.h"

void takeCommandLineFile() {
    const std::string named = rt::commandLineFile();
    if (named.empty()) return;
    std::string stored;
    LEDGERQUILLFILE.clear();
    if (storableFileName(named, stored, "The file named on the command line"))
        LEDGERQUILLFILE = stored;
}

bool storableFileName(const std::string& utf8, std::string& stored, const std::string& shownAs) {
    if (!rt::fromUtf8(utf8, stored)) {
        explainCannotOpen(shownAs,
                          "Its name has characters that cannot be kept as a file name here.");
        return false;
    }
    if (stored.size() > LEDGERQUILLFILE.width) {
        explainCannotOpen(rt::literal(stored), "Its path is longer than " +
                                                   std::to_string(LEDGERQUILLFILE.width) +
                                                   " characters and cannot be kept.");
        return false;
    }
    return true;
}

void explainCannotOpen(const std::string& name, const std::string& why) {
    rt::message(name + " cannot be opened.|" + why + "|Choose another file.", "Open File",
                rt::Icon::Exclamation, rt::Button::Ok, rt::Button::Ok);
}
