#pragma once
// Message boxes, the file dialog, beeps, halt and help. Every answer comes from the user seam
// (user.h): a person in the program, a script in tests.

#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/path.h"
#include "platform/runtime/text.h"

namespace rt {

// Button codes; a set of buttons is the sum of their codes.
namespace Button {
constexpr int Ok = 1;
constexpr int Yes = 2;
constexpr int No = 4;
constexpr int Abort = 8;
constexpr int Retry = 16;
constexpr int Ignore = 32;
constexpr int Cancel = 64;
constexpr int Help = 128;
}  // namespace Button

enum class Icon { None, Exclamation, Question, Information, Stop };

// Shows a message box and returns the code of the button pressed. "|" in the text starts a new
// line and "||" shows one "|" (see literal()). defaultButton 0: no default button.
int message(std::string_view text, std::string_view caption = {}, Icon icon = Icon::None,
            int buttons = Button::Ok, int defaultButton = 0);

// A button of a message box under a text of the program's own ("&New File...") in
// place of the standard one; message() still returns the standard button's code for it.
struct ButtonLabel {
    int button = 0;
    std::string text;
};
int message(std::string_view text, std::string_view caption, Icon icon, int buttons,
            int defaultButton, std::vector<ButtonLabel> labels);
// `text` (the program's, or a name of the system's: a path, UTF-8 both) made safe to insert into a
// message: every "|" in it (a path may hold one) shows as itself instead of starting a new line.
std::string literal(std::string_view text);

enum class FileMode { Open, Save };

// The file dialog. `filter` is "Name|pattern|Name|pattern". It shows `path` (the system's name,
// UTF-8) and, when the user confirms, stores the chosen path there, as the system names it, and
// returns true. In save mode a name typed without an extension gets that of the filter's first
// pattern (".svl" when it names none), and when a file of the completed name exists the user is
// asked whether to replace it (No: the dialog again). A path longer than `width` characters
// (code points: "Классы/4а.svl" is 13), or ending in a blank, is refused with a message and the
// dialog asked again; asked again, it shows the name last typed.
bool fileDialog(std::string_view title, std::string& path, std::string_view filter, FileMode mode,
                std::size_t width);
template <std::size_t N>
bool fileDialog(std::string_view title, Path<N>& path, std::string_view filter, FileMode mode) {
    std::string p = path.str();
    if (!fileDialog(title, p, filter, mode, N)) return false;
    path = p;
    return true;
}

// A pop-up menu at the mouse pointer. `items` are separated by "|": a lone "-" is a separator
// line, an item written "-text" can carry a check mark and has none, "+text" shows it, any
// other text is a plain item. Returns the number of the chosen item, counting items without the
// separators from 1; 0 when the menu is dismissed.
int popup(std::string_view items);

enum class Beep { Default, Asterisk, Question, Exclamation, Hand };
void beep(Beep kind = Beep::Default);

// Shows `text` in a box captioned "Halt" and ends the program with `code`.
[[noreturn]] void halt(int code, std::string_view text);

// The help file: a name without extension gets ".HLP"; the program's own help document is what
// it opens. helpContents and helpSearch show it.
void setHelpFile(std::string_view name);
std::string helpFile();
void helpContents();
void helpSearch();

}  // namespace rt
