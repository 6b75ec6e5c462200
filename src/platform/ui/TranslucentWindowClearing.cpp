#include "platform/ui/TranslucentWindowClearing.h"

#include <QApplication>
#include <QBackingStore>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>
#include <QWindow>

namespace tarvello::platform {

namespace {

class TranslucentWindowClearing final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint || !watched->isWidgetType()) {
            return false;
        }
        auto* widget = static_cast<QWidget*>(watched);
        const QWindow* surface = widget->windowHandle();
        if (!widget->isWindow() || !widget->testAttribute(Qt::WA_TranslucentBackground) ||
            !surface || surface->format().hasAlpha()) {
            return false;
        }
        // Runs before the window's own painting, on the region it is about to paint; a
        // rendering of the window into a picture of its own keeps what the picture holds.
        QPainter painter(widget);
        QBackingStore* store = widget->backingStore();
        if (!store || !painter.paintEngine() ||
            painter.paintEngine()->paintDevice() != store->paintDevice()) {
            return false;
        }
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        for (const QRect& rect : static_cast<QPaintEvent*>(event)->region()) {
            painter.fillRect(rect, Qt::transparent);
        }
        return false;
    }
};

} // namespace

void installTranslucentWindowClearing(QApplication& application) {
    static constexpr const char* name = "TarvelloTranslucentWindowClearing";
    if (application.findChild<QObject*>(name, Qt::FindDirectChildrenOnly)) {
        return;
    }
    auto* clearing = new TranslucentWindowClearing(&application);
    clearing->setObjectName(name);
    application.installEventFilter(clearing);
}

} // namespace tarvello::platform
