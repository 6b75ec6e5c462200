#include "platform/desktop/URLApplications.h"

#include <stdexcept>

namespace tarvello::platform {

URLApplications& URLApplications::current() {
    return serviceSlot().get();
}

ServiceSlot<URLApplications>& URLApplications::serviceSlot() {
    static ServiceSlot<URLApplications> instance([]() -> std::shared_ptr<URLApplications> {
        throw std::logic_error("no application handlers for URLs are installed");
    });
    return instance;
}

} // namespace tarvello::platform
