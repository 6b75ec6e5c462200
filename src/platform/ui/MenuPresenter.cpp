#include "platform/ui/MenuPresenter.h"

#include "platform/ui/QtMenuPresenter.h"

namespace tarvello::platform {

MenuPresenter& MenuPresenter::current() {
    return serviceSlot().get();
}

ServiceSlot<MenuPresenter>& MenuPresenter::serviceSlot() {
    static ServiceSlot<MenuPresenter> presenter([] { return std::make_shared<QtMenuPresenter>(); });
    return presenter;
}

} // namespace tarvello::platform
