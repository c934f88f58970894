#include "platform/qt/internal/widgets.h"

#include <QAccessible>
#include <QApplication>
#include <QCloseEvent>
#include <QHash>
#include <QKeyEvent>
#include <QListView>
#include <QMimeData>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QTextBlock>
#include <QTextLayout>
#include <algorithm>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/qt/internal/convert.h"
#include "platform/runtime/character_name.h"
#include "platform/runtime/charset.h"
#include "platform/runtime/dialogs.h"
#include "platform/runtime/text.h"

namespace rt::qt {

void TopWidget::closeEvent(QCloseEvent* event) {
    event->ignore();
    if (onClose_) onClose_();
}

namespace {

// What the open class file holds, said for a teacher: one of the first version stores its text
// in Windows-1252; one of the second takes any text, and refuses only control characters.
std::string fileHolds() {
    return fieldCharacters() == FieldCharacters::Unicode
               ? "text of any language, but no control characters"
               : "only the letters and signs of Western European languages";
}

// One character as a message names it, in message text.
std::string nameOf(char32_t c) {
    return literal(rt::characterName(c));
}

// The code points of a text; a lone surrogate is one of its own.
std::vector<char32_t> codePoints(const QString& text) {
    std::vector<char32_t> out;
    for (int i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        out.push_back(c);
    }
    return out;
}

// Splits `text` into what the file can store and what it cannot, by character.
void sortOut(const QString& text, QString& kept, QString& leftOut) {
    for (char32_t c : codePoints(text))
        (c == U'\n' || rt::fieldTakes(c) ? kept : leftOut) += QString::fromUcs4(&c, 1);
}

// The number of characters (code points) of a text; a lone surrogate is one of its own.
int characters(const QString& text) {
    int n = 0;
    for (qsizetype i = 0; i < text.size(); ++i)
        n += !(text[i].isLowSurrogate() && i > 0 && text[i - 1].isHighSurrogate());
    return n;
}

// Where the last `count` characters before `end` begin in `text`, in its units: a character of
// two units (one beyond the first 65,536) is never split.
int charactersBack(const QString& text, int end, int count) {
    int at = end;
    for (; count > 0 && at > 0; --count) {
        --at;
        if (at > 0 && text[at].isLowSurrogate() && text[at - 1].isHighSurrogate()) --at;
    }
    return at;
}

}  // namespace

std::string namesOf(const QString& characters, std::size_t* count) {
    const std::vector<char32_t> all = codePoints(characters);
    return literal(rt::characterNames(std::u32string_view(all.data(), all.size()), count));
}

std::string pasteNotice(const QString& leftOut, const QString& cutOff, std::size_t capacity,
                        bool lineBreaksTakeTwo) {
    std::string out;
    if (!leftOut.isEmpty()) {
        std::size_t count = 0;
        const std::string names = namesOf(leftOut, &count);
        const bool one = count == 1;
        out += std::string(one ? "This character" : "These characters") +
               " cannot be kept in this class file, which holds " + fileHolds() +
               (one ? ", and was left out: " : ", and were left out: ") + names + ".";
    }
    if (!cutOff.isEmpty()) {
        QString shown = cutOff.simplified();
        if (shown.size() > 30) shown = shown.left(30) + QStringLiteral("...");
        if (!out.empty()) out += '|';
        // The pasted text is shown as it is: a "|" in it does not start a line.
        out += "The field holds " + std::to_string(capacity) + " characters" +
               (lineBreaksTakeTwo ? " (a line break takes two)" : "") +
               "; the end of the pasted text did not fit and was left out, from \"" +
               literal(fromQString(shown)) + "\" on.";
    }
    return out;
}

std::string refusedKeyNotice(char32_t typed) {
    return "The character " + nameOf(typed) + " cannot be typed here: this class file holds " +
           fileHolds() + ".";
}

StorableValidator::StorableValidator(QObject* parent, int capacity, Refused onRefused)
    : QValidator(parent), capacity_(capacity), onRefused_(std::move(onRefused)) {}

QValidator::State StorableValidator::validate(QString& input, int& pos) const {
    // One key more than the field held: a typed key, or one character an input method committed.
    const int grown = static_cast<int>(input.size()) - lastLength_;
    const bool oneKey = grown == 1 || (grown == 2 && pos >= 2 && input[pos - 2].isHighSurrogate() &&
                                       input[pos - 1].isLowSurrogate());
    // Counted and checked as it is composed: a mark typed after its letter joins it.
    const QString whole = composed(input);
    int at =
        whole.size() == input.size() ? pos : static_cast<int>(composed(input.left(pos)).size());
    at = std::min(at, static_cast<int>(whole.size()));
    QString leftOut;
    QString kept;
    sortOut(whole.left(at), kept, leftOut);
    const int cursor = at;
    at = static_cast<int>(kept.size());
    sortOut(whole.mid(cursor), kept, leftOut);
    if (oneKey && !leftOut.isEmpty()) {
        if (onRefused_) onRefused_(leftOut, {}, true);
        input = kept;
        pos = at;
        lastLength_ = static_cast<int>(input.size());
        return Acceptable;
    }
    QString cutOff;
    // The field's width is in characters: one beyond the first 65,536 (an emoji) is one.
    const int excess = characters(kept) - capacity_;
    if (excess > 0) {
        // One key more than the field holds is refused as the key; the field stays as it was.
        if (oneKey && excess == 1) {
            QApplication::beep();
            return Invalid;
        }
        // What was just put in ends at the cursor: its end is what does not fit.
        const int from = charactersBack(kept, at, excess);
        cutOff = kept.mid(from, at - from);
        kept.remove(from, at - from);
        at = from;
    }
    if (kept != input) {
        input = kept;
        pos = at;
    }
    if ((!leftOut.isEmpty() || !cutOff.isEmpty()) && onRefused_) onRefused_(leftOut, cutOff, false);
    lastLength_ = static_cast<int>(input.size());
    return Acceptable;
}
TextBox::TextBox(QWidget* parent, std::size_t capacity, Refused onRefused, RefusedKey onRefusedKey)
    : QPlainTextEdit(parent),
      capacity_(capacity),
      onRefused_(std::move(onRefused)),
      onRefusedKey_(std::move(onRefusedKey)) {
    // A paragraph's shaped text is kept with its layout: showing a text lays it out, then
    // places the cursor and scrolls to it, and each of those would shape a long report again.
    // An edit of the paragraph drops what was kept.
    QTextDocument* text = document();
    connect(text, &QTextDocument::contentsChange, this, [text](int from, int, int added) {
        for (QTextBlock b = text->findBlock(from); b.isValid() && b.position() <= from + added;
             b = b.next())
            b.layout()->setCacheEnabled(true);
    });
    // Each paragraph reads in the direction of its own text; the box stands to the right when
    // its text is right to left (Arabic, Hebrew), as a one-line field of such text does.
    QTextOption option = text->defaultTextOption();
    option.setTextDirection(Qt::LayoutDirectionAuto);
    text->setDefaultTextOption(option);
    connect(text, &QTextDocument::contentsChanged, this, [this] { followTextDirection(); });
}

void TextBox::followTextDirection() {
    const QTextBlock first = document()->firstBlock();
    const bool rightToLeft = first.isValid() && first.text().isRightToLeft();
    const Qt::Alignment align = rightToLeft ? Qt::AlignRight : Qt::AlignLeft;
    QTextOption option = document()->defaultTextOption();
    if (option.alignment() == align) return;
    option.setAlignment(align);
    // Laying the whole text out again: only when its direction turns.
    document()->setDefaultTextOption(option);
}

std::size_t TextBox::storedLength(const QString& text) {
    std::size_t n = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isLowSurrogate() && i > 0 && text[i - 1].isHighSurrogate()) continue;
        n += (text[i] == QLatin1Char('\n')) ? 2 : 1;
    }
    return n;
}

