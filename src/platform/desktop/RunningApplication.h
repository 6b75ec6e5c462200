#pragma once

#include "platform/core/Date.h"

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
    int processIdentifier() const { return state().processIdentifier; }
    std::optional<std::string> bundleIdentifier() const { return state().bundleIdentifier; }
    std::optional<std::string> bundlePath() const { return state().bundlePath; }
    std::optional<std::string> executablePath() const { return state().executablePath; }
    std::optional<std::string> localizedName() const { return state().localizedName; }
    std::optional<Date> launchDate() const { return state().launchDate; }
    ActivationPolicy activationPolicy() const { return state().activationPolicy; }
    bool isHidden() const { return state().isHidden; }
    bool isActive() const { return state().isActive; }
    bool isFinishedLaunching() const { return state().isFinishedLaunching; }
    bool isTerminated() const { return state().isTerminated; }

    // For the desktop that owns the process.
    template <class F>
    void update(F&& change) {
        std::lock_guard lock(mutex_);
        change(state_);
    }

private:
    mutable std::mutex mutex_;
    RunningApplicationState state_;
};

using RunningApplicationPtr = std::shared_ptr<RunningApplication>;

} // namespace tarvello::platform
