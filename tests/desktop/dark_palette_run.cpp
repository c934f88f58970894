// The program as it starts on a desktop with a dark colour scheme, for looking at it: the same
// start as the program's own, under a dark palette.

#include <QApplication>
#include <QPalette>
#include <QStyle>

#include "app/startup.h"
#include "browse/main_window.h"
#include "platform/runtime/command_line.h"
#include "platform/runtime/dialogs.h"
#include "platform/runtime/runtime.h"

int main(int argc, char** argv) {
    rt::Runtime runtime(argc, argv);
    QApplication::setStyle(QStringLiteral("Fusion"));
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x2d, 0x2d, 0x2d));
    dark.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xee));
    dark.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
    dark.setColor(QPalette::AlternateBase, QColor(0x35, 0x35, 0x35));
    dark.setColor(QPalette::Text, QColor(0xee, 0xee, 0xee));
    dark.setColor(QPalette::Button, QColor(0x3a, 0x3a, 0x3a));
    dark.setColor(QPalette::ButtonText, QColor(0xee, 0xee, 0xee));
    dark.setColor(QPalette::Mid, QColor(0x60, 0x60, 0x60));
    dark.setColor(QPalette::Highlight, QColor(0x3d, 0x8e, 0xe6));
    dark.setColor(QPalette::HighlightedText, Qt::white);
    dark.setColor(QPalette::ToolTipBase, QColor(0x3a, 0x3a, 0x3a));
    dark.setColor(QPalette::ToolTipText, QColor(0xee, 0xee, 0xee));
    QApplication::setPalette(dark);
    if (const auto code = rt::readCommandLine({argv, argv + argc})) return *code;
    initGlobals();
    rt::setHelpFile("ROZEV.HLP");
    DISPLAYLEDGERQUILL();
    return 0;
}
