// One-column lists: rows read from their ListSource when they paint.

#include <QListView>

#include "platform/qt/controls/kinds.h"
#include "platform/qt/internal/widgets.h"

namespace rt::qt {

QWidget* ListType::build(Window::Impl& w, ControlState& s) const {
    auto* list = new QListView(w.canvas);
    s.model = new ListModel(list, list);
    list->setModel(s.model);
    s.model->setSource(s.source);
    list->setUniformItemSizes(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setItemDelegate(new RowDelegate(list, s.decl.indent));
    // The selection model belongs to the model set above: calling setModel again would replace it
    // and lose this connection.
    QObject::connect(list->selectionModel(), &QItemSelectionModel::currentRowChanged, w.top,
                     [&w, feq = s.decl.feq](const QModelIndex&, const QModelIndex& previous) {
                         // The size check proves that back() is the event just queued and not an
                         // older one. Rows count from 1 here: previous row 0 is stored as 1, and
                         // no previous row (-1) as 0.
                         const std::size_t before = w.queue.size();
                         w.enqueue(Event::NewSelection, feq);
                         if (w.queue.size() > before)
                             w.queue.back().previousRow = previous.row() + 1;
                     });
    // Mouse events reach the viewport but key and focus events reach the list, so both are
    // watched.
    list->viewport()->installEventFilter(w.watcher);
    list->installEventFilter(w.watcher);
    return list;
}

// The source may have changed under the list: it reads its rows again and keeps its selection.
void ListType::show(Window::Impl&, ControlState& s) const {
    auto* list = qobject_cast<QListView*>(s.widget.data());
    if (!list) return;
    const int row = list->currentIndex().row();
    s.model->refresh();
    const int rows = s.model->rowCount();
    // If row 7 was current and 4 rows remain, min(7, 3) picks the last one.
    if (row >= 0 && rows > 0) list->setCurrentIndex(s.model->index(std::min(row, rows - 1)));
}

}  // namespace rt::qt
