/*
 * Settles which class file a start opens and turns away paths that LEDGERQUILLFILE could not hold
 * unchanged. takeStartFile sends a name from the command line through storableFileName, which
 * checks its bytes and passes it on to keepableFileName; a remembered name goes straight to the
 * latter. The check that refuses also explains, so callers only act on the result.
 */
#include "browse/command_line_file.h"

#include "common/settings.h"
#include "data/ledgerquill.h"
#include "platform/runtime/charset.h"
#include "platform/runtime/command_line.h"
#include "platform/runtime/dialogs.h"

void takeStartFile() {
    const std::string named = rt::commandLineFile();
    std::string stored;
    // Cleared first, so every refusal below leaves no file named.
    LEDGERQUILLFILE.clear();
    if (!named.empty()) {
        if (storableFileName(named, stored, "The file named on the command line"))
            LEDGERQUILLFILE = stored;
        return;
    }
    stored = readSetting(SETTING::CURRENTFILE);
    if (!stored.empty() && keepableFileName(stored)) LEDGERQUILLFILE = stored;
}

bool storableFileName(const std::string& utf8, std::string& stored, const std::string& shownAs) {
    // The system names files in UTF-8; a name in other bytes could be neither shown nor
    // remembered as it is.
    if (!rt::isUtf8(utf8)) {
        explainCannotOpen(shownAs,
                          "Its name has characters that cannot be kept as a file name here.");
        return false;
    }
    // Filled before the last check, so callers must go by the result and not by whether stored has
    // text.
    stored = utf8;
    return keepableFileName(stored);
}

bool keepableFileName(const std::string& path) {
    if (!path.empty() && (path.back() == ' ' || path.back() == '\t')) {
        explainCannotOpen("\"" + rt::literal(path) + "\"",
                          "Its name ends with a blank, which cannot be kept.");
        return false;
    }
    // Reached only without a trailing blank, so a path gets one explanation at most.
    if (!decltype(LEDGERQUILLFILE)::fits(path)) {
        explainCannotOpen(rt::literal(path), "Its path is longer than " +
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
