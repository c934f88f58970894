#pragma once
// The widgets behind the runtime's controls.

#include <QAbstractListModel>
#include <QPlainTextEdit>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QValidator>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "platform/runtime/window.h"

class QListView;

namespace rt::qt {

// The top-level widget of a window. A close request becomes a CloseWindow event; the window
// closes when its procedure says so.
class TopWidget : public QWidget {
    Q_OBJECT
public:
    explicit TopWidget(std::function<void()> onClose) : onClose_(std::move(onClose)) {}

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    std::function<void()> onClose_;
};

// From now on screen readers know the program's windows as frames and dialogs, and its picture
// choices as radio buttons (accessible_names.cpp).
void installAccessibleWindows();

// Makes the desktop's style the application's, through the program's own (style.cpp).
void installProgramStyle();

// Hands the events of the widgets it watches to a function.
class Watcher : public QObject {
    Q_OBJECT
public:
    using Filter = std::function<bool(QObject*, QEvent*)>;
    Watcher(QObject* parent, Filter filter) : QObject(parent), filter_(std::move(filter)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override { return filter_(watched, event); }

private:
    Filter filter_;
};

// How a message names the characters of a text (message text, see literal() in dialogs.h):
// each by itself in quotes ("\"Ł\" and \"ź\""), a combining mark on a dotted circle, and one that
// shows no ink of its own (a control or format character, a space other than the blank) by its
// Unicode name (ZERO WIDTH SPACE). Each character once, in the order of the text; `count`, if
// given, receives the number of names.
std::string namesOf(const QString& characters, std::size_t* count = nullptr);

// What the user is told of a key that typed a character the file cannot store. Message text.
std::string refusedKeyNotice(char32_t typed);

// What the user is told of a paste the field could not take whole: the characters the file
// cannot store (`leftOut`), and the end that did not fit in `capacity` characters (`cutOff`).
// Message text, "|" between its parts.
std::string pasteNotice(const QString& leftOut, const QString& cutOff, std::size_t capacity,
                        bool lineBreaksTakeTwo);

// Accepts only text a one-line field of a class file of `capacity` characters can hold, taken
// composed (see composed() in convert.h) and counted in characters (code points: an emoji is
// one). Characters the field does not take (rt::fieldTakes) are left out; a typed key
// past the end is refused with a beep; a paste keeps what fits. `onRefused` hears what was left
// out and what was cut off, and whether a refused character came from one typed key.
class StorableValidator : public QValidator {
    Q_OBJECT
public:
    using Refused = std::function<void(const QString& leftOut, const QString& cutOff, bool typed)>;
    StorableValidator(QObject* parent, int capacity, Refused onRefused);
    State validate(QString& input, int& pos) const override;

private:
    int capacity_;
    Refused onRefused_;
    mutable int lastLength_ = 0;
};

// A multi-line field of fixed capacity in characters (code points, a line break takes two, as
// stored). Text is taken composed, a mark typed after its letter joining it. Keys and pastes that
// do not fit, or characters the field does not take (rt::fieldTakes), are refused; a paste keeps
// what fits and the user is told what was left out.
class TextBox : public QPlainTextEdit {
    Q_OBJECT
public:
    using Refused = std::function<void(const std::string& message)>;  // message text
    using RefusedKey = std::function<void(char32_t typed)>;
    TextBox(QWidget* parent, std::size_t capacity, Refused onRefused, RefusedKey onRefusedKey);

    // The text as the program holds it: UTF-8 with CR LF line breaks, at most `capacity`
    // characters.
    std::string stored() const;
    void setStored(std::string_view text);
    static std::size_t storedLength(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    // Of a text put in at the cursor (typed, pasted, dropped or committed by an input method),
    // what the box keeps.
    struct Admitted {
        QString kept;      // composed, the characters the file can store, as many as fit
        QString leftOut;   // the characters the file cannot store
        QString cutOff;    // the end that did not fit
        bool joinsBefore;  // `kept` replaces the character before the selection too: the text
                           // began with a mark that composes with it
    };
    // `mayJoin`: the text may compose with the character before the selection.
    Admitted admitted(QString text, bool mayJoin) const;
    // Puts in what was admitted in place of the selection (and the character it joined).
    void putIn(const Admitted& text);
    // Tells the user what a text put in as a paste lost, if anything.
    void tell(const Admitted& text) const;
    // What a text that was one key (or one character committed) and was not kept is answered
    // with: the character named, or a beep when the box is full.
    void refuseKey(const Admitted& text) const;
    // Aligns the box's text to the side its first paragraph reads from.
    void followTextDirection();

    std::size_t capacity_;
    Refused onRefused_;
    RefusedKey onRefusedKey_;
};

// A picture among the others of its group, one of which is chosen: framed in the palette's mid
// colour on the button colour, the frame in the highlight colour under the mouse, and the chosen
// one wholly on the highlight, so it stands out in any palette, light or dark.
// Drawn here rather than by a style sheet, which would give each of a row of such buttons a
// style of its own to build and to draw through.
class PictureChoice : public QToolButton {
    Q_OBJECT
public:
    explicit PictureChoice(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A list model that reads its rows from a ListSource when the view paints them. A model that
// is the one of a list view (`list`) tells it of changed texts by painting it again.
class ListModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit ListModel(QObject* parent, QListView* list = nullptr)
        : QAbstractListModel(parent), list_(list) {}
    void setSource(ListSource source);
    // Reads the source again: a different number of rows resets the model, the same number
    // means every row's text may have changed.
    void refresh();
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    // A view asks for the index of every row as it lays the list out: answered from the row
    // count kept here, without the base's calls to rowCount and columnCount for each.
    QModelIndex index(int row, int column = 0,
                      const QModelIndex& parent = QModelIndex()) const override {
        return !parent.isValid() && column == 0 && row >= 0 && row < rows_
                   ? createIndex(row, column)
                   : QModelIndex();
    }
    QVariant data(const QModelIndex& index, int role) const override;

private:
    void textsChanged();

    QListView* list_;
    ListSource source_;
    int rows_ = 0;
};

// Draws list rows, with a left indent where the list has one. A row of plain text that fits
// its width is drawn as the style draws it, the panel and focus by the style and the text from
// a layout kept from the row's last paint: shaping the text is most of what a row costs, and a
// list paints its visible rows again on every scroll, selection and change of the active window.
// Any other row (elided, wrapped, with an icon or a check box, right to left, the focused one)
// is left to the style whole; a row of right-to-left text is drawn right to left, to the right.
class RowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    RowDelegate(QObject* parent, int indent);
    ~RowDelegate() override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    struct Layouts;
    int indent_;
    std::unique_ptr<Layouts> layouts_;
};

}  // namespace rt::qt
