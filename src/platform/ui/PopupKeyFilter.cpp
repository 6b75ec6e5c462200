#include "platform/ui/PopupKeyFilter.h"

#include <QApplication>
#include <QEvent>
#include <QWindow>

namespace tarvello::platform {

namespace {

class PopupKeyFilter final : public QObject {
public:
    explicit PopupKeyFilter(QApplication& application) : QObject(&application) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const auto type = event->type();
        if ((type != QEvent::KeyPress && type != QEvent::KeyRelease) ||
            !QApplication::activePopupWidget()) {
            return false;
        }
        // The pop-up's own window shows; a hidden one took the key before it hid.
        const auto* window = qobject_cast<const QWindow*>(watched);
        return window && !window->isVisible();
    }
};

} // namespace

void installPopupKeyFilter(QApplication& application) {
    static constexpr const char* name = "TarvelloPopupKeyFilter";
    if (application.findChild<QObject*>(name, Qt::FindDirectChildrenOnly)) {
        return;
    }
    auto* filter = new PopupKeyFilter(application);
    filter->setObjectName(name);
    application.installEventFilter(filter);
}

} // namespace tarvello::platform
