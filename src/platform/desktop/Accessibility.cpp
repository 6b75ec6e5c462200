#include "platform/desktop/Accessibility.h"

#include "platform/desktop/Desktop.h"

#include <cmath>

namespace tarvello::platform {

AXError Accessibility::setMessagingTimeout(const AXElement& element, double seconds) {
    if (element.isNull() || !std::isfinite(seconds) || seconds < 0) {
        return AXError::illegalArgument;
    }
    element.instance_->messagingTimeout.store(seconds, std::memory_order_relaxed);
    return AXError::success;
}

Accessibility& Accessibility::current() {
    return Desktop::current().accessibility();
}

} // namespace tarvello::platform