std::string TextBox::stored() const {
    std::string out;
    const std::string plain = fromQString(toPlainText());
    out.reserve(plain.size());
    for (char c : plain) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return std::string(rt::sub(out, 1, capacity_));
}

void TextBox::setStored(std::string_view text) {
    std::string plain;
    plain.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        plain += text[i];
    }
    setPlainText(toQString(clip(plain)));
}

void TextBox::keyPressEvent(QKeyEvent* event) {
    QString typed = event->text();
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        typed = QStringLiteral("\n");
    // Every key the box would put text in for is text: a format character (U+200B) and a
    // character beyond the first 65,536 (two units, the first a surrogate) are too.
    const bool text = typed == QLatin1String("\n") ||
                      (!typed.isEmpty() && typed[0].category() != QChar::Other_Control);
    if (text && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        const Admitted a = admitted(typed, true);
        if (!a.leftOut.isEmpty() || !a.cutOff.isEmpty()) return refuseKey(a);
        // A key whose text is taken as it came is the box's own to put in.
        if (a.joinsBefore || a.kept != typed) return putIn(a);
    }
    QPlainTextEdit::keyPressEvent(event);
}

TextBox::Admitted TextBox::admitted(QString text, bool mayJoin) const {
    // Every line break, however the text ends its lines, is stored as CR LF: counted so.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    Admitted a{{}, {}, {}, false};
    const QTextCursor cursor = textCursor();
    QString whole = composed(text);
    // The box holds no mark of its own (the file stores none), so a text that begins with one
    // composes only with the character before it.
    const int start = cursor.selectionStart();
    const QChar before = start > 0 ? document()->characterAt(start - 1) : QChar();
    if (mayJoin && !whole.isEmpty() && !before.isNull() && before != QChar::ParagraphSeparator &&
        !before.isSurrogate()) {
        const QString joined = composed(before + text);
        if (!joined.startsWith(before)) {
            whole = joined;
            a.joinsBefore = true;
        }
    }
    sortOut(whole, a.kept, a.leftOut);
    const std::size_t replaced =
        storedLength(cursor.selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'))) +
        (a.joinsBefore ? 1 : 0);
    const std::size_t used = storedLength(toPlainText()) - replaced;
    const std::size_t room = capacity_ > used ? capacity_ - used : 0;
    while (storedLength(a.kept) > room) {
        const int last = charactersBack(a.kept, static_cast<int>(a.kept.size()), 1);
        a.cutOff.prepend(a.kept.mid(last));
        a.kept.truncate(last);
    }
    return a;
}

void TextBox::putIn(const Admitted& text) {
    QTextCursor cursor = textCursor();
    if (text.joinsBefore) {
        const int start = cursor.selectionStart();
        cursor.setPosition(cursor.selectionEnd());
        cursor.setPosition(start - 1, QTextCursor::KeepAnchor);
    }
    cursor.insertText(text.kept);
    setTextCursor(cursor);
    ensureCursorVisible();
}

void TextBox::tell(const Admitted& text) const {
    if ((text.leftOut.isEmpty() && text.cutOff.isEmpty()) || !onRefused_) return;
    onRefused_(pasteNotice(text.leftOut, text.cutOff, capacity_, true));
}

void TextBox::refuseKey(const Admitted& text) const {
    if (text.leftOut.isEmpty()) return QApplication::beep();  // one key more than the box holds
    if (onRefusedKey_) onRefusedKey_(text.leftOut.toUcs4().value(0));
}

void TextBox::insertFromMimeData(const QMimeData* source) {
    if (!source->hasText()) return;
    const Admitted a = admitted(source->text(), true);
    putIn(a);
    tell(a);
}

// An input method (a dead key, a compose sequence, a method for Chinese or Korean) shows what is
// being composed in the box, then commits the text. The commit is put in as a key is, when it is
// one character, or as a paste: nothing the file cannot store is put in, and what is left out or
// does not fit is told.
void TextBox::inputMethodEvent(QInputMethodEvent* event) {
    const QString commit = event->commitString();
    if (commit.isEmpty()) return QPlainTextEdit::inputMethodEvent(event);
    // A commit that replaces text of its own is not joined to what is before it.
    const bool mayJoin = event->replacementLength() == 0 && event->replacementStart() == 0;
    const Admitted a = admitted(commit, mayJoin);
    const bool whole = a.leftOut.isEmpty() && a.cutOff.isEmpty();
    const bool oneKey = commit.toUcs4().size() == 1;
    if (oneKey && !whole) refuseKey(a);
    const int joined = a.joinsBefore ? 1 : 0;
    QInputMethodEvent admittedEvent(event->preeditString(), event->attributes());
    admittedEvent.setCommitString(oneKey && !whole ? QString() : a.kept,
                                  event->replacementStart() - joined,
                                  event->replacementLength() + joined);
    QPlainTextEdit::inputMethodEvent(&admittedEvent);
    if (!oneKey) tell(a);
}

void ListModel::setSource(ListSource source) {
    source_ = std::move(source);
    beginResetModel();
    rows_ = source_.rows ? static_cast<int>(source_.rows()) : 0;
    endResetModel();
}

void ListModel::refresh() {
    const int rows = source_.rows ? static_cast<int>(source_.rows()) : 0;
    if (rows == rows_) {
        if (rows > 0) textsChanged();
        return;
    }
    beginResetModel();
    rows_ = rows;
    endResetModel();
}

// The same rows, whose texts may have changed. A list view that is told so lays out every row
// again, which for 100,000 rows costs many times the paint, each time the list is redisplayed:
// its visible rows are painted again instead, reading their texts anew, and a screen reader is
// told as the view would tell it. Other views (a combo's) are told the usual way.
void ListModel::textsChanged() {
    if (!list_) {
        emit dataChanged(index(0), index(rows_ - 1));
        return;
    }
    list_->viewport()->update();
    if (!QAccessible::isActive()) return;
    QAccessibleTableModelChangeEvent event(list_, QAccessibleTableModelChangeEvent::DataChanged);
    event.setFirstRow(0);
    event.setLastRow(rows_ - 1);
    event.setFirstColumn(0);
    event.setLastColumn(0);
    QAccessible::updateAccessibility(&event);
}

int ListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_;
}

