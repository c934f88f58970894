// Page images: one report page from its page file, drawn by the page painter on white at the
// size the program sets, inside a box that scrolls when the page is larger than it. A left click
// is an alert when the control asks for it; the cursor over the page is a magnifier.

#include <QApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>
#include <cmath>

#include "platform/qt/controls/kinds.h"
#include "platform/qt/internal/page_painter.h"
#include "platform/runtime/error.h"

namespace rt::qt {
namespace {

// The magnifying glass with a plus sign.
QCursor zoomCursor() {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // The white strokes go first and are 4 wide, the black ones 2, which leaves a white edge of 1
    // on each side so that the cursor shows on dark parts of a page.
    for (const auto& [color, width] :
         {std::pair{QColor(Qt::white), 4.0}, {QColor(Qt::black), 2.0}}) {
        p.setPen(QPen(color, width));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(3, 3, 17, 17));
        p.drawLine(QPointF(18, 18), QPointF(28, 28));
        p.drawLine(QPointF(7.5, 11.5), QPointF(15.5, 11.5));
        p.drawLine(QPointF(11.5, 7.5), QPointF(11.5, 15.5));
    }
    // The hot spot is where the plus sign crosses, 11.5 cut to 11.
    return QCursor(pixmap, 11, 11);
}

// The page itself, as large as it is displayed.
class PageCanvas : public QWidget {
public:
    explicit PageCanvas(QWidget* parent) : QWidget(parent) {
        // Qt does not erase the background of an opaque widget, so paintEvent has to fill the
        // exposed area itself.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setCursor(zoomCursor());
    }
    PageFile page;

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        painter.fillRect(event->rect(), Qt::white);
        painter.setClipRect(event->rect());
        // The page is fitted to the whole widget, not to the exposed part, so resizing the canvas
        // is what zooms it.
        paintPage(painter, page, QRectF(0, 0, width(), height()));
    }
};

// Scrolls the canvas and filters the events of both canvas and viewport, so a click on the page
// and one on the white around it are handled alike. The name last loaded and the page's natural
// size are kept here for show and the Window methods.
class PageView : public QScrollArea {
public:
    PageView(QWidget* parent, Window::Impl& window) : QScrollArea(parent), window_(window) {
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(false);
        setAlignment(Qt::AlignLeft | Qt::AlignTop);
        QPalette white = palette();
        white.setColor(QPalette::Window, Qt::white);
        setPalette(white);
        viewport()->setAutoFillBackground(true);
        viewport()->setPalette(white);
        canvas_ = new PageCanvas(this);
        setWidget(canvas_);
        canvas_->installEventFilter(this);
        viewport()->installEventFilter(this);
        viewport()->setCursor(zoomCursor());
    }

    PageCanvas* canvas() const { return canvas_; }
    std::string loaded;
    QSize natural{0, 0};  // dialog units

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            // The number is read from this view's own property at each click, not from the canvas;
            // an unset property gives 0.
            const int feq = property("feq").toInt();
            const ControlState* c = window_.find(feq);
            if (c && std::find(c->decl.alerts.begin(), c->decl.alerts.end(), Key::MouseLeft) !=
                         c->decl.alerts.end()) {
                window_.enqueue(Event::AlertKey, feq, Key::MouseLeft);
                return true;
            }
        }
        // The base class must still see the other events: it follows the canvas's resizes to
        // adjust the scroll bars.
        return QScrollArea::eventFilter(watched, event);
    }

private:
    Window::Impl& window_;
    PageCanvas* canvas_;
};

// Gives null for an unknown control, one of another kind or one whose widget is gone, so callers
// need just one check.
PageView* viewOf(const ControlState* c) {
    if (!c || c->decl.kind != ControlKind::PageImage) return nullptr;
    return dynamic_cast<PageView*>(c->widget.data());
}

