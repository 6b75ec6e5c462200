#include "platform/core/DispatchQueue.h"
#include "tracking/Application.h"
#include "workspace/core/WorkspaceCore.h"

#include <algorithm>
#include <array>

#include <utility>

namespace tarvello {

using platform::MainQueue;
using platform::WorkItem;

namespace {

// An application with no window is asked again at growing intervals.
constexpr std::array<double, 6> retryDelays{0.35, 0.8, 1.6, 3.0, 5.0, 8.0};
// They add up to the launch-readiness grace period, so the last pass finds the application ready.
constexpr std::array<double, 5> bootstrapDelays{0.25, 0.75, 1.5, 3.0, 5.0};
// A new window appears in the application's list a little after "AXWindowCreated".
constexpr std::array<double, 2> windowCreatedDelays{0.25, 0.9};
constexpr double windowCreatedCoalescedDelay = 0.05;

bool isBarrierEngaged() {
    return WorkspaceCore::shared().windowOrderRecoveryBarrier.isSuppressingAutomaticMutation;
}

} // namespace

void Application::scheduleRetryWindowRefresh(std::string label) {
    if (isBarrierEngaged() || !isLaunchReady() || runningApplication->isHidden()) {
        return;
    }
    if (!windowsStorage.storage.empty()) {
        cancelRetryWindowRefresh();
        return;
    }
    if (windowRefreshRetryCount >= static_cast<std::int64_t>(retryDelays.size()) ||
        pendingWindowRetryWorkItem) {
        return;
    }
    auto delay = retryDelays[static_cast<std::size_t>(windowRefreshRetryCount)];
    windowRefreshRetryCount += 1;
    pendingWindowRetryWorkItem = WorkItem::make(
        [weak = weakSelf(), label] {
            if (auto self = weak.lock()) {
                self->pendingWindowRetryWorkItem = nullptr;
                self->refreshWindows();
                self->scheduleRetryWindowRefresh(label);
            }
        },
        label);
    MainQueue::asyncAfter(delay, pendingWindowRetryWorkItem);
}

void Application::cancelRetryWindowRefresh() {
    if (auto item = std::exchange(pendingWindowRetryWorkItem, nullptr)) {
        item->cancel();
    }
    windowRefreshRetryCount = 0;
}

void Application::scheduleBootstrapRefresh(std::string label) {
    if (isBarrierEngaged()) {
        deferBootstrapUntilRecoveryEnds(label);
        return;
    }
    if (runningApplication->activationPolicy() == platform::ActivationPolicy::prohibited ||
        (isLaunchReady() && observer)) {
        cancelBootstrapRefresh();
        return;
    }
    if (bootstrapRefreshRetryCount >= static_cast<std::int64_t>(bootstrapDelays.size()) ||
        pendingBootstrapRefreshWorkItem) {
        return;
    }
    auto delay = bootstrapDelays[static_cast<std::size_t>(bootstrapRefreshRetryCount)];
    bootstrapRefreshRetryCount += 1;
    pendingBootstrapRefreshWorkItem = WorkItem::make(
        [weak = weakSelf(), label] {
            auto self = weak.lock();
            if (!self) {
                return;
            }
            self->pendingBootstrapRefreshWorkItem = nullptr;
            if (self->runningApplication->activationPolicy() ==
                    platform::ActivationPolicy::prohibited ||
                (self->isLaunchReady() && self->observer)) {
                self->cancelBootstrapRefresh();
                return;
            }
            self->installObserverIfNeeded();
            self->refreshWindows();
            self->scheduleRetryWindowRefresh("bootstrap retry");
            self->scheduleBootstrapRefresh(label);
        },
        label);
    MainQueue::asyncAfter(delay, pendingBootstrapRefreshWorkItem);
}

void Application::cancelBootstrapRefresh() {
    if (auto item = std::exchange(pendingBootstrapRefreshWorkItem, nullptr)) {
        item->cancel();
    }
    bootstrapRefreshRetryCount = 0;
}

void Application::deferBootstrapUntilRecoveryEnds(const std::string& label) {
    // Dropping the request for good would leave an application launched during a display
    // recovery unobserved until something else happens to wake it.
    if (isBootstrapDeferredByRecovery ||
        runningApplication->activationPolicy() == platform::ActivationPolicy::prohibited ||
        (isLaunchReady() && observer)) {
        return;
    }
    isBootstrapDeferredByRecovery = true;
    WorkspaceCore::shared().performAfterWindowOrderRecovery([weak = weakSelf(), label] {
        if (auto self = weak.lock()) {
            self->isBootstrapDeferredByRecovery = false;
            self->scheduleBootstrapRefresh(label);
        }
    });
}

void Application::scheduleCoalescedWindowRefresh(std::string label, double delay) {
    if (runningApplication->isHidden()) {
        return;
    }
    cancelCoalescedWindowRefresh();
    auto token = WorkspaceCore::shared().beginWindowOrderRecoveryActivity();
    pendingCoalescedWindowRefreshRecoveryActivity = token;
    pendingCoalescedWindowRefreshWorkItem = WorkItem::make(
        [weak = weakSelf(), token] {
            if (auto self = weak.lock()) {
                self->pendingCoalescedWindowRefreshWorkItem = nullptr;
                self->pendingCoalescedWindowRefreshRecoveryActivity.reset();
                self->refreshWindows();
            }
            WorkspaceCore::shared().endWindowOrderRecoveryActivity(token);
        },
        std::move(label));
    MainQueue::asyncAfter(std::max(delay, 0.0), pendingCoalescedWindowRefreshWorkItem);
}

void Application::cancelCoalescedWindowRefresh() {
    if (auto item = std::exchange(pendingCoalescedWindowRefreshWorkItem, nullptr)) {
        item->cancel();
    }
    WorkspaceCore::shared().endWindowOrderRecoveryActivity(
        std::exchange(pendingCoalescedWindowRefreshRecoveryActivity, std::nullopt));
}

void Application::scheduleWindowCreatedRefreshes() {
    endWindowCreatedRecoveryActivities();
    auto generation = ++windowCreatedRefreshGeneration;
    for (auto delay : windowCreatedDelays) {
        auto token = WorkspaceCore::shared().beginWindowOrderRecoveryActivity();
        if (token) {
            pendingWindowCreatedRecoveryActivities.push_back(*token);
        }
        MainQueue::asyncAfter(delay, [weak = weakSelf(), token, generation] {
            auto self = weak.lock();
            if (self && generation == self->windowCreatedRefreshGeneration) {
                self->scheduleCoalescedWindowRefresh("delayed AX window-created refresh",
                                                     windowCreatedCoalescedDelay);
            }
            if (self && token) {
                std::erase(self->pendingWindowCreatedRecoveryActivities, *token);
            }
            WorkspaceCore::shared().endWindowOrderRecoveryActivity(token);
        });
    }
}

void Application::endWindowCreatedRecoveryActivities() {
    auto tokens = std::exchange(pendingWindowCreatedRecoveryActivities, {});
    for (const auto& token : tokens) {
        WorkspaceCore::shared().endWindowOrderRecoveryActivity(token);
    }
}

} // namespace tarvello
