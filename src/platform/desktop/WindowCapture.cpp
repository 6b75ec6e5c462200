#include "platform/desktop/WindowCapture.h"

#include <stdexcept>

namespace tarvello::platform {

WindowCapture& WindowCapture::current() {
    return serviceSlot().get();
}

ServiceSlot<WindowCapture>& WindowCapture::serviceSlot() {
    static ServiceSlot<WindowCapture> instance([]() -> std::shared_ptr<WindowCapture> {
        throw std::logic_error("no window capture is installed");
    });
    return instance;
}

} // namespace tarvello::platform
