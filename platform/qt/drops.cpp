// Files dropped on a window that takes them: the first local file of the drop becomes a Drop
// event. Other drops (text dragged into a field) go on to the widget as before.

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include "platform/qt/internal/widgets.h"
#include "platform/qt/internal/window_impl.h"

namespace rt {
namespace {

QString localFileOf(const QMimeData* data) {
    if (!data || !data->hasUrls()) return {};
    for (const QUrl& url : data->urls())
        if (url.isLocalFile()) return url.toLocalFile();
    return {};
}

}  // namespace

void Window::Impl::takeDropsOn(QWidget* widget) {
    widget->setAcceptDrops(true);
    widget->installEventFilter(dropWatcher);
    for (QWidget* child : widget->findChildren<QWidget*>()) child->installEventFilter(dropWatcher);
}

bool Window::Impl::dropped(QEvent* event) {
    switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* drag = static_cast<QDragMoveEvent*>(event);
            if (localFileOf(drag->mimeData()).isEmpty()) return false;
            drag->acceptProposedAction();
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            const QString file = localFileOf(drop->mimeData());
            if (file.isEmpty()) return false;
            drop->acceptProposedAction();
            if (quiet > 0 || !isOpen) return true;
            qt::EventRecord r;
            r.event = Event::Drop;
            r.text = file.toStdString();
            queue.push_back(r);
            if (waiting) waiting->quit();
            return true;
        }
        default:
            return false;
    }
}

}  // namespace rt
