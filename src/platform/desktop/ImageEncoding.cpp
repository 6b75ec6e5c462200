#include "platform/desktop/ImageEncoding.h"

#include <stdexcept>

namespace tarvello::platform {

PNGEncoder& PNGEncoder::current() {
    return serviceSlot().get();
}

ServiceSlot<PNGEncoder>& PNGEncoder::serviceSlot() {
    static ServiceSlot<PNGEncoder> instance([]() -> std::shared_ptr<PNGEncoder> {
        throw std::logic_error("no PNG encoder is installed");
    });
    return instance;
}

} // namespace tarvello::platform
