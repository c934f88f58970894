// Scrivelander: book reports of a class, kept by their teacher.

#include "app/startup.h"
#include "browse/main_window.h"
#include "platform/runtime/command_line.h"
#include "platform/runtime/dialogs.h"
#include "platform/runtime/page_file.h"
#include "platform/runtime/runtime.h"

int main(int argc, char** argv) {
    const bool readFirst = !rt::holdsToolkitOptions({argv, argv + argc});
    if (readFirst)
        if (const auto code = rt::readCommandLine({argv, argv + argc})) return *code;
    rt::Runtime runtime(argc, argv);
    if (!readFirst)
        if (const auto code = rt::readCommandLine({argv, argv + argc})) return *code;
    // Page folders of a run that was killed during a report hold student texts: not kept.
    rt::removeLeftPageFolders();
    initGlobals();
    rt::setHelpFile("ROZEV.HLP");
    DISPLAYLEDGERQUILL();
    return 0;
}
