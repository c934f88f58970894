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
#include <unordered_map>

#include "platform/qt/internal/convert.h"

namespace rt::qt {

void TopWidget::closeEvent(QCloseEvent* event) {
    event->ignore();
    if (onClose_) onClose_();
}

QString namesOf(const QString& characters) {
    QStringList names;
    for (int i = 0; i < characters.size(); ++i) {
        char32_t code = characters[i].unicode();
        if (characters[i].isHighSurrogate() && i + 1 < characters.size() &&
            characters[i + 1].isLowSurrogate()) {
            code = QChar::surrogateToUcs4(characters[i], characters[i + 1]);
            ++i;
        }
        const QString name =
            QStringLiteral("U+%1").arg(static_cast<uint>(code), 4, 16, QLatin1Char('0')).toUpper();
        if (!names.contains(name)) names << name;
    }
    if (names.size() <= 1) return names.value(0);
    const QString last = names.takeLast();
    return names.join(QLatin1String(", ")) + QLatin1String(" and ") + last;
}

QString pasteNotice(const QString& leftOut, const QString& cutOff, std::size_t capacity,
                    bool lineBreaksTakeTwo) {
    QStringList told;
    if (!leftOut.isEmpty())
        told << QStringLiteral(
                    "These characters cannot be kept in a Scrivelander file, which stores "
                    "its text as Windows-1252, and were left out: %1.")
                    .arg(namesOf(leftOut));
    if (!cutOff.isEmpty()) {
        QString shown = cutOff.simplified();
        if (shown.size() > 30) shown = shown.left(30) + QStringLiteral("...");
        // The pasted text is shown as it is: a "|" in it does not start a line.
        shown.replace(QLatin1Char('|'), QLatin1String("||"));
        told << QStringLiteral(
                    "The field holds %1 characters%2; the end of the pasted text did not fit "
                    "and was left out, from \"%3\" on.")
                    .arg(capacity)
                    .arg(lineBreaksTakeTwo ? QStringLiteral(" (a line break takes two)")
                                           : QString())
                    .arg(shown);
    }
    return told.join(QLatin1Char('|'));
}

StorableValidator::StorableValidator(QObject* parent, int capacity, Refused onRefused)
    : QValidator(parent), capacity_(capacity), onRefused_(std::move(onRefused)) {}

QValidator::State StorableValidator::validate(QString& input, int& pos) const {
    QString leftOut;
    QString kept;
    kept.reserve(input.size());
    int removedBeforeCursor = 0;
    for (int i = 0; i < input.size(); ++i) {
        if (isStorable(input[i])) {
            kept.append(input[i]);
        } else {
            leftOut.append(input[i]);
            if (i < pos) ++removedBeforeCursor;
        }
    }
    const bool oneKey = input.size() == lastLength_ + 1;
    if (oneKey && !leftOut.isEmpty()) {
        if (onRefused_) onRefused_(leftOut, {}, true);
        input = kept;
        pos -= removedBeforeCursor;
        lastLength_ = static_cast<int>(input.size());
        return Acceptable;
    }
    pos -= removedBeforeCursor;
    QString cutOff;
    const int excess = static_cast<int>(kept.size()) - capacity_;
    if (excess > 0) {
        // One key more than the field holds is refused as the key; the field stays as it was.
        if (oneKey && excess == 1) {
            QApplication::beep();
            return Invalid;
        }
        // What was just put in ends at the cursor: its end is what does not fit.
        const int from = std::max(0, pos - excess);
        cutOff = kept.mid(from, excess);
        kept.remove(from, excess);
        pos = from;
    }
    if (!leftOut.isEmpty() || !cutOff.isEmpty()) {
        input = kept;
        if (onRefused_) onRefused_(leftOut, cutOff, false);
    }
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
}

std::size_t TextBox::storedLength(const QString& text) {
    std::size_t n = 0;
    for (QChar c : text) n += (c == QLatin1Char('\n')) ? 2 : 1;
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
    return out.size() > capacity_ ? out.substr(0, capacity_) : out;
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
    const bool printable = !typed.isEmpty() && (typed[0].isPrint() || typed == QLatin1String("\n"));
    if (printable && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        for (QChar c : typed) {
            if (c != QLatin1Char('\n') && !isStorable(c)) {
                if (onRefusedKey_) onRefusedKey_(c);
                return;
            }
        }
        const std::size_t replaced = storedLength(
            textCursor().selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n')));
        if (storedLength(toPlainText()) - replaced + storedLength(typed) > capacity_) {
            QApplication::beep();
            return;
        }
    }
    QPlainTextEdit::keyPressEvent(event);
}

QString TextBox::admitted(QString text, QString& notice) const {
    // Every line break, however the text ends its lines, is stored as CR LF: counted so.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    QString kept;
    QString leftOut;
    for (QChar c : text) (c == QLatin1Char('\n') || isStorable(c) ? kept : leftOut).append(c);
    const std::size_t replaced = storedLength(
        textCursor().selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n')));
    const std::size_t used = storedLength(toPlainText()) - replaced;
    const std::size_t room = capacity_ > used ? capacity_ - used : 0;
    QString cutOff;
    while (storedLength(kept) > room) {
        cutOff.prepend(kept.back());
        kept.chop(1);
    }
    notice = pasteNotice(leftOut, cutOff, capacity_, true);
    return kept;
}

void TextBox::insertFromMimeData(const QMimeData* source) {
    if (!source->hasText()) return;
    QString told;
    insertPlainText(admitted(source->text(), told));
    if (!told.isEmpty() && onRefused_) onRefused_(told);
}

// An input method (a dead key, a compose sequence, a method for Chinese or Korean) shows what is
// being composed in the box, then commits the text. The commit is put in as a key is, when it is
// one character, or as a paste: nothing the file cannot store is put in, and what is left out or
// does not fit is told.
void TextBox::inputMethodEvent(QInputMethodEvent* event) {
    const QString commit = event->commitString();
    if (commit.isEmpty()) return QPlainTextEdit::inputMethodEvent(event);
    QString told;
    QString kept = admitted(commit, told);
    if (commit.size() == 1 && kept.isEmpty()) {
        told.clear();
        if (!isStorable(commit[0])) {
            if (onRefusedKey_) onRefusedKey_(commit[0]);
        } else {
            QApplication::beep();  // one key more than the box holds
        }
    }
    QInputMethodEvent admittedEvent(event->preeditString(), event->attributes());
    admittedEvent.setCommitString(kept, event->replacementStart(), event->replacementLength());
    QPlainTextEdit::inputMethodEvent(&admittedEvent);
    if (!told.isEmpty() && onRefused_) onRefused_(told);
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
