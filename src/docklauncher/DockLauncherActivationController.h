#pragma once

#include "docklauncher/DockLauncherClickInterceptRegistry.h"
#include "docklauncher/DockLauncherEnvironment.h"
#include "docklauncher/DockLauncherNativeReopenCoalescer.h"
#include "launcher/catalog/LauncherDockPanelResolution.h"
#include "launcher/panel/LauncherPresentationRequest.h"
#include "platform/core/Date.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/WorkItem.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace tarvello {

enum class PendingDockPresentationKind : std::uint8_t {
    // The Dock reopened the program: the tile must be found first.
    nativeReopen,
    // An owned click whose Dock geometry was not yet known.
    interceptedRecovery,
};

// Turns a click on the program's Dock tile, owned by the tap or reopened by the Dock, into
// showing or hiding the Launcher, and gives the keyboard back to where the user was. Main thread.
class DockLauncherActivationController final
    : public std::enable_shared_from_this<DockLauncherActivationController> {
public:
    static constexpr double earlyFocusHandoffDuration = 1.0;
    static constexpr int topologyResolutionAttempts = 20;
    static constexpr double topologyRetryDelay = 0.15;
    static constexpr std::uint64_t validatedCloseGraceNanoseconds = 80'000'000;
    static constexpr std::uint64_t deadlineCheckSlackNanoseconds = 1'000'000;

    struct EarlyFocusHandoff {
        std::uint64_t generation = 0;
        std::int32_t targetProcessIdentifier = 0;
        platform::Date expiresAt;
        bool didResign = false;
        bool didActivateTarget = false;
    };

    struct PendingValidatedPassThroughClose {
        std::uint64_t identifier = 0;
        DockLauncherPassThroughCloseValidationToken token;
        std::optional<LauncherOriginFocusContext> originFocusContext;
        std::uint64_t externalFocusGeneration = 0;
        DockLauncherNativeReopenCoalescer coalescer;
        platform::WorkItemPtr scheduledWorkItem;
        std::uint64_t scheduledWorkGeneration = 0;
    };

    static const std::shared_ptr<DockLauncherActivationController>& shared();
    static std::shared_ptr<DockLauncherActivationController>
    make(std::shared_ptr<DockLauncherEnvironment> environment,
         std::shared_ptr<DockLauncherClickInterceptRegistry> registry);

    // The Dock reopened the program (native) or its Dock menu asked for the Launcher.
    void handleDockActivation(bool mayAct, bool isNativeReopen);
    // An owned click; without a resolution, or when asked, the tile is looked up first.
    void handleInterceptedDockClick(const std::optional<LauncherDockPanelResolution>& resolution,
                                    bool requiresTopologyResolution,
                                    const LauncherOriginFocusContext& origin,
                                    const std::optional<DockFocusedSettingsOrigin>& settingsOrigin);
    bool dismissVisibleLauncherFromDock(const std::optional<LauncherOriginFocusContext>& origin);
    void cancelPendingResolution();
    // The Launcher's own cancel: also gives focus back to the resolution's origin; false when
    // nothing was pending.
    bool cancelPendingResolutionRestoringOrigin();
    void restoreOriginFocus(const LauncherOriginFocusContext& origin, std::uint64_t generation);
    // True when the early hand-off took the event.
    bool applicationDidResignActive();
    bool isInterceptedOpenStillEligible(
        const LauncherOriginFocusContext& origin,
        const std::optional<DockFocusedSettingsOrigin>& settingsOrigin) const;

    // A proven click that went through to the Dock while the Launcher was visible.
    void acceptValidatedPassThroughClose(const DockLauncherPassThroughCloseValidationToken& token,
                                         const std::optional<LauncherOriginFocusContext>& origin);
    // Another input has just entered the Launcher.
    void resolvePendingValidatedPassThroughClose(bool allowsNextCycle);
    bool absorbNativeReopen();
    bool consumeNativeReopenReceipt();
    void discardPendingValidatedPassThroughClose();

    bool isResolutionPending() const { return isResolutionPending_; }
    std::uint64_t generation() const { return generation_; }
    bool isIdle();
    const std::optional<EarlyFocusHandoff>& earlyFocusHandoff() const { return earlyFocusHandoff_; }
    const std::optional<PendingValidatedPassThroughClose>&
    pendingValidatedPassThroughClose() const {
        return pendingValidatedPassThroughClose_;
    }
    std::uint64_t validatedPassThroughCloseIdentifier() const {
        return validatedPassThroughCloseIdentifier_;
    }
    // Tests of the wrap-around.
    void setCountersForTesting(std::uint64_t generation, std::uint64_t validatedCloseIdentifier) {
        generation_ = generation;
        validatedPassThroughCloseIdentifier_ = validatedCloseIdentifier;
    }

private:
    struct Passkey {};

public:
    DockLauncherActivationController(Passkey, std::shared_ptr<DockLauncherEnvironment> environment,
                                     std::shared_ptr<DockLauncherClickInterceptRegistry> registry);

private:
    void beginNativeReopenResolution();
    void beginResolution();
    void resolveDockTopology(std::uint64_t generation, int remaining);
    void acceptDockResolution(std::uint64_t generation,
                              std::optional<LauncherDockPanelResolution> resolution);
    void completePendingResolution(std::uint64_t generation);
    void presentAtDock(const LauncherDockPanelResolution& resolution,
                       const std::optional<LauncherOriginFocusContext>& origin, bool bypass,
                       const char* input);
    void clearPendingState();
    void beginEarlyFocusHandoff(const std::optional<LauncherOriginFocusContext>& origin,
                                std::uint64_t generation);
    void handleEarlyFocusHandoffActivation(std::int32_t processIdentifier,
                                           std::uint64_t generation);
    void finishEarlyFocusHandoffIfComplete(std::uint64_t generation);
    void expireEarlyFocusHandoff(std::uint64_t generation);
    void removeEarlyFocusHandoffObserver() { earlyFocusHandoffActivationObserver_.reset(); }
    void holdPhysicalDockResolutionBoundary();
    void releasePhysicalDockResolutionBoundary();
    // The origin a toggle-off gives focus back to: the pending one, the keyboard wait's, or the
    // visible panel's.
    std::optional<LauncherOriginFocusContext> currentToggleOrigin();
    // Cancels, closes the panel without its own focus restoration, and gives focus back; `input`
    // names what closed it in the log.
    void toggleOff(const std::optional<LauncherOriginFocusContext>& origin, const char* input);
    bool activateFromThisProgram(std::int32_t processIdentifier);
    void restoreThroughWindowOrApplication(const LauncherOriginFocusContext& origin);

    void runValidatedCloseStep(std::uint64_t identifier);
    void scheduleValidatedCloseDeadlineCheck();
    void runValidatedCloseDeadlineCheck(std::uint64_t identifier, std::uint64_t workGeneration);
    std::uint64_t uptime() const;

    std::shared_ptr<DockLauncherEnvironment> environment_;
    std::shared_ptr<DockLauncherClickInterceptRegistry> registry_;

    bool isResolutionPending_ = false;
    std::uint64_t generation_ = 0;
    std::optional<LauncherOriginFocusContext> pendingOriginFocusContext_;
    std::optional<platform::ScreenPoint> pendingDockClickLocation_;
    std::optional<PendingDockPresentationKind> pendingPresentationKind_;
    std::optional<DockFocusedSettingsOrigin> pendingFocusedSettingsOrigin_;
    // Present once the lookup answered; its value is none when the tile was not found.
    std::optional<std::optional<LauncherDockPanelResolution>> resolvedDockPresentation_;
    platform::WorkItemPtr topologyResolutionWorkItem_;
    std::optional<EarlyFocusHandoff> earlyFocusHandoff_;
    platform::ObserverToken earlyFocusHandoffActivationObserver_;
    std::uint64_t validatedPassThroughCloseIdentifier_ = 0;
    std::optional<PendingValidatedPassThroughClose> pendingValidatedPassThroughClose_;
};

} // namespace tarvello
