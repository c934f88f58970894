// Multi-line fields of fixed capacity; Tab moves on to the next control.

#include "platform/qt/controls/kinds.h"
#include "platform/qt/internal/binding.h"
#include "platform/qt/internal/convert.h"
#include "platform/qt/internal/widgets.h"

namespace rt::qt {

QWidget* TextBoxType::build(Window::Impl& w, ControlState& s) const {
    const int feq = s.decl.feq;
    // Only a text binding sets the capacity, from its width; with any other binding the box takes
    // 32767.
    const std::size_t capacity =
        s.decl.binding.type == Binding::Type::Text ? s.decl.binding.width : 32767;
    auto* box = new TextBox(
        w.canvas, capacity, [&w, feq](const std::string& message) { w.notice(message, feq); },
        [&w, feq](char32_t typed) { w.refusedKey(typed, feq); });
    box->setTabChangesFocus(true);
    // textChanged also fires when code replaces the text, so a change made while quiet is above
    // zero is not told as an edit.
    QObject::connect(box, &QPlainTextEdit::textChanged, w.top, [&w, feq] {
        if (w.quiet == 0) w.edited(feq);
    });
    box->installEventFilter(w.watcher);
    return box;
}

// Returns true even when there is no box to read, in which case the bound text stays as it was.
bool TextBoxType::commit(Window::Impl&, ControlState& s) const {
    if (auto* box = qobject_cast<TextBox*>(s.widget.data()))
        setBoundText(s.decl.binding, box->stored());
    return true;
}

void TextBoxType::show(Window::Impl&, ControlState& s) const {
    if (auto* box = qobject_cast<TextBox*>(s.widget.data()))
        box->setStored(boundText(s.decl.binding));
}

}  // namespace rt::qt