QVariant ListModel::data(const QModelIndex& index, int role) const {
    // An editable combo puts the edit text of a chosen row into its field: both are the row.
    if ((role != Qt::DisplayRole && role != Qt::EditRole) || !index.isValid() ||
        index.row() >= rows_ || !source_.text)
        return {};
    // The source may have shrunk since the last refresh; never read past its end.
    if (static_cast<std::size_t>(index.row()) >= source_.rows()) return {};
    return toQString(source_.text(static_cast<std::size_t>(index.row()) + 1));
}

// The laid-out texts of the rows painted lately, by text and font. Rows come and go as the list
// scrolls; past a few screens' worth the layouts are dropped and made again as rows paint.
struct RowDelegate::Layouts {
    static constexpr int kKept = 512;
    struct Laid {
        QFont font;
        std::unique_ptr<QTextLayout> layout;
    };
    struct Hash {
        std::size_t operator()(const QString& text) const { return qHash(text); }
    };
    std::unordered_map<QString, Laid, Hash> byText;

    const QTextLayout& of(const QString& text, const QFont& font) {
        auto it = byText.find(text);
        if (it != byText.end() && it->second.font == font) return *it->second.layout;
        if (byText.size() >= kKept) byText.clear();
        auto layout = std::make_unique<QTextLayout>(text, font);
        QTextOption option;
        option.setWrapMode(QTextOption::ManualWrap);
        layout->setTextOption(option);
        layout->setCacheEnabled(true);  // keeps the shaped glyphs past endLayout()
        layout->beginLayout();
        QTextLine line = layout->createLine();
        if (line.isValid()) line.setPosition(QPointF(0, 0));
        layout->endLayout();
        Laid& laid = byText[text];
        laid.font = font;
        laid.layout = std::move(layout);
        return *laid.layout;
    }
};

