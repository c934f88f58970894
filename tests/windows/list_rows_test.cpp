// List rows keep the text layouts of the rows they painted: whatever a row's state, its font or
// its indent, it must come out exactly as the style draws it.

#include <gtest/gtest.h>
#include <QImage>
#include <QListView>
#include <QPainter>
#include <QStringListModel>
#include <QStyledItemDelegate>

#include "platform/qt/internal/widgets.h"

namespace {

class View : public QListView {
public:
    QStyleOptionViewItem option() const {
        QStyleOptionViewItem o;
        initViewItemOption(&o);
        return o;
    }
};

QImage painted(const QAbstractItemDelegate& delegate, const QStyleOptionViewItem& option,
               const QModelIndex& index) {
    QImage image(option.rect.right() + 4, option.rect.bottom() + 4,
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    delegate.paint(&painter, option, index);
    return image;
}

struct Case {
    const char* what;
    QStyle::State state;
    int indent;
    int width;
};

TEST(ListRows, EachRowLooksAsTheStyleDrawsIt) {
    const QStringList texts = {
        "Adams, Ann (Wonder)",
        "Ölund, Zoë — “Die Verwandlung”",
        "x",
        "Tab\there",
        "O'Brien, Seán & Co.",
        "A title long enough that the row cannot show all of it at once",
        "",
    };
    QStringListModel model(texts);
    View view;
    view.setModel(&model);
    view.resize(320, 200);
    view.show();

    const QStyle::State on = QStyle::State_Enabled | QStyle::State_Active;
    const Case cases[] = {
        {"plain", on, 0, 300},
        {"indented", on, 6, 300},
        {"selected", on | QStyle::State_Selected, 0, 300},
        {"selected with focus", on | QStyle::State_Selected | QStyle::State_HasFocus, 6, 300},
        {"focus alone", on | QStyle::State_HasFocus, 0, 300},
        {"under the mouse", on | QStyle::State_MouseOver, 0, 300},
        {"window not active", QStyle::State_Enabled | QStyle::State_Selected, 0, 300},
        {"disabled", QStyle::State_Active | QStyle::State_Selected, 0, 300},
        {"narrow: texts elided", on | QStyle::State_Selected, 6, 60},
    };
    // One delegate through both fonts: a layout kept for a text in one font is not the text in
    // the other.
    rt::qt::RowDelegate rows(nullptr, 0);
    for (const QFont& font : {view.font(), QFont(view.font().family(), 14, QFont::Bold)}) {
        view.setFont(font);
        for (const Case& c : cases) {
            rt::qt::RowDelegate indented(nullptr, c.indent);
            const QStyledItemDelegate standard;
            for (int row = 0; row < model.rowCount(); ++row) {
                SCOPED_TRACE(std::string(c.what) + ", row " + std::to_string(row) + ", " +
                             std::to_string(font.pointSize()) + " pt");
                const QModelIndex index = model.index(row);
                QStyleOptionViewItem option = view.option();
                option.rect = QRect(0, 0, c.width, view.sizeHintForRow(row));
                option.state = c.state;
                QStyleOptionViewItem shifted = option;
                shifted.rect.adjust(c.indent, 0, 0, 0);
                const QImage expected = painted(standard, shifted, index);
                // Twice: the second paint draws from the layout the first one kept.
                EXPECT_EQ(painted(indented, option, index), expected);
                EXPECT_EQ(painted(indented, option, index), expected);
                if (c.indent == 0) {
                    EXPECT_EQ(painted(rows, option, index), expected);
                }
            }
        }
    }
}

// A row whose text changed paints the new text, not a layout kept for the old one.
TEST(ListRows, ARowPaintsItsTextAsItIsNow) {
    QStringListModel model(QStringList{"Baker, Jo (Wonder)"});
    View view;
    view.setModel(&model);
    view.resize(320, 200);
    view.show();
    rt::qt::RowDelegate rows(nullptr, 0);
    const QStyledItemDelegate standard;
    const QModelIndex index = model.index(0);
    QStyleOptionViewItem option = view.option();
    option.rect = QRect(0, 0, 300, view.sizeHintForRow(0));
    option.state = QStyle::State_Enabled | QStyle::State_Active;
    const QImage before = painted(rows, option, index);
    model.setData(index, "Baker, Joanna (Wonder)");
    const QImage after = painted(rows, option, index);
    EXPECT_NE(after, before);
    EXPECT_EQ(after, painted(standard, option, index));
}

}  // namespace
