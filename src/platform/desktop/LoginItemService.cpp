#include "platform/desktop/LoginItemService.h"

namespace tarvello::platform {

namespace {

class AbsentLoginItemService final : public LoginItemService {
public:
    LoginItemStatus status() const override { return LoginItemStatus::notFound; }
    bool registerMainApplication() override { return false; }
    bool unregisterMainApplication() override { return false; }
};

} // namespace

LoginItemService& LoginItemService::current() {
    return serviceSlot().get();
}

ServiceSlot<LoginItemService>& LoginItemService::serviceSlot() {
    static ServiceSlot<LoginItemService> slot(
        [] { return std::make_shared<AbsentLoginItemService>(); });
    return slot;
}

} // namespace tarvello::platform
