// The program's style: the desktop's own, except that the pictures of the menu bar's overflow
// button are made when that button is first shown. Making them reads two image files, and
// reading any image file through the toolkit first loads every image format plug-in to ask
// whether it wants the file; every window with a menu bar paid for that as it was built, though
// the button shows only in a window too narrow for its menus.

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <functional>
#include <optional>

#include "platform/qt/internal/widgets.h"

namespace rt::qt {
namespace {

// An icon that asks `make` for the real one the first time it is drawn or measured.
class DeferredIcon : public QIconEngine {
public:
    explicit DeferredIcon(std::function<QIcon()> make) : make_(std::move(make)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        made().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return made().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override {
        return made().pixmap(size / scale, scale, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return made().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return made().availableSizes(mode, state);
    }
    // The style's pictures for the button exist; whether it has one is no reason to make them.
    bool isNull() override { return icon_ ? icon_->isNull() : false; }
    QIconEngine* clone() const override { return new DeferredIcon(*this); }

private:
    const QIcon& made() {
        if (!icon_) icon_ = make_();
        return *icon_;
    }
    std::function<QIcon()> make_;
    std::optional<QIcon> icon_;
};

class ProgramStyle : public QProxyStyle {
public:
    QIcon standardIcon(StandardPixmap which, const QStyleOption* option,
                       const QWidget* widget) const override {
        if (which != SP_ToolBarHorizontalExtensionButton &&
            which != SP_ToolBarVerticalExtensionButton)
            return QProxyStyle::standardIcon(which, option, widget);
        // Made for the button if it still exists. The option is the caller's and is gone by
        // then; the style does not use one for these pictures.
        QPointer<const QWidget> asker(widget);
        QPointer<const ProgramStyle> self(this);
        return QIcon(new DeferredIcon([which, asker, self] {
            return self ? self->baseStyle()->standardIcon(which, nullptr, asker.data()) : QIcon();
        }));
    }
};

}  // namespace

void installProgramStyle() {
    QApplication::setStyle(new ProgramStyle);
}

}  // namespace rt::qt
