#include "platform/desktop/Thumbnailer.h"

#include <stdexcept>

namespace tarvello::platform {

Thumbnailer& Thumbnailer::current() {
    return serviceSlot().get();
}

ServiceSlot<Thumbnailer>& Thumbnailer::serviceSlot() {
    static ServiceSlot<Thumbnailer> instance([]() -> std::shared_ptr<Thumbnailer> {
        throw std::logic_error("no thumbnailer is installed");
    });
    return instance;
}

} // namespace tarvello::platform
