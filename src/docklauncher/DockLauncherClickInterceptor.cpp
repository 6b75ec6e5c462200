#include "docklauncher/DockLauncherClickInterceptor.h"
#include "docklauncher/DockLauncherProcesses.h"

#include "docklauncher/DockLauncherGeneration.h"
#include "docklauncher/DockLauncherWorkItems.h"
#include "launcher/panel/LauncherPanelController.h"
#include "platform/core/Clock.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/MainThreadCheck.h"
#include "platform/core/ProcessInfo.h"
#include "platform/desktop/Desktop.h"
#include "platform/desktop/Workspace.h"

#include <filesystem>

namespace tarvello {

using Interceptor = DockLauncherClickInterceptor;
namespace names = platform::WorkspaceNotifications;

namespace {

constexpr const char* dockPreferencesChanged = "com.apple.dock.prefchanged";

std::string trimmed(const std::optional<std::string>& text) {
    if (!text) {
        return {};
    }
    const auto first = text->find_first_not_of(" \t\r\n");
    if (first == std::string::npos) {
        return {};
    }
    return text->substr(first, text->find_last_not_of(" \t\r\n") - first + 1);
}

bool isSamePath(const std::optional<std::string>& a, const std::optional<std::string>& b) {
    return a && b && !a->empty() &&
           std::filesystem::path(*a).lexically_normal() ==
               std::filesystem::path(*b).lexically_normal();
}

} // namespace

const std::shared_ptr<Interceptor>& Interceptor::shared() {
    static const auto interceptor =
        make(std::make_shared<DockLauncherEnvironment>(
                 LauncherDockIconResolver::Client::dockClickInterception),
             DockLauncherClickInterceptRegistry::sharedPointer(),
             DockLauncherActivationController::shared());
    return interceptor;
}

std::shared_ptr<Interceptor>
Interceptor::make(std::shared_ptr<DockLauncherEnvironment> environment,
                  std::shared_ptr<DockLauncherClickInterceptRegistry> registry,
                  std::shared_ptr<DockLauncherActivationController> activation) {
    return std::make_shared<Interceptor>(Passkey{}, std::move(environment), std::move(registry),
                                         std::move(activation));
}

Interceptor::DockLauncherClickInterceptor(
    Passkey, std::shared_ptr<DockLauncherEnvironment> environment,
    std::shared_ptr<DockLauncherClickInterceptRegistry> registry,
    std::shared_ptr<DockLauncherActivationController> activation)
    : environment_(std::move(environment)), registry_(std::move(registry)),
      activation_(std::move(activation)) {}

std::uint64_t Interceptor::uptime() const {
    return platform::Clock::current().uptimeNanoseconds();
}

bool Interceptor::isInterceptionEligible() const {
    return isStarted_ && environment_->isDockReopenArmed() &&
           environment_->isAccessibilityTrusted();
}

bool Interceptor::hasQuietDeadlineAhead(std::uint64_t now) const {
    return dockStructureMutationQuietDeadlineUptimeNanoseconds_ &&
           *dockStructureMutationQuietDeadlineUptimeNanoseconds_ > now;
}

// ---- Start and stop ----

void Interceptor::start() {
    TARVELLO_CHECK_MAIN_THREAD();
    if (environment_->isDemoMode() || environment_->isDockAbsentByDesign()) {
        stop();
        return;
    }
    if (!isStarted_) {
        isStarted_ = true;
        installObservers();
        collectSameInstallationProcessIdentifiers();
    }
    refreshLastKnownDockProcessIdentifier();
    auto frontmost = platform::Workspace::current().frontmostApplication();
    registry_->updateFrontmostProcessIdentifier(
        frontmost ? std::optional(frontmost->processIdentifier()) : std::nullopt);
    refreshResolution();
}

void Interceptor::stop() {
    TARVELLO_CHECK_MAIN_THREAD();
    cancelWorkItem(wakeRefreshWorkItem_);
    cancelWorkItem(coldResolutionRetryWorkItem_);
    activation_->discardPendingValidatedPassThroughClose();
    forgetDockStructure();
    dockStructureMutationQuietDeadlineUptimeNanoseconds_.reset();
    if (isStarted_) {
        isStarted_ = false;
        observers_.clear();
        distributedObservers_.clear();
        confirmedSameInstallationProcessIdentifiers_.clear();
    }
}

// Every piece of Dock knowledge goes; publication waits for a settled structure again.
void Interceptor::forgetDockStructure() {
    clearActiveResolution();
    removeDockStructureObserver();
    resetDockStructureStabilization();
    requiresSettledDockStructureBeforePublication_ = true;
}

// ---- Invalidation ----

void Interceptor::respondToDockMutation() {
    invalidateDockSnapshot();
    dockStructureMutationQuietDeadlineUptimeNanoseconds_ =
        saturatingUptimeAdd(uptime(), mutationQuietNanoseconds);
    scheduleSettledRefresh(settledRefreshBudget, mutationRefreshDelay);
}

void Interceptor::invalidateDockSnapshot() {
    TARVELLO_CHECK_MAIN_THREAD();
    cancelWorkItem(wakeRefreshWorkItem_);
    forgetDockStructure();
    dockStructureMutationQuietDeadlineUptimeNanoseconds_.reset();
}

void Interceptor::clearActiveResolution() {
    cancelWorkItem(coldResolutionRetryWorkItem_);
    isResolutionInFlight_ = false;
    hasPendingRefreshRequest_ = false;
    ++refreshGeneration_;
    environment_->invalidateDockLookups();
    activeResolution_.reset();
    registry_->withLock(
        [](DockLauncherClickInterceptRegistry::Locked& locked) { locked.invalidateSnapshot(); });
    forgetVisibleLauncherToggleFrame();
}

// A visible Launcher can no longer be toggled against a stale frame.
void Interceptor::forgetVisibleLauncherToggleFrame() {
    auto& panel = environment_->launcherPanel();
    if (panel.hasInstantiatedPanel()) {
        panel.updateVisibleDockToggleInteractionFrame(std::nullopt, false);
    }
}

void Interceptor::removeDockStructureObserver() {
    if (dockStructureObserver_) {
        dockStructureObserver_->removeRunLoopSourceFromMainRunLoop();
    }
    dockStructureObserver_.reset();
    dockStructureObserverProcessIdentifier_.reset();
    dockStructureRegistrations_.clear();
}

void Interceptor::resetDockStructureStabilization() {
    cancelWorkItem(dockStructureSampleWorkItem_);
    advanceGeneration(dockStructureStabilizationGeneration_);
    dockStructureStabilization_.reset();
    isStaticDockStructureSettled_ = false;
}

void Interceptor::scheduleSettledRefresh(int retryBudget, double delay) {
    TARVELLO_CHECK_MAIN_THREAD();
    cancelWorkItem(wakeRefreshWorkItem_);
    wakeRefreshWorkItem_ = scheduleOnMainQueue(weak_from_this(), delay,
                                               &Interceptor::settledRefreshFired, retryBudget);
}

void Interceptor::settledRefreshFired(int retryBudget) {
    wakeRefreshWorkItem_.reset();
    if (!isInterceptionEligible()) {
        clearActiveResolution();
        return;
    }
    if (!environment_->isDisplayTopologySettling()) {
        refreshResolution();
    } else if (retryBudget <= 0) {
        forgetDockStructure(); // until the next signal
    } else {
        scheduleSettledRefresh(retryBudget - 1, settlingRecheckDelay);
    }
}

// ---- Observers ----

void Interceptor::installObservers() {
    std::weak_ptr<Interceptor> weak = weak_from_this();
    auto onMain = platform::DispatchQueue::main();
    auto mutation = [weak](const platform::Notification&) {
        if (auto self = weak.lock()) {
            self->respondToDockMutation();
        }
    };
    observers_.push_back(platform::NotificationCenter::defaultCenter().addObserver(
        platform::screenParametersDidChangeNotification, nullptr, onMain, mutation));
    distributedObservers_.push_back(
        platform::Desktop::current().distributedNotificationCenter().addObserver(
            dockPreferencesChanged, nullptr, onMain, mutation));
    auto& workspace = platform::Workspace::current().notificationCenter();
    for (const char* name :
         {names::willSleep, names::screensDidSleep, names::didWake, names::screensDidWake}) {
        observers_.push_back(workspace.addObserver(
            name, nullptr, onMain, [weak, name = std::string(name)](const platform::Notification&) {
                if (auto self = weak.lock()) {
                    self->handleSleepOrWake(name);
                }
            }));
    }
    for (const bool isLaunch : {true, false}) {
        observers_.push_back(workspace.addObserver(
            isLaunch ? names::didLaunchApplication : names::didTerminateApplication, nullptr,
            onMain, [weak, isLaunch](const platform::Notification& notification) {
                if (auto self = weak.lock()) {
                    self->handleLaunchOrTermination(notification, isLaunch);
                }
            }));
    }
    observers_.push_back(workspace.addObserver(
        names::didActivateApplication, nullptr, onMain,
        [registry = registry_](const platform::Notification& notification) {
            auto application = platform::applicationFromNotification(notification);
            registry->updateFrontmostProcessIdentifier(
                application ? std::optional(application->processIdentifier()) : std::nullopt);
        }));
}

void Interceptor::handleSleepOrWake(const std::string& name) {
    if (name == names::didWake || name == names::screensDidWake) {
        forgetDockStructure();
        dockStructureMutationQuietDeadlineUptimeNanoseconds_.reset();
        scheduleSettledRefresh(settledRefreshBudget, wakeRefreshDelay);
    } else {
        invalidateDockSnapshot();
    }
}

void Interceptor::handleLaunchOrTermination(const platform::Notification& notification,
                                            bool isLaunch) {
    auto application = platform::applicationFromNotification(notification);
    if (!application) {
        respondToDockMutation();
        return;
    }
    const auto process = application->processIdentifier();
    if (!isLaunch && confirmedSameInstallationProcessIdentifiers_.erase(process) > 0) {
        return;
    }
    if (process == ownProcessIdentifier()) {
        return;
    }
    if (!isSameInstallation(*application)) {
        respondToDockMutation();
        return;
    }
    if (isLaunch) {
        confirmedSameInstallationProcessIdentifiers_.insert(process);
    }
}

// Another copy of this very installation adds no Dock tile of its own.
bool Interceptor::isSameInstallation(const platform::RunningApplication& application) const {
    auto own = platform::Workspace::current().runningApplication(ownProcessIdentifier());
    if (!own) {
        return false;
    }
    const auto identifier = trimmed(application.bundleIdentifier());
    if (identifier.empty() || identifier != trimmed(own->bundleIdentifier())) {
        return false;
    }
    return isSamePath(application.bundlePath(), own->bundlePath()) ||
           isSamePath(application.executablePath(), own->executablePath());
}

void Interceptor::collectSameInstallationProcessIdentifiers() {
    for (const auto& application : platform::Workspace::current().runningApplications()) {
        if (application->processIdentifier() != ownProcessIdentifier() &&
            isSameInstallation(*application)) {
            confirmedSameInstallationProcessIdentifiers_.insert(application->processIdentifier());
        }
    }
}

void Interceptor::refreshLastKnownDockProcessIdentifier() {
    for (const auto& application : platform::Workspace::current().runningApplications()) {
        if (application->bundleIdentifier() == dockBundleIdentifier &&
            !application->isTerminated()) {
            registry_->withLock([process = application->processIdentifier()](
                                    DockLauncherClickInterceptRegistry::Locked& locked) {
                locked.recordDockProcessIdentifier(process);
            });
            return;
        }
    }
}

void Interceptor::dockStructureCallback(platform::AXObserver& observer, const platform::AXElement&,
                                        const std::string&, void* context) {
    // The context is the shared interceptor, which lives for the whole process; a test's own
    // interceptor outlives the observers it installs.
    static_cast<Interceptor*>(context)->handleDockStructureNotification(observer);
}

void Interceptor::handleDockStructureNotification(const platform::AXObserver& observer) {
    TARVELLO_CHECK_MAIN_THREAD();
    if (dockStructureObserver_.get() == &observer) {
        respondToDockMutation();
    }
}

} // namespace tarvello
