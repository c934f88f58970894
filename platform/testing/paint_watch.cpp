/*
 * Records, through an event filter on the application, whether a list with rows was painted before
 * the first frameless window was shown. Both facts stay set once found, and the order is copied at
 * the moment of that first show.
 */
#include "platform/testing/paint_watch.h"

#include <QApplication>
#include <QEvent>
#include <QListView>
#include <QWidget>

namespace rt {

class PaintWatch::Filter : public QObject {
public:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Paint && !rowsPainted) {
            // A list view paints on its viewport, so the painted object is the viewport and the
            // view is its parent.
            const auto* list = o->parent() ? qobject_cast<QListView*>(o->parent()) : nullptr;
            rowsPainted =
                list && list->viewport() == o && list->model() && list->model()->rowCount() > 0;
        } else if (e->type() == QEvent::Show && !framelessShown) {
            const auto* w = qobject_cast<QWidget*>(o);
            if (w && w->isWindow() && w->windowFlags().testFlag(Qt::FramelessWindowHint)) {
                framelessShown = true;
                rowsPaintedBeforeFrameless = rowsPainted;
            }
        }
        return false;
    }
    bool rowsPainted = false;
    bool framelessShown = false;
    bool rowsPaintedBeforeFrameless = false;
};

PaintWatch::PaintWatch() : filter_(std::make_unique<Filter>()) {
    qApp->installEventFilter(filter_.get());
}

PaintWatch::~PaintWatch() {
    // qApp is null once the application object is gone.
    if (qApp) qApp->removeEventFilter(filter_.get());
}

bool PaintWatch::framelessWindowShown() const {
    return filter_->framelessShown;
}

bool PaintWatch::rowsPaintedBeforeFramelessWindow() const {
    return filter_->rowsPaintedBeforeFrameless;
}

}  // namespace rt
