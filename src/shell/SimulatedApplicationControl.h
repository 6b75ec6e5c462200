#pragma once

#include "shell/ShellServices.h"

#include <functional>

namespace tarvello {

// An application object kept in the process: it takes every policy unless told to refuse, and
// counts what it was asked.
class SimulatedApplicationControl final : public ApplicationControl {
public:
    explicit SimulatedApplicationControl(
        platform::ActivationPolicy policy = platform::ActivationPolicy::regular)
        : policy_(policy) {}

    platform::ActivationPolicy activationPolicy() const override { return policy_; }
    bool setActivationPolicy(platform::ActivationPolicy policy) override;
    void removeMainMenu() override { ++mainMenuRemovals_; }
    void terminate() override;
    void beep() override { ++beeps_; }
    void activateIgnoringOtherApps() override { ++activations_; }
    void disableAutomaticTermination(const std::string& reason) override {
        automaticTerminationDisabledReason_ = reason;
    }

    void setRefusesActivationPolicy(bool refuses) { refusesPolicy_ = refuses; }
    void setTerminationHandler(std::function<void()> handler) { onTerminate_ = std::move(handler); }

    int activationPolicyRequests() const { return policyRequests_; }
    int mainMenuRemovals() const { return mainMenuRemovals_; }
    int terminationRequests() const { return terminations_; }
    int beeps() const { return beeps_; }
    int activations() const { return activations_; }
    const std::optional<std::string>& automaticTerminationDisabledReason() const {
        return automaticTerminationDisabledReason_;
    }

private:
    platform::ActivationPolicy policy_;
    bool refusesPolicy_ = false;
    std::function<void()> onTerminate_;
    int policyRequests_ = 0;
    int mainMenuRemovals_ = 0;
    int terminations_ = 0;
    int beeps_ = 0;
    int activations_ = 0;
    std::optional<std::string> automaticTerminationDisabledReason_;
};

} // namespace tarvello
