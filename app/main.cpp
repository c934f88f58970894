// Scrivelander: book reports of a class, kept by their teacher.

#include "app/startup.h"
#include "browse/main_window.h"
#include "platform/runtime/dialogs.h"
#include "platform/runtime/runtime.h"

int main(int argc, char** argv) {
    rt::Runtime runtime(argc, argv);
    initGlobals();
    rt::setHelpFile("ROZEV.HLP");
    DISPLAYLEDGERQUILL();
    return 0;
}
