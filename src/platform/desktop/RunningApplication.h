#pragma once

#include "platform/core/Date.h"
#include "platform/core/NotificationCenter.h"
#include "platform/desktop/ApplicationIcon.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace tarvello::platform {

enum class ActivationPolicy { regular, accessory, prohibited };

struct RunningApplicationState {
    int processIdentifier = -1;
    std::optional<std::string> bundleIdentifier;
    std::optional<std::string> bundlePath;
    std::optional<std::string> executablePath;
    std::optional<std::string> localizedName;
    std::optional<Date> launchDate;
    ActivationPolicy activationPolicy = ActivationPolicy::regular;
    bool isHidden = false;
    bool isActive = false;
    bool isFinishedLaunching = true;
    bool isTerminated = false;
    ApplicationIconRef icon; // none when the process has no icon
    // When it last became active, on the clock of input events' timestamps (nanoseconds); none
    // when the desktop did not tell.
    std::optional<std::uint64_t> activationTimestamp;
};

// One process as the workspace reports it. The object stays the same for the life of the
// process and every read sees its current state, also after the process ended.
class RunningApplication final {
public:
    explicit RunningApplication(RunningApplicationState state) : state_(std::move(state)) {}

    RunningApplicationState state() const {
        std::lock_guard lock(mutex_);
        return state_;
    }
    // Each reads one field under the lock, without copying the rest.
    int processIdentifier() const { return field(&RunningApplicationState::processIdentifier); }
    std::optional<std::string> bundleIdentifier() const {
        return field(&RunningApplicationState::bundleIdentifier);
    }
    std::optional<std::string> bundlePath() const {
        return field(&RunningApplicationState::bundlePath);
    }
    std::optional<std::string> executablePath() const {
        return field(&RunningApplicationState::executablePath);
    }
    std::optional<std::string> localizedName() const {
        return field(&RunningApplicationState::localizedName);
    }
    std::optional<Date> launchDate() const { return field(&RunningApplicationState::launchDate); }
    ActivationPolicy activationPolicy() const {
        return field(&RunningApplicationState::activationPolicy);
    }
    bool isHidden() const { return field(&RunningApplicationState::isHidden); }
    bool isActive() const { return field(&RunningApplicationState::isActive); }
    bool isFinishedLaunching() const {
        return field(&RunningApplicationState::isFinishedLaunching);
    }
    bool isTerminated() const { return field(&RunningApplicationState::isTerminated); }
    ApplicationIconRef icon() const { return field(&RunningApplicationState::icon); }
    std::optional<std::uint64_t> activationTimestamp() const {
        return field(&RunningApplicationState::activationTimestamp);
    }

    // A change of the activation policy, with the values before and after it. It may be
    // reported on any thread; observation ends with the token.
    using ActivationPolicyObserver = std::function<void(std::optional<ActivationPolicy> before,
                                                        std::optional<ActivationPolicy> after)>;
    [[nodiscard]] ObserverToken observeActivationPolicy(ActivationPolicyObserver observer);
    // For the desktop that owns the process, after it changed the policy.
    void reportActivationPolicyChange(std::optional<ActivationPolicy> before,
                                      std::optional<ActivationPolicy> after);

    // For the desktop that owns the process.
    template <class F>
    void update(F&& change) {
        std::lock_guard lock(mutex_);
        change(state_);
    }

private:
    template <class T>
    T field(T RunningApplicationState::*member) const {
        std::lock_guard lock(mutex_);
        return state_.*member;
    }

    struct PolicyObservers {
        std::mutex mutex;
        std::uint64_t nextIdentifier = 1;
        std::map<std::uint64_t, ActivationPolicyObserver> observers;
    };

    mutable std::mutex mutex_;
    RunningApplicationState state_;
    std::shared_ptr<PolicyObservers> policyObservers_ = std::make_shared<PolicyObservers>();
};

using RunningApplicationPtr = std::shared_ptr<RunningApplication>;

} // namespace tarvello::platform
