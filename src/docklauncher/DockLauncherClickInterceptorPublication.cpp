// The forward half of the interceptor: a tile lookup, read again until two reads agree, becomes
// the registry's published snapshot.
#include "docklauncher/DockLauncherClickInterceptor.h"
#include "docklauncher/DockLauncherDockDynamics.h"
#include "docklauncher/DockLauncherGeneration.h"
#include "docklauncher/DockLauncherProcesses.h"
#include "docklauncher/DockLauncherWorkItems.h"
#include "launcher/panel/LauncherPanelController.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Log.h"
#include "platform/core/MainThreadCheck.h"
#include "platform/desktop/AXNames.h"
#include "platform/desktop/Accessibility.h"
#include "platform/desktop/Workspace.h"

#include <algorithm>
#include <iterator>
#include <string>

namespace tarvello {

using Interceptor = DockLauncherClickInterceptor;
using Sample = DockLauncherStructureStabilization::SampleResult;
using Locked = DockLauncherClickInterceptRegistry::Locked;

namespace {

constexpr const char* structureNotifications[] = {"AXCreated", "AXUIElementDestroyed"};

std::optional<std::int32_t> runningDockProcess() {
    for (const auto& application : platform::Workspace::current().runningApplications()) {
        if (application->bundleIdentifier() == dockBundleIdentifier &&
            !application->isTerminated()) {
            return application->processIdentifier();
        }
    }
    return std::nullopt;
}

std::vector<platform::AXElement> uniqueElements(const std::vector<platform::AXElement>& elements) {
    std::vector<platform::AXElement> unique;
    for (const auto& element : elements) {
        if (std::find(unique.begin(), unique.end(), element) == unique.end()) {
            unique.push_back(element);
        }
    }
    return unique;
}

} // namespace

Interceptor::~DockLauncherClickInterceptor() {
    removeDockStructureObserver();
}

bool Interceptor::isActiveResolutionPublished() {
    if (!activeResolution_) {
        return false;
    }
    const auto published = registry_->snapshot();
    return published && published->generation == activeResolution_->generation &&
           registry_->generations().snapshotLifecycleGeneration ==
               activeResolution_->snapshotLifecycleGeneration;
}

bool Interceptor::defersUntilDockSettles(bool keepsObserver) {
    const auto now = uptime();
    if (hasQuietDeadlineAhead(now)) {
        const auto remaining = *dockStructureMutationQuietDeadlineUptimeNanoseconds_ - now;
        clearActiveResolution();
        if (!keepsObserver) {
            removeDockStructureObserver();
        }
        resetDockStructureStabilization();
        scheduleSettledRefresh(settledRefreshBudget, static_cast<double>(remaining) / 1e9);
        return true;
    }
    dockStructureMutationQuietDeadlineUptimeNanoseconds_.reset();
    if (environment_->isDisplayTopologySettling()) {
        forgetDockStructure();
        scheduleSettledRefresh(settledRefreshBudget, settlingRecheckDelay);
        return true;
    }
    return false;
}

void Interceptor::refreshResolution() {
    TARVELLO_CHECK_MAIN_THREAD();
    if (!isStarted_ && environment_->isDockAbsentByDesign()) {
        return; // never started, nothing published: no Dock to look for
    }
    refreshLastKnownDockProcessIdentifier();
    if (!isInterceptionEligible()) {
        clearActiveResolution();
        removeDockStructureObserver();
        resetDockStructureStabilization();
        return;
    }
    if (activeResolution_ && !isActiveResolutionPublished()) {
        activeResolution_.reset();
        forgetVisibleLauncherToggleFrame();
    }
    if (defersUntilDockSettles(true)) {
        return;
    }
    cancelWorkItem(wakeRefreshWorkItem_);
    if (coldResolutionRetryWorkItem_ || dockStructureSampleWorkItem_ || isResolutionInFlight_) {
        hasPendingRefreshRequest_ = true;
        return;
    }
    hasPendingRefreshRequest_ = false;
    if (requiresSettledDockStructureBeforePublication_ || !isStaticDockStructureSettled_ ||
        !dockStructureObserver_) {
        beginDockStructureStabilization();
    }
    resolveDockItem(0, true, coldRetryBudget);
}

void Interceptor::handleDockStructureChange(std::uint64_t motionSequence) {
    TARVELLO_CHECK_MAIN_THREAD();
    if (!isInterceptionEligible()) {
        clearActiveResolution();
        removeDockStructureObserver();
        resetDockStructureStabilization();
        return;
    }
    if (defersUntilDockSettles(false)) {
        return;
    }
    cancelWorkItem(coldResolutionRetryWorkItem_);
    resolveDockItem(motionSequence, false, 0);
}

void Interceptor::resolveDockItem(std::uint64_t motionSequence, bool isStatic, int budget) {
    cancelWorkItem(coldResolutionRetryWorkItem_);
    cancelWorkItem(dockStructureSampleWorkItem_);
    isResolutionInFlight_ = true;
    hasPendingRefreshRequest_ = false;
    Lookup lookup{++refreshGeneration_, registry_->generations().snapshotLifecycleGeneration,
                  budget, motionSequence, isStatic};
    environment_->resolveDockIcon(
        environment_->focusedWindowDisplayID(), environment_->mouseLocation(),
        [weak = weak_from_this(),
         lookup](std::optional<LauncherDockClickInterceptionResolution> found) {
            if (auto self = weak.lock()) {
                self->completeDockItemResolution(lookup, std::move(found));
            }
        });
}

void Interceptor::completeDockItemResolution(
    const Lookup& lookup, std::optional<LauncherDockClickInterceptionResolution> found) {
    if (lookup.refreshGeneration != refreshGeneration_) {
        return; // a newer lookup started
    }
    isResolutionInFlight_ = false;
    const bool mayPublish = registry_->withLock([&](Locked& locked) {
        return locked.canPublishSnapshot(lookup.snapshotLifecycleGeneration, false);
    });
    if (!mayPublish) {
        scheduleColdRetryIfAllowed(lookup.budget);
    } else if (!isInterceptionEligible()) {
        clearActiveResolution();
        removeDockStructureObserver();
        resetDockStructureStabilization();
    } else if (environment_->isDisplayTopologySettling()) {
        forgetDockStructure();
        scheduleSettledRefresh(settledRefreshBudget, settlingRecheckDelay);
    } else if (!found) {
        if (!isActiveResolutionPublished()) {
            activeResolution_.reset();
            removeDockStructureObserver();
            resetDockStructureStabilization();
            if (lookup.isStatic) {
                registry_->withLock([](Locked& locked) { locked.invalidateSnapshot(); });
                forgetVisibleLauncherToggleFrame();
            }
        }
        if (lookup.isStatic) {
            scheduleColdRetryIfAllowed(lookup.budget);
        } else if (auto newer = registry_->finishMotionRefresh(lookup.motionSequence)) {
            handleDockStructureChange(*newer);
        }
    } else {
        publish(lookup, *found);
    }
    runPendingRefresh();
}

void Interceptor::publish(const Lookup& lookup,
                          const LauncherDockClickInterceptionResolution& found) {
    auto generation = snapshotGeneration_;
    advanceGeneration(generation);
    const auto motionBase =
        lookup.isStatic ? registry_->generations().motionSequence : lookup.motionSequence;
    auto installation = installDockStructureObserver(found.dockProcessIdentifier,
                                                     found.structureObservationElements);
    const bool magnified = isDockMagnificationEnabled();
    const bool autoHidden = isDockAutoHideEnabled();
    const bool isDynamic =
        magnified || autoHidden || installation.kind == ObserverInstallation::Kind::failed;
    bool isKeyboardEligible = false;
    if (isDynamic) {
        resetDockStructureStabilization();
        if (!lookup.isStatic) {
            requiresSettledDockStructureBeforePublication_ = false;
        }
    } else {
        const auto sample = sampleDockStructureFrame(found.rawAXFrame);
        if (sample == Sample::settled) {
            requiresSettledDockStructureBeforePublication_ = false;
            isKeyboardEligible = true;
        } else if (sample == Sample::sampling && requiresSettledDockStructureBeforePublication_) {
            activeResolution_.reset();
            registry_->withLock([](Locked& locked) { locked.invalidateSnapshot(); });
            forgetVisibleLauncherToggleFrame();
            adoptDockStructureObserver(std::move(installation));
            return; // the next sample looks the tile up again
        }
    }
    ActiveResolution resolution{generation, lookup.snapshotLifecycleGeneration, found,
                                DisplayTopologyFingerprint::current(), isKeyboardEligible};
    DockLauncherClickInterceptSnapshot snapshot;
    snapshot.generation = generation;
    snapshot.eventTapFrame = found.rawAXFrame;
    snapshot.proximityFrame = dockProximityFrame(found.rawAXFrame);
    snapshot.dockProcessIdentifier = found.dockProcessIdentifier;
    snapshot.dockWindowNumbers = normalizedDockWindowNumbers(
        {found.dockWindowNumbers.begin(), found.dockWindowNumbers.end()});
    snapshot.requiresMotionRefresh = !isKeyboardEligible || magnified || autoHidden;
    snapshot.coveredMotionSequence =
        lookup.isStatic && !isKeyboardEligible ? motionBase - 1 : motionBase;
    std::optional<std::uint64_t> newerMotion;
    const bool published = registry_->withLock([&](Locked& locked) {
        if (!locked.canPublishSnapshot(lookup.snapshotLifecycleGeneration, false)) {
            return false;
        }
        locked.publishSnapshot(snapshot);
        if (!lookup.isStatic) {
            newerMotion = locked.claimNewerMotionRefresh(lookup.motionSequence);
        }
        return true;
    });
    if (!published) {
        if (installation.kind == ObserverInstallation::Kind::created) {
            installation.observer->removeRunLoopSourceFromMainRunLoop();
        }
        if (lookup.isStatic) {
            scheduleColdRetryIfAllowed(lookup.budget);
            return;
        }
    } else {
        snapshotGeneration_ = generation;
        adoptDockStructureObserver(std::move(installation));
        activeResolution_ = std::move(resolution);
        platform::Log::component("DockLauncher",
                                 "published Dock snapshot " + std::to_string(generation));
    }
    if (lookup.isStatic) {
        followVisibleLauncherToTile();
    } else if (registry_->isPublishedSnapshotCurrent(generation,
                                                     lookup.snapshotLifecycleGeneration)) {
        followVisibleLauncherToTile();
        if (newerMotion) {
            handleDockStructureChange(*newerMotion);
        }
    } else {
        scheduleColdRetryIfAllowed(lookup.budget);
    }
}

void Interceptor::followVisibleLauncherToTile() {
    auto& panel = environment_->launcherPanel();
    if (panel.hasInstantiatedPanel() && panel.isPanelVisible()) {
        panel.updateVisibleDockToggleInteractionFrame(panel.activePresentationRequest(), false);
    }
}

void Interceptor::runPendingRefresh() {
    if (hasPendingRefreshRequest_ && !coldResolutionRetryWorkItem_ &&
        !dockStructureSampleWorkItem_ && !isResolutionInFlight_) {
        hasPendingRefreshRequest_ = false;
        refreshResolution();
    }
}

// ---- Frame stabilisation ----

void Interceptor::beginDockStructureStabilization() {
    cancelWorkItem(dockStructureSampleWorkItem_);
    advanceGeneration(dockStructureStabilizationGeneration_);
    dockStructureStabilization_ = DockLauncherStructureStabilization{};
    dockStructureStabilization_->generation = dockStructureStabilizationGeneration_;
    isStaticDockStructureSettled_ = false;
}

Sample Interceptor::sampleDockStructureFrame(const platform::DesktopRect& frame) {
    if (isStaticDockStructureSettled_ && !dockStructureStabilization_) {
        return Sample::settled;
    }
    if (!dockStructureStabilization_) {
        beginDockStructureStabilization();
    }
    const auto result = dockStructureStabilization_->sample(frame);
    if (result == Sample::settled) {
        cancelWorkItem(dockStructureSampleWorkItem_);
        dockStructureStabilization_.reset();
        isStaticDockStructureSettled_ = true;
    } else if (result == Sample::sampling) {
        const auto generation = dockStructureStabilization_->generation;
        dockStructureSampleWorkItem_ =
            platform::WorkItem::make([weak = weak_from_this(), generation] {
                if (auto self = weak.lock()) {
                    self->dockStructureSampleFired(generation);
                }
            });
        platform::MainQueue::asyncAfter(DockLauncherStructureStabilization::sampleIntervalSeconds,
                                        dockStructureSampleWorkItem_);
    }
    return result;
}

void Interceptor::dockStructureSampleFired(std::uint64_t generation) {
    if (!dockStructureStabilization_ || dockStructureStabilization_->generation != generation) {
        return;
    }
    dockStructureSampleWorkItem_.reset();
    if (isInterceptionEligible() && !environment_->isDisplayTopologySettling()) {
        resolveDockItem(0, true, coldRetryBudget);
    } else {
        runPendingRefresh();
    }
}

// ---- Cold retries ----

void Interceptor::scheduleColdRetryIfAllowed(int budget) {
    const auto now = uptime();
    if (budget <= 0 || !isInterceptionEligible() || environment_->isDisplayTopologySettling() ||
        hasQuietDeadlineAhead(now)) {
        return;
    }
    dockStructureMutationQuietDeadlineUptimeNanoseconds_.reset();
    scheduleColdResolutionRetry(budget - 1);
}

void Interceptor::scheduleColdResolutionRetry(int budget) {
    cancelWorkItem(coldResolutionRetryWorkItem_);
    coldResolutionRetryWorkItem_ = scheduleOnMainQueue(
        weak_from_this(), coldRetryDelay, &Interceptor::coldResolutionRetryFired, budget);
}

void Interceptor::coldResolutionRetryFired(int budget) {
    coldResolutionRetryWorkItem_.reset();
    if (!isInterceptionEligible()) {
        clearActiveResolution();
        return;
    }
    if (environment_->isDisplayTopologySettling() || hasQuietDeadlineAhead(uptime())) {
        refreshResolution();
        return;
    }
    dockStructureMutationQuietDeadlineUptimeNanoseconds_.reset();
    if (requiresSettledDockStructureBeforePublication_ || !isStaticDockStructureSettled_ ||
        !dockStructureObserver_) {
        beginDockStructureStabilization();
    }
    resolveDockItem(0, true, budget);
}

// ---- The Dock's Accessibility observer ----

Interceptor::ObserverInstallation
Interceptor::installDockStructureObserver(std::int32_t dockProcess,
                                          const std::vector<platform::AXElement>& elements) {
    ObserverInstallation failed;
    if (runningDockProcess() != dockProcess) {
        return failed;
    }
    const auto unique = uniqueElements(elements);
    if (unique.size() < 2) {
        return failed;
    }
    if (dockStructureObserver_ && dockStructureObserverProcessIdentifier_ == dockProcess &&
        dockStructureRegistrations_.size() == unique.size() * 2 &&
        std::all_of(unique.begin(), unique.end(), [&](const platform::AXElement& element) {
            return std::all_of(std::begin(structureNotifications), std::end(structureNotifications),
                               [&](const char* name) {
                                   return std::any_of(dockStructureRegistrations_.begin(),
                                                      dockStructureRegistrations_.end(),
                                                      [&](const auto& registration) {
                                                          return registration.element == element &&
                                                                 registration.notification == name;
                                                      });
                               });
        })) {
        return {ObserverInstallation::Kind::unchanged, nullptr, dockProcess, {}};
    }
    auto& accessibility = platform::Accessibility::current();
    auto creation = accessibility.createObserver(dockProcess, &Interceptor::dockStructureCallback);
    if (creation.error != platform::AXError::success || !creation.observer) {
        return failed;
    }
    ObserverInstallation created{
        ObserverInstallation::Kind::created, creation.observer, dockProcess, {}};
    for (const auto& element : unique) {
        accessibility.setMessagingTimeout(element, observedElementTimeout);
        for (const char* name : structureNotifications) {
            const auto error = creation.observer->addNotification(element, name, this);
            if (error != platform::AXError::success &&
                error != platform::AXError::notificationAlreadyRegistered) {
                return failed;
            }
            created.registrations.push_back({element, name});
        }
    }
    creation.observer->addRunLoopSourceToMainRunLoop();
    return created;
}

void Interceptor::adoptDockStructureObserver(ObserverInstallation installation) {
    switch (installation.kind) {
    case ObserverInstallation::Kind::unchanged:
        return;
    case ObserverInstallation::Kind::failed:
        removeDockStructureObserver();
        return;
    case ObserverInstallation::Kind::created:
        if (dockStructureObserver_) {
            dockStructureObserver_->removeRunLoopSourceFromMainRunLoop();
        }
        dockStructureObserver_ = std::move(installation.observer);
        dockStructureObserverProcessIdentifier_ = installation.processIdentifier;
        dockStructureRegistrations_ = std::move(installation.registrations);
        return;
    }
}

} // namespace tarvello
