#pragma once

#include "platform/desktop/LoginItemService.h"

namespace tarvello::platform {

// A login item whose status a test sets, with registrations that succeed (to
// `statusAfterRegistering`) or fail, and counts of the calls.
class SimulatedLoginItemService final : public LoginItemService {
public:
    LoginItemStatus currentStatus = LoginItemStatus::notRegistered;
    LoginItemStatus statusAfterRegistering = LoginItemStatus::enabled;
    bool failsToRegister = false;
    bool failsToUnregister = false;
    int registrations = 0;
    int unregistrations = 0;

    LoginItemStatus status() const override { return currentStatus; }
    bool registerMainApplication() override {
        ++registrations;
        if (failsToRegister) {
            return false;
        }
        currentStatus = statusAfterRegistering;
        return true;
    }
    bool unregisterMainApplication() override {
        ++unregistrations;
        if (failsToUnregister) {
            return false;
        }
        currentStatus = LoginItemStatus::notRegistered;
        return true;
    }
};

} // namespace tarvello::platform
