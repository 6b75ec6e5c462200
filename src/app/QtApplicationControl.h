#pragma once

#include "shell/ShellServices.h"

namespace tarvello {

// The application object under the Linux window toolkit. There is no Dock presence to give up
// and no global main menu, so every activation policy is taken as asked.
class QtApplicationControl final : public ApplicationControl {
public:
    platform::ActivationPolicy activationPolicy() const override { return policy_; }
    bool setActivationPolicy(platform::ActivationPolicy policy) override;
    void removeMainMenu() override {}
    void terminate() override;
    void beep() override;
    void activateIgnoringOtherApps() override;
    void disableAutomaticTermination(const std::string& reason) override;

private:
    platform::ActivationPolicy policy_ = platform::ActivationPolicy::regular;
};

} // namespace tarvello
