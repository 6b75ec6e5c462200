#pragma once

#include "keyboard/KeyboardFocusContext.h"
#include "keyboard/KeyboardLayerServices.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/ServiceSlot.h"
#include "platform/core/WorkItem.h"
#include "platform/desktop/AXEventSubscription.h"
#include "platform/desktop/AXObserver.h"
#include "platform/desktop/RunningApplication.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tarvello {

enum class ContextualKeyboardLocalTargetState;

struct KeyboardFocusContextAXObserverRegistration {
    platform::AXObserverPtr observer;
    platform::AXElement applicationElement;
    std::vector<std::string> notifications;
};

struct KeyboardFocusActivityQuery {
    std::uint64_t generation = 0;
    std::int32_t processIdentifier = 0;
    bool operator==(const KeyboardFocusActivityQuery&) const = default;
};

// At most one focus query in flight; refresh requests during it collapse into one more.
struct KeyboardFocusActivityQueryCoordinator {
    std::uint64_t generation = 0;
    std::optional<std::int32_t> processIdentifier;
    std::optional<KeyboardFocusActivityQuery> inFlightQuery;
    bool isRefreshPending = false;
};

// Follows what holds keyboard focus in the application receiving the keys and starts scroll
// mode by itself when the focus rests on scrollable content while automatic entry is on. Main
// thread, except the blocking accessibility work (on the ax-query queue) and the entries that
// say otherwise; entries called elsewhere hand themselves to the main queue.
class KeyboardFocusContextTracker final
    : public KeyboardLayerServices::FocusTracker,
      public std::enable_shared_from_this<KeyboardFocusContextTracker> {
public:
    static constexpr double fallbackRefreshDelay = 0.04;
    static constexpr double observerMessagingTimeout = 0.05;

    static KeyboardFocusContextTracker& shared() { return serviceSlot().get(); }
    static platform::ServiceSlot<KeyboardFocusContextTracker>& serviceSlot();

    KeyboardFocusContextTracker() = default;
    ~KeyboardFocusContextTracker() override;
    KeyboardFocusContextTracker(const KeyboardFocusContextTracker&) = delete;
    KeyboardFocusContextTracker& operator=(const KeyboardFocusContextTracker&) = delete;

    // Lifecycle, driven by the event tap monitor.
    void start() override;
    void stop() override;
    void refreshAfterEventTapReenable() override;

    // Entries of the other keyboard parts and hosts.
    void refreshAfterCommitOrClick() override;
    void requestForcedEntry(std::int32_t processIdentifier) override;
    void automaticEntryAvailabilityDidChange(bool isUserDisabled) override;
    void reevaluateAutomaticEntry() override;
    void disarmAutomaticEntry() override;
    void refreshFocusContext() override;
    // Any thread: arms for the monitor's current local keyboard target.
    void armAutomaticEntry() override;
    // Any thread (the contextual tap).
    void reportAnnotatedKeyTarget(std::int32_t processIdentifier,
                                  std::uint64_t lifecycleGeneration) override;

    // State, for the layers and tests (main thread).
    bool isStarted() const { return isStarted_; }
    bool isAutomaticEntryArmed() const { return automaticEntryArmed_; }
    const KeyboardFocusContext& focusContext() const { return focusContext_; }
    const std::optional<FocusedKeyboardContextAXCandidate>& automaticEntryFocusCandidate() const {
        return automaticEntryFocusCandidate_;
    }
    const KeyboardFocusActivityQueryCoordinator& queryCoordinator() const {
        return queryCoordinator_;
    }
    std::optional<std::int32_t> observedProcessIdentifier() const {
        return observedProcessIdentifier_;
    }
    bool hasObserverRegistration() const { return axObserverRegistration_.has_value(); }
    std::optional<std::int32_t> pendingForcedEntryProcessIdentifier() const {
        return pendingForcedEntryProcessIdentifier_;
    }

private:
    struct AnnotatedTarget {
        std::int32_t processIdentifier = 0;
        std::uint64_t lifecycleGeneration = 0;
    };

    // Runs `work` now on the main thread, else posts it there while the tracker lives.
    template <class F>
    bool hopToMain(F&& work) {
        if (platform::MainQueue::isMainThread()) {
            return false;
        }
        std::weak_ptr<KeyboardFocusContextTracker> weak = weak_from_this();
        platform::MainQueue::async([weak, work = std::forward<F>(work)]() mutable {
            if (auto tracker = weak.lock()) {
                work(*tracker);
            }
        });
        return true;
    }

    // Gates and targets.
    bool areOtherGatesOpen() const;
    bool areAllGatesOpen() const { return isStarted_ && areOtherGatesOpen(); }
    static bool isSettingOn();
    static bool isAllowedForRun();
    static bool isDockBoundaryFree();
    static bool isScrollModeActive();
    static bool hasBlockingLayer();
    static ContextualKeyboardLocalTargetState localTarget();

    // The engine.
    void resetObservation();
    void observeAndQuery(std::int32_t processIdentifier,
                         platform::RunningApplicationPtr application = nullptr);
    void observeAndQuery(platform::RunningApplicationPtr application);
    void observePassively(platform::RunningApplicationPtr application);
    void observeApplication(platform::RunningApplicationPtr application, bool queryAfterwards);
    void observe(std::int32_t processIdentifier, platform::RunningApplicationPtr application,
                 bool queryAfterwards);
    void observerDidCreate(KeyboardFocusContextAXObserverRegistration registration,
                           std::int32_t processIdentifier, std::uint64_t generation,
                           bool queryAfterwards);
    void startFocusQuery(KeyboardFocusActivityQuery query);
    void focusQueryDidFinish(KeyboardFocusActivityQuery query, KeyboardFocusContext context,
                             std::optional<FocusedKeyboardContextAXCandidate> candidate);
    bool wasDismissedByHand(const std::optional<FocusedKeyboardContextAXCandidate>& candidate);
    void setFocusContext(KeyboardFocusContext context,
                         std::optional<FocusedKeyboardContextAXCandidate> candidate);
    void evaluateAutomaticEntry();
    void requestFocusQueryRefresh();
    void handleFocusChange(const platform::AXElement& element);
    void applicationDidActivate(platform::RunningApplicationPtr application);
    void refreshForCurrentTarget();
    void disarmAndReset();
    void armAndObserveCurrentTarget();
    // The Launcher's own process while it holds the keys, else the frontmost application.
    void observeCurrentTarget(bool queryAfterwards);
    void scheduleFallbackRefresh(std::int32_t processIdentifier);
    void cancelFallbackRefresh();
    void clearLastReportedAnnotatedTarget();
    void annotatedKeyTargetDidArrive(std::uint64_t generation,
                                     ContextualKeyboardLocalTargetState localTarget,
                                     std::int32_t processIdentifier);
    void armForLocalTarget(ContextualKeyboardLocalTargetState localTarget);
    static void removeNotifications(KeyboardFocusContextAXObserverRegistration registration);
    static void observerCallback(platform::AXObserver& observer, const platform::AXElement& element,
                                 const std::string& notification, void* refcon);

    // The scroll-mode controller's part.
    static void cancelPendingAutomaticActivation();
    static void forgetManualDismissal();
    static void
    forgetManualDismissalOfOtherApplications(const platform::RunningApplication& activated);

    bool isStarted_ = false;
    bool automaticEntryArmed_ = false;
    KeyboardFocusContext focusContext_;
    std::optional<FocusedKeyboardContextAXCandidate> automaticEntryFocusCandidate_;
    KeyboardFocusActivityQueryCoordinator queryCoordinator_;
    std::uint64_t observationGeneration_ = 0;
    std::optional<std::int32_t> observedProcessIdentifier_;
    std::optional<KeyboardFocusContextAXObserverRegistration> axObserverRegistration_;
    platform::AXEventSubscription focusEvents_; // held with the registration
    std::vector<platform::ObserverToken> workspaceObservers_;
    std::vector<platform::ObserverToken> defaultCenterObservers_;
    platform::WorkItemPtr fallbackRefreshWorkItem_;
    std::uint64_t fallbackRefreshGeneration_ = 0;
    std::optional<std::int32_t> pendingForcedEntryProcessIdentifier_;
    mutable std::mutex annotatedTargetLock_;
    std::optional<AnnotatedTarget> lastReportedAnnotatedTarget_;
};

// The process of a 64-bit process serial number as the event field holds it (high half first);
// none for 0 or an unknown serial number.
std::optional<std::int32_t> processIdentifierForProcessSerialNumber(std::int64_t serialNumber);

} // namespace tarvello