PictureChoice::PictureChoice(QWidget* parent) : QToolButton(parent) {
    setCheckable(true);
    setAutoRaise(false);
    setAttribute(Qt::WA_Hover);
}

void PictureChoice::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette& colours = palette();
    const bool chosen = isChecked();
    const QColor edge =
        chosen || underMouse() ? colours.color(QPalette::Highlight) : colours.color(QPalette::Mid);
    painter.setPen(QPen(edge, 1));
    painter.setBrush(colours.brush(chosen ? QPalette::Highlight : QPalette::Button));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
    QRect picture(QPoint(), iconSize());
    picture.moveCenter(rect().center());
    icon().paint(&painter, picture, Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled,
                 chosen ? QIcon::On : QIcon::Off);
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = rect().adjusted(2, 2, -2, -2);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
}

RowDelegate::RowDelegate(QObject* parent, int indent)
    : QStyledItemDelegate(parent), indent_(indent), layouts_(std::make_unique<Layouts>()) {}

RowDelegate::~RowDelegate() = default;

void RowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const {
    QStyleOptionViewItem shifted(option);
    shifted.rect.adjust(indent_, 0, 0, 0);
    QStyleOptionViewItem row(shifted);
    initStyleOption(&row, index);
    // A row of right-to-left text (Arabic, Hebrew) reads and stands in its own direction.
    if (row.text.isRightToLeft()) {
        shifted.direction = Qt::RightToLeft;
        return QStyledItemDelegate::paint(painter, shifted, index);
    }
    constexpr auto kOther = QStyleOptionViewItem::WrapText |
                            QStyleOptionViewItem::HasCheckIndicator |
                            QStyleOptionViewItem::HasDecoration;
    // The focus frame is drawn over the text: the row that has it (one at most) is the style's.
    const bool plain = !row.text.isEmpty() && !(row.features & kOther) &&
                       !(row.state & QStyle::State_HasFocus) && row.direction == Qt::LeftToRight &&
                       row.displayAlignment == (Qt::AlignLeft | Qt::AlignVCenter) &&
                       !row.text.contains(QChar::LineSeparator) &&
                       !row.text.contains(QLatin1Char('\n'));
    if (!plain) return QStyledItemDelegate::paint(painter, shifted, index);

    const QTextLayout& laid = layouts_->of(row.text, row.font);
    const QTextLine line = laid.lineAt(0);
    const QWidget* widget = row.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    // Where the style puts the text: the row less its focus margin, the line centred in height.
    QStyleOptionViewItem bare(row);
    bare.text.clear();
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &bare, widget)
                               .adjusted(margin, 0, -margin, 0);
    if (!line.isValid() || laid.lineCount() != 1 || line.naturalTextWidth() > textRect.width())
        return QStyledItemDelegate::paint(painter, shifted, index);

    style->drawControl(QStyle::CE_ItemViewItem, &bare, painter, widget);
    QPalette::ColorGroup group =
        row.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
    if (group == QPalette::Normal && !(row.state & QStyle::State_Active))
        group = QPalette::Inactive;
    const QSizeF used(line.naturalTextWidth(), line.height());
    const QPoint at =
        QStyle::alignedRect(row.direction, row.displayAlignment, used.toSize(), textRect).topLeft();
    painter->save();
    painter->setClipRect(row.rect);
    painter->setPen(row.palette.color(
        group, row.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
    laid.draw(painter, at);
    painter->restore();
}

}  // namespace rt::qt
