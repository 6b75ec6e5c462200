#include "tracking/SettingsWindowPresenter.h"

namespace tarvello {

SettingsWindowPresenter& SettingsWindowPresenter::current() {
    return serviceSlot().get();
}

platform::ServiceSlot<SettingsWindowPresenter>& SettingsWindowPresenter::serviceSlot() {
    static platform::ServiceSlot<SettingsWindowPresenter> slot(
        [] { return std::make_shared<SettingsWindowPresenter>(); });
    return slot;
}

} // namespace tarvello