void applyScrollBars(PageView& view, const ControlDeclaration& d) {
    view.setHorizontalScrollBarPolicy(d.hScroll ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    view.setVerticalScrollBarPolicy(d.vScroll ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

}  // namespace

QWidget* PageImageType::build(Window::Impl& w, ControlState& s) const {
    auto* view = new PageView(w.canvas, w);
    applyScrollBars(*view, s.decl);
    // Loading a page does not size the canvas; it stays empty until setImageSize gives it a size.
    view->canvas()->resize(0, 0);
    show(w, s);
    return view;
}

void PageImageType::show(Window::Impl& w, ControlState& s) const {
    auto* view = viewOf(&s);
    // The name is recorded before the file is read, so a page that is refused is not tried again
    // at each show.
    if (!view || view->loaded == s.decl.text) return;
    view->loaded = s.decl.text;
    PageCanvas& canvas = *view->canvas();
    canvas.page = {};
    view->natural = QSize(0, 0);
    if (!s.decl.text.empty()) {
        // The reader leaves a page it refuses empty: the control shows white.
        const ErrorState before = saveError();
        if (!readPageFile(s.decl.text, canvas.page)) {
            // The reason has to be taken before restoreError puts the earlier error state back.
            const std::string why = error();
            // Each page name is reported once per window, however often the control returns to it.
            if (std::find(w.toldPages.begin(), w.toldPages.end(), s.decl.text) ==
                w.toldPages.end()) {
                w.toldPages.push_back(s.decl.text);
                w.notice(
                    "The page " + s.decl.text + " cannot be shown (" + why + "); it is left blank.",
                    0);
            }
        }
        restoreError(before);
        const double dpiX = view->logicalDpiX(), dpiY = view->logicalDpiY();
        // Page sizes are in thousandths of an inch: 8500 at 96 dpi is 816 pixels, and with a unitX
        // of 2 that is 408 dialog units. Fractions are cut off.
        view->natural = QSize(static_cast<int>(canvas.page.width * dpiX / 1000.0 / w.unitX),
                              static_cast<int>(canvas.page.height * dpiY / 1000.0 / w.unitY));
    }
    // A new page of the same size causes no resize, so the repaint has to be asked for.
    canvas.update();
}

}  // namespace rt::qt

namespace rt {

int Window::imageWidth(int feq) const {
    const qt::PageView* view = qt::viewOf(impl_->find(feq));
    return view ? view->natural.width() : 0;
}

int Window::imageHeight(int feq) const {
    const qt::PageView* view = qt::viewOf(impl_->find(feq));
    return view ? view->natural.height() : 0;
}

void Window::setImageSize(int feq, int width, int height) {
    qt::PageView* view = qt::viewOf(impl_->find(feq));
    // Units become pixels to the nearest whole: 101 at a unitX of 1.75 is 176.75, so 177.
    if (!view) return;
    // A size of nothing shows nothing, rather than reaching the toolkit as a negative size.
    view->canvas()->resize(std::max(0, static_cast<int>(std::lround(width * impl_->unitX))),
                           std::max(0, static_cast<int>(std::lround(height * impl_->unitY))));
}

void Window::setScrollBars(int feq, bool horizontal, bool vertical) {
    qt::ControlState* c = impl_->find(feq);
    qt::PageView* view = qt::viewOf(c);
    if (!view) return;
    // A view was found, so c is not null. The declaration is updated too, so that it agrees with
    // the bars on display.
    c->decl.hScroll = horizontal;
    c->decl.vScroll = vertical;
    qt::applyScrollBars(*view, c->decl);
}

int Window::scrollBarExtent() const {
    // Before the window has its top widget, the application's style gives the width.
    const int pixels = impl_->top ? impl_->top->style()->pixelMetric(QStyle::PM_ScrollBarExtent)
                                  : QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // Rounded up so that the space covers the whole bar: 17 pixels at a unitX of 1.75 is 9.7, so
    // 10 units.
    return static_cast<int>(std::ceil(pixels / impl_->unitX));
}

}  // namespace rt
