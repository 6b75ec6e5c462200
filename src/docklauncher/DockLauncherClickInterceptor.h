#pragma once

#include "docklauncher/DisplayTopologyFingerprint.h"
#include "docklauncher/DockLauncherActivationController.h"
#include "docklauncher/DockLauncherClickInterceptRegistry.h"
#include "docklauncher/DockLauncherEnvironment.h"
#include "docklauncher/DockLauncherStructureStabilization.h"
#include "keyboard/KeyboardLayerServices.h"
#include "launcher/panel/LauncherDockClickInterceptionResolution.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/WorkItem.h"
#include "platform/desktop/AXObserver.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tarvello {

// Keeps the click-intercept registry's picture of the program's Dock tile honest: every signal
// that can move or rebuild the Dock drops it, and it is published again only once the Dock has
// settled, so the event tap never owns a click against a stale frame. It also turns the clicks
// the tap owned, and those that went through to the Dock, into Launcher openings and closes.
// Main thread.
class DockLauncherClickInterceptor final
    : public KeyboardLayerServices::DockInterceptor,
      public std::enable_shared_from_this<DockLauncherClickInterceptor> {
public:
    static constexpr std::uint64_t mutationQuietNanoseconds = 350'000'000;
    static constexpr int settledRefreshBudget = 16;
    static constexpr double mutationRefreshDelay = 0.35;
    static constexpr double wakeRefreshDelay = 0.2;
    static constexpr double settlingRecheckDelay = 0.15;
    static constexpr double coldRetryDelay = 0.12;
    static constexpr int coldRetryBudget = 4;
    static constexpr double observedElementTimeout = 1.0;

    struct ActiveResolution {
        std::uint64_t generation = 0;
        std::uint64_t snapshotLifecycleGeneration = 0;
        LauncherDockClickInterceptionResolution value;
        DisplayTopologyFingerprint displayTopology;
        bool isKeyboardPresentationEligible = false;
    };

    static const std::shared_ptr<DockLauncherClickInterceptor>& shared();
    static std::shared_ptr<DockLauncherClickInterceptor>
    make(std::shared_ptr<DockLauncherEnvironment> environment,
         std::shared_ptr<DockLauncherClickInterceptRegistry> registry,
         std::shared_ptr<DockLauncherActivationController> activation);

    void start();
    void stop();
    bool isInterceptionEligible() const;

    // The tap's side.
    bool isStarted() override { return isStarted_; }
    void refreshResolution() override;
    void invalidateDockSnapshot() override;
    void setStructureMutationQuietDeadline(std::uint64_t uptimeNanoseconds) override {
        dockStructureMutationQuietDeadlineUptimeNanoseconds_ = uptimeNanoseconds;
    }
    void scheduleSettledRefresh(int retryBudget, double delay) override;
    void handleDockStructureChange(std::uint64_t motionSequence) override;
    void handleOwnedDockClick(const DockOwnedCycle& click) override;
    void handleResolvedDockEvent(const DockLauncherResolvedDockEvent& event) override;

    // The Launcher's side.
    std::optional<LauncherDockPanelResolution> keyboardPresentationResolution();
    std::optional<LauncherDockPanelResolution> currentDockAnchorResolution();
    std::optional<LauncherOriginFocusContext> currentOriginFocusContext();

    // Reads for tests.
    const std::optional<ActiveResolution>& activeResolution() const { return activeResolution_; }
    std::uint64_t snapshotGeneration() const { return snapshotGeneration_; }
    bool requiresSettledDockStructureBeforePublication() const {
        return requiresSettledDockStructureBeforePublication_;
    }
    std::size_t observerCount() const { return observers_.size() + distributedObservers_.size(); }
    bool hasDockStructureObserver() const { return dockStructureObserver_ != nullptr; }

private:
    struct Passkey {};

public:
    DockLauncherClickInterceptor(Passkey, std::shared_ptr<DockLauncherEnvironment> environment,
                                 std::shared_ptr<DockLauncherClickInterceptRegistry> registry,
                                 std::shared_ptr<DockLauncherActivationController> activation);
    ~DockLauncherClickInterceptor() override;

private:
    struct DockStructureRegistration {
        platform::AXElement element;
        std::string notification;
    };
    struct ObserverInstallation {
        enum class Kind : std::uint8_t { created, unchanged, failed };
        Kind kind = Kind::failed;
        platform::AXObserverPtr observer;
        std::int32_t processIdentifier = 0;
        std::vector<DockStructureRegistration> registrations;
    };
    struct Lookup {
        std::uint64_t refreshGeneration = 0;
        std::uint64_t snapshotLifecycleGeneration = 0;
        int budget = 0;
        std::uint64_t motionSequence = 0;
        bool isStatic = true;
    };

    // Lifecycle and observation.
    void respondToDockMutation();
    void clearActiveResolution();
    void removeDockStructureObserver();
    void resetDockStructureStabilization();
    void forgetDockStructure();
    void installObservers();
    void handleSleepOrWake(const std::string& name);
    void handleLaunchOrTermination(const platform::Notification& notification, bool isLaunch);
    bool isSameInstallation(const platform::RunningApplication& application) const;
    void collectSameInstallationProcessIdentifiers();
    void refreshLastKnownDockProcessIdentifier();
    void settledRefreshFired(int retryBudget);
    void forgetVisibleLauncherToggleFrame();
    bool isActiveResolutionPublished();
    bool hasQuietDeadlineAhead(std::uint64_t now) const;
    // While the Dock is still moving (its quiet time) or the displays settle, the geometry goes
    // and a settled refresh is scheduled instead: true then.
    bool defersUntilDockSettles(bool keepsObserver);
    std::uint64_t uptime() const;

    // Publication.
    void resolveDockItem(std::uint64_t motionSequence, bool isStatic, int budget);
    void completeDockItemResolution(const Lookup& lookup,
                                    std::optional<LauncherDockClickInterceptionResolution> found);
    void publish(const Lookup& lookup, const LauncherDockClickInterceptionResolution& found);
    void runPendingRefresh();
    void beginDockStructureStabilization();
    DockLauncherStructureStabilization::SampleResult
    sampleDockStructureFrame(const platform::DesktopRect& frame);
    void dockStructureSampleFired(std::uint64_t generation);
    void scheduleColdRetryIfAllowed(int budget);
    void scheduleColdResolutionRetry(int budget);
    void coldResolutionRetryFired(int budget);
    ObserverInstallation
    installDockStructureObserver(std::int32_t dockProcess,
                                 const std::vector<platform::AXElement>& elements);
    void adoptDockStructureObserver(ObserverInstallation installation);
    void followVisibleLauncherToTile();
    static void dockStructureCallback(platform::AXObserver& observer, const platform::AXElement&,
                                      const std::string&, void* context);
    void handleDockStructureNotification(const platform::AXObserver& observer);

    // Clicks.
    std::optional<LauncherDockPanelResolution> publishedResolution(bool forKeyboard);

    std::shared_ptr<DockLauncherEnvironment> environment_;
    std::shared_ptr<DockLauncherClickInterceptRegistry> registry_;
    std::shared_ptr<DockLauncherActivationController> activation_;

    bool isStarted_ = false;
    std::uint64_t refreshGeneration_ = 0;
    std::uint64_t snapshotGeneration_ = 0;
    std::optional<ActiveResolution> activeResolution_;
    platform::WorkItemPtr wakeRefreshWorkItem_;
    std::vector<platform::ObserverToken> observers_;
    std::vector<platform::ObserverToken> distributedObservers_;
    std::set<std::int32_t> confirmedSameInstallationProcessIdentifiers_;
    platform::AXObserverPtr dockStructureObserver_;
    std::optional<std::int32_t> dockStructureObserverProcessIdentifier_;
    std::vector<DockStructureRegistration> dockStructureRegistrations_;
    std::uint64_t dockStructureStabilizationGeneration_ = 0;
    std::optional<DockLauncherStructureStabilization> dockStructureStabilization_;
    platform::WorkItemPtr dockStructureSampleWorkItem_;
    platform::WorkItemPtr coldResolutionRetryWorkItem_;
    bool isResolutionInFlight_ = false;
    bool hasPendingRefreshRequest_ = false;
    bool isStaticDockStructureSettled_ = false;
    bool requiresSettledDockStructureBeforePublication_ = true;
    std::optional<std::uint64_t> dockStructureMutationQuietDeadlineUptimeNanoseconds_;
};

} // namespace tarvello
