#pragma once

#include "docklauncher/DockLauncherClickInterceptSnapshot.h"
#include "docklauncher/DockLauncherPassThroughVisibleClose.h"
#include "keyboard/DockClickInterception.h"
#include "keyboard/KeyboardLayerServices.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

namespace tarvello {

// The Dock-click state the tap thread and the main thread share. Every operation takes the one
// lock for its whole run, so the tap never sees half-published geometry; generations, not
// callbacks, tell stale work apart. It is the keyboard tap's Dock registry; the tap's hold on
// automatic scroll entry goes to the shared boundary registry.
class DockLauncherClickInterceptRegistry final : public KeyboardLayerServices::DockRegistry {
    struct State;

public:
    // The operations that must share one holding of the lock with the caller's own test.
    class Locked {
    public:
        // Drops the geometry; an owned cycle defers the refresh until it ends.
        void invalidateSnapshot();
        bool canPublishSnapshot(std::uint64_t snapshotLifecycleGeneration,
                                bool ignoringLifecycle) const;
        void publishSnapshot(DockLauncherClickInterceptSnapshot snapshot);
        void recordDockProcessIdentifier(std::int32_t process);
        // After a motion-driven publication: motion already went past it and no click is owned,
        // so another refresh is due (marked in flight); none otherwise.
        std::optional<std::uint64_t> claimNewerMotionRefresh(std::uint64_t coveredMotionSequence);

    private:
        friend class DockLauncherClickInterceptRegistry;
        explicit Locked(State& state) : state_(state) {}
        State& state_;
    };

    DockLauncherClickInterceptRegistry();
    ~DockLauncherClickInterceptRegistry() override;
    DockLauncherClickInterceptRegistry(const DockLauncherClickInterceptRegistry&) = delete;
    DockLauncherClickInterceptRegistry&
    operator=(const DockLauncherClickInterceptRegistry&) = delete;

    static DockLauncherClickInterceptRegistry& shared();
    // The shared instance for services that hold their parts by pointer; never deleted.
    static std::shared_ptr<DockLauncherClickInterceptRegistry> sharedPointer();

    template <class Function>
    decltype(auto) withLock(Function&& function) {
        std::lock_guard lock(mutex_);
        Locked locked(*state_);
        return function(locked);
    }

    // Main thread.
    void updateFrontmostProcessIdentifier(std::optional<std::int32_t> process) override;
    void updateFocusedSettingsWindowID(std::optional<std::uint32_t> windowID) override;
    void updateVisibleLauncherDockToggle(bool isEligible,
                                         std::optional<platform::DesktopRect> interactionFrame);
    bool isPublishedSnapshotCurrent(std::uint64_t generation,
                                    std::uint64_t snapshotLifecycleGeneration) const;
    // Another motion sequence to refresh for, when motion outran the refresh just finished.
    std::optional<std::uint64_t> finishMotionRefresh(std::uint64_t coveredMotionSequence);
    bool isOwnedClickStillCurrent(const DockOwnedCycle& claim) const;
    // The settings window the program last reported key, with its generation.
    std::optional<DockFocusedSettingsOrigin> focusedSettingsOrigin() const;
    bool isVisibleLauncherDockToggleEligible() const;
    // The visible Launcher is still toggle-eligible for the click this dismissal belongs to.
    bool isDismissalCurrent(const DockLauncherPassThroughCloseDismissalToken& dismissal) const;

