#pragma once
// The runtime's key codes and the toolkit's keys: one table, read both ways.

#include <Qt>

#include "platform/runtime/declaration.h"

namespace rt::qt {

struct KeyName {
    int code;  // rt::Key
    int qtKey;
};

// The first row of a code is the key a script presses for it.
inline constexpr KeyName kKeys[] = {
    {Key::Enter, Qt::Key_Return},  {Key::Enter, Qt::Key_Enter},   {Key::Escape, Qt::Key_Escape},
    {Key::Insert, Qt::Key_Insert}, {Key::Delete, Qt::Key_Delete}, {Key::F1, Qt::Key_F1},
    {Key::Tab, Qt::Key_Tab},       {Key::PgUp, Qt::Key_PageUp},   {Key::PgDn, Qt::Key_PageDown},
    {Key::Up, Qt::Key_Up},         {Key::Down, Qt::Key_Down},
};

// The runtime's code of a toolkit key, 0 if it has none.
inline int keyCodeOf(int qtKey) {
    for (const KeyName& k : kKeys)
        if (k.qtKey == qtKey) return k.code;
    return 0;
}

// The toolkit key for a runtime code, 0 if none.
inline int qtKeyOf(int code) {
    for (const KeyName& k : kKeys)
        if (k.code == code) return k.qtKey;
    return 0;
}

}  // namespace rt::qt
