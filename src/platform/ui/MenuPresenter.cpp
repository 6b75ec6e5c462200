#include "platform/ui/MenuPresenter.h"

#include "platform/core/ServiceSlot.h"
#include "platform/ui/QtMenuPresenter.h"

namespace tarvello::platform {

namespace {

ServiceSlot<MenuPresenter>& slot() {
    static ServiceSlot<MenuPresenter> presenter([] { return std::make_shared<QtMenuPresenter>(); });
    return presenter;
}

} // namespace

MenuPresenter& MenuPresenter::current() {
    return slot().get();
}

std::shared_ptr<MenuPresenter> MenuPresenter::install(std::shared_ptr<MenuPresenter> presenter) {
    return slot().replace(std::move(presenter));
}

} // namespace tarvello::platform
