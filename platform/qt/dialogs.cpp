/*
 * Puts messages, popups, file choices and the end of the process to whatever currentUser()
 * returns, and waits for its answer. Message text is markup: a single bar breaks the line and a
 * doubled one shows as a bar, so text from elsewhere goes through literal() before it is joined to
 * a message. fileDialog() asks in a loop, uses message() for its own warnings, and writes the
 * caller's path only once a name has passed every check. The help file's name is kept here between
 * calls, without a lock.
 */
#include "platform/runtime/dialogs.h"

#include <QApplication>
#include <QFileInfo>
#include <algorithm>
#include <cstdlib>
#include <utility>

#include "platform/qt/internal/convert.h"
#include "platform/runtime/charset.h"
#include "platform/runtime/user.h"

namespace rt {
namespace {

std::string helpFileName;

// Bars are paired from the left: "a|||b" gives a, a bar, a line break, then b.
std::string lineBreaks(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '|') {
            out += text[i];
        } else if (i + 1 < text.size() && text[i + 1] == '|') {
            out += '|';
            ++i;
        } else {
            out += '\n';
        }
    }
    return out;
}

// A dot counts only in the last part of the path and, after a slash, not as its first character:
// "a.b/c" and "a/.c" have no extension, "a/b.c" has one.
bool hasExtension(const std::string& path) {
    const auto slash = path.find_last_of('/');
    const auto dot = path.rfind('.');
    return dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
}

// The extension a name typed without one gets: that of the filter's first pattern ("*.csv"),
// ".svl" when it names none.
std::string firstExtension(std::string_view filter) {
    const auto bar = filter.find('|');
    if (bar == std::string_view::npos) return ".svl";
    std::string_view pattern = filter.substr(bar + 1);
    // With "Data|*.csv;*.txt" the pattern is cut to "*.csv" and gives ".csv"; "*.*" has a wildcard
    // after its dot and falls back to ".svl".
    pattern = pattern.substr(0, pattern.find_first_of("|;"));
    if (pattern.size() < 3 || pattern.substr(0, 2) != "*." ||
        pattern.find_first_of("*?", 2) != std::string_view::npos)
        return ".svl";
    return std::string(pattern.substr(1));
}

}  // namespace

namespace {

// Every "|" of `text` doubled, so that it shows as itself.
std::string barsKept(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        out += c;
        if (c == '|') out += '|';
    }
    return out;
}

}  // namespace

// lineBreaks() undoes this doubling, so a file name holding a bar is shown unbroken.
std::string literal(std::string_view text) {
    return barsKept(text);
}

int message(std::string_view text, std::string_view caption, Icon icon, int buttons,
            int defaultButton) {
    return message(text, caption, icon, buttons, defaultButton, {});
}

int message(std::string_view text, std::string_view caption, Icon icon, int buttons,
            int defaultButton, std::vector<ButtonLabel> labels) {
    MessageRequest request;
    request.labels = std::move(labels);
    request.text = lineBreaks(text);
    request.caption = std::string(caption);
    request.icon = icon;
    // No buttons asked for means an Ok button, so the message can be answered.
    request.buttons = buttons == 0 ? Button::Ok : buttons;
    request.defaultButton = defaultButton;
    return currentUser().answer(request);
}

bool fileDialog(std::string_view title, std::string& path, std::string_view filter, FileMode mode,
                std::size_t width) {
    FileRequest request;
    request.title = std::string(title);
    request.filter = std::string(filter);
    request.mode = mode;
    // Asked again, the dialog comes back at the name last typed, not at the variable's.
    std::string proposed = path;
    for (;;) {
        request.path = proposed;
        std::string chosen = proposed;
        // Cancelling leaves the caller's path untouched, even after earlier rounds changed the
        // proposed name.
        if (!currentUser().chooseFile(request, chosen)) return false;
        // Only a name to save is completed; one to open is taken as chosen.
        const bool completed = mode == FileMode::Save && !hasExtension(chosen);
        if (completed) chosen += firstExtension(filter);
        proposed = chosen;
        // A name that ends in a blank reads like another once it is shown or typed again.
        if (!chosen.empty() && (chosen.back() == ' ' || chosen.back() == '\t')) {
            message("The name \"" + literal(chosen) +
                        "\" ends with a blank, which cannot be kept.|Choose a name without "
                        "blanks at its end.",
                    title, Icon::Exclamation);
            continue;
        }
        if (characterCount(chosen) > width) {
            message("The path of the file is longer than " + std::to_string(width) +
                        " characters and cannot be kept.|Choose a file in a folder with a "
                        "shorter path.",
                    title, Icon::Exclamation);
            continue;
        }
        // A name completed here is one the dialog never asked about replacing: asked now.
        if (completed && QFileInfo::exists(QString::fromStdString(chosen)) &&
            message(literal(chosen) + " already exists.|Do you want to replace it?", title,
                    Icon::Question, Button::Yes + Button::No, Button::No) != Button::Yes)
            continue;
        // Reached only by a name that ends without a blank, fits the width and, if completed onto
        // an existing file, was answered with Yes.
        path = chosen;
        return true;
    }
}

int popup(std::string_view items) {
    return currentUser().choose(parsePopup(items));
}

// The kind of beep is ignored: each sounds the same.
void beep(Beep) {
    QApplication::beep();
}

void halt(int code, std::string_view text) {
    // The message is answered before the process ends, and its text follows the bar rules of
    // message().
    message(text, "Halt", Icon::Stop, Button::Ok, Button::Ok);
    currentUser().endProcess(code);
    std::abort();  // endProcess does not return
}

void setHelpFile(std::string_view name) {
    helpFileName = std::string(name);
    const auto slash = helpFileName.find_last_of("/\\");
    const auto dot = helpFileName.rfind('.');
    // A dot before the last slash belongs to a folder: "v1.2/guide" becomes "v1.2/guide.HLP",
    // while "guide.txt" stays as it is.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        helpFileName += ".HLP";
}

std::string helpFile() {
    return helpFileName;
}

}  // namespace rt
