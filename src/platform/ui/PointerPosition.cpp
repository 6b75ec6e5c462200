#include "platform/ui/PointerPosition.h"

#include "platform/ui/QtDisplays.h"
#include "platform/ui/QtEventMonitors.h"

#include <QWidget>

namespace tarvello::platform {

std::optional<QPoint> knownPointerPosition(const QWidget& widget) {
    auto& monitors = EventMonitors::current();
    // A stand-in's place (a test's, a simulated desktop's) is always known and asks nobody.
    auto* real = dynamic_cast<const QtEventMonitors*>(&monitors);
    auto location = real ? real->knownMouseLocation() : std::optional(monitors.mouseLocation());
    if (!location) {
        return std::nullopt;
    }
    return widget.mapFromGlobal(QtDisplays::toolkitPoint(*location).toPoint());
}

QPoint currentPointerPosition() {
    return QtDisplays::toolkitPoint(EventMonitors::current().mouseLocation()).toPoint();
}

} // namespace tarvello::platform