    // Tap thread.
    void resetForEventTapLifecycle() override;
    // 0 without a Dock geometry cycle, 1 on its first interruption, 2 on a later one.
    int invalidateForEventTapInterruption() override;
    std::optional<std::uint64_t> hitTestDock(platform::DesktopPoint location);
    std::optional<std::uint64_t> hitTestDock(double x, double y) override {
        return hitTestDock(platform::DesktopPoint{x, y});
    }
    // A press ends a leftover geometry cycle as its release would.
    bool endDockGeometryCycleForPress() override;
    // Moves the owned cycle on; its release clears it under the lock before the tap hands the
    // click to the main thread.
    DockOwnedCycleStep advanceOwnedCycle(const DockMouseEvent& event) override;
    bool takeDeferredSnapshotRefresh() override;
    // The tap's hold on automatic scroll entry (main thread, after the tap's hand-over).
    bool addInterceptedMouseCycleOwner() override;
    bool removeInterceptedMouseCycleOwner() override;
    bool hasAutomaticScrollBoundaryOwners() override;
    DockLauncherMouseDownClaim claimMouseDown(const DockMouseEvent& press) override;
    bool markMotionRefreshNeeded(std::optional<std::int32_t> targetProcess) override;
    bool requestMotionRefresh(bool isCycleEnd, std::uint64_t nowUptimeNanoseconds) override;
    // True when the stored cycle is this request's, still validating and current: the tap then
    // asks for the exact frame of the program's Dock item.
    bool validatePassThroughVisibleClose(
        const DockLauncherPassThroughCloseValidationRequest& request) override;
    // The exact frame arrived (none when the item was not found); a token when that proved the
    // close. The proof must arrive before the button is released.
    std::optional<DockLauncherPassThroughCloseValidationToken>
    completePassThroughVisibleCloseValidation(
        const DockLauncherPassThroughCloseValidationRequest& request,
        std::optional<platform::DesktopRect> exactFrame,
        std::uint64_t completedAtUptimeNanoseconds);
    // A drag or release while a pass-through close is pending and no cycle is owned: the click
    // stops qualifying when it moves, gains modifiers or lands elsewhere. A proof clears the cycle.
    DockPassThroughStep advancePassThroughCycle(const DockMouseEvent& event) override;
    // Marks an unproven pass-through close without a competing entry as rejected.
    void rejectUnprovenPassThroughCycle();

    // Main thread: the Launcher was entered from another input while a Dock click was being
    // proven or had just been proven, so a proven close keeps that new presentation. The result
    // is informational.
    bool revalidatePassThroughVisibleClose(bool allowsNextCycle,
                                           std::uint64_t nowUptimeNanoseconds);
    // Main thread: the Launcher's global monitor saw a left press elsewhere.
    DockLauncherGlobalMouseResolution resolveGlobalMouseEvent(std::int64_t eventNumber,
                                                              std::uint64_t nowUptimeNanoseconds,
                                                              platform::DesktopPoint location);
    // Main thread: the deferred outside-dismissal check of a press the monitor shared with a
    // pass-through close.
    DockLauncherResolvedDockEvent
    resolveValidatedCloseReceipt(const DockLauncherPassThroughOutsideDismissalDeferralToken& token,
                                 std::uint64_t nowUptimeNanoseconds);
    // Main thread: who closes for a proven click, the controller or the native reopen; a receipt
    // is handed over at most once.
    std::optional<DockLauncherPassThroughCloseValidationToken>
    transferReceiptToMainActor(const DockLauncherPassThroughCloseValidationToken& token,
                               std::uint64_t nowUptimeNanoseconds);
    std::optional<DockLauncherPassThroughCloseValidationToken>
    consumeReceiptForNativeReopen(std::uint64_t nowUptimeNanoseconds);
    bool
    isTransferredReceiptCurrent(const DockLauncherPassThroughCloseValidationToken& token) const;
    bool isReceiptPresentationCurrent(const DockLauncherPassThroughCloseValidationToken& token,
                                      bool launcherHidden) const;

    // Reads for the tap and for tests.
    std::optional<DockOwnedCycle> ownedCycle() const;
    std::optional<DockLauncherPassThroughVisibleCloseCycle> passThroughVisibleCloseCycle() const;
    std::optional<DockLauncherValidatedPassThroughVisibleCloseReceipt> validatedReceipt() const;
    // Tests and recovery code may plant a receipt as the proof would leave it.
    void storeValidatedReceipt(DockLauncherValidatedPassThroughVisibleCloseReceipt receipt);
    std::optional<DockLauncherClickInterceptSnapshot> snapshot() const;

    struct Generations {
        std::uint64_t physicalMouseDownSequence = 0;
        std::uint64_t snapshotLifecycleGeneration = 0;
        std::uint64_t eventTapLifecycleGeneration = 0;
        std::uint64_t motionSequence = 0;
        std::uint64_t frontmostGeneration = 0;
        std::uint64_t visibleLauncherDockToggleGeneration = 0;
        std::uint64_t focusedSettingsGeneration = 0;
    };
    Generations generations() const;
    // For tests of the wrap-around: set every counter at once.
    void setGenerationsForTesting(const Generations& generations);

private:
    mutable std::mutex mutex_;
    std::unique_ptr<State> state_;
};

} // namespace tarvello
