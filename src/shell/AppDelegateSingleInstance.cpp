#include "shell/AppDelegate.h"

#include "platform/core/DispatchQueue.h"
#include "platform/core/Log.h"
#include "platform/core/MainThreadCheck.h"
#include "platform/core/ProcessInfo.h"
#include "platform/core/ProcessTable.h"
#include "platform/desktop/Desktop.h"
#include "platform/desktop/Workspace.h"
#include "platform/text/UUID.h"
#include "runtime/LaunchSwitches.h"

#include <algorithm>
#include <csignal>
#include <limits>
#include <set>
#include <utility>

namespace tarvello {

using platform::InstanceMessage;
using platform::InstanceMessageValue;
using platform::MainQueue;

namespace {

namespace Keys {
constexpr const char* targetProcessIdentifier = "targetProcessIdentifier";
constexpr const char* targetProcessStartTimeMicroseconds = "targetProcessStartTimeMicroseconds";
constexpr const char* requesterProcessIdentifier = "requesterProcessIdentifier";
constexpr const char* requesterProcessStartTimeMicroseconds =
    "requesterProcessStartTimeMicroseconds";
constexpr const char* requestIdentifier = "requestIdentifier";
} // namespace Keys

std::optional<std::int64_t> number(const InstanceMessage& message, const char* key) {
    auto found = message.userInfo.find(key);
    if (found == message.userInfo.end()) {
        return std::nullopt;
    }
    if (const auto* value = std::get_if<std::int64_t>(&found->second)) {
        return *value;
    }
    return std::nullopt;
}

// A process identifier outside the 32-bit range names no process.
std::optional<std::int32_t> processNumber(const InstanceMessage& message, const char* key) {
    auto value = number(message, key);
    if (!value || *value < std::numeric_limits<std::int32_t>::min() ||
        *value > std::numeric_limits<std::int32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(*value);
}

std::optional<std::string> text(const InstanceMessage& message, const char* key) {
    auto found = message.userInfo.find(key);
    if (found == message.userInfo.end()) {
        return std::nullopt;
    }
    if (const auto* value = std::get_if<std::string>(&found->second)) {
        return *value;
    }
    return std::nullopt;
}

bool hasArgument(std::string_view argument) {
    auto arguments = platform::ProcessInfo::current().arguments();
    return std::find(arguments.begin(), arguments.end(), argument) != arguments.end();
}

} // namespace

AppDelegate::ExistingInstanceLaunchDecision AppDelegate::resolveExistingInstanceLaunch() {
    TARVELLO_CHECK_MAIN_THREAD();
    ownExecutableProcessesAtLaunch_.reset();
    if (hasArgument(LaunchSwitches::replaceExistingInstance.argument) ||
        hasArgument(LaunchSwitches::documentRevisionsDebugMode.argument) || isDemoModeEnabled()) {
        return Proceed{};
    }
    // A candidate that ends between the listing and its reading is gone, not ambiguous: one
    // listing more tells the two apart.
    if (auto decision = decideExistingInstanceLaunch(false)) {
        return *decision;
    }
    return *decideExistingInstanceLaunch(true);
}

// None when a candidate could not be read and `listAgain` is false.
std::optional<AppDelegate::ExistingInstanceLaunchDecision>
AppDelegate::decideExistingInstanceLaunch(bool listAgain) {
    auto own = dependencies_.processIdentifier;
    std::set<std::int32_t> candidates;
    ownExecutableProcessesAtLaunch_.reset();
    if (auto path = ownExecutablePath(own)) {
        ownExecutableProcessesAtLaunch_ = processIdentifiersRunningExecutable(*path, own);
        candidates.insert(ownExecutableProcessesAtLaunch_->begin(),
                          ownExecutableProcessesAtLaunch_->end());
    }
    for (const auto& application : platform::Desktop::current().workspace().runningApplications()) {
        if (isSameInstallation(*application, own) &&
            isInOwnSession(application->processIdentifier(), own) == true) {
            candidates.insert(application->processIdentifier());
        }
    }
    candidates.erase(own);

    auto ownIdentity = runningProcessIdentity(own);
    if (!ownIdentity) {
        if (candidates.empty()) {
            return Proceed{};
        }
        return RefuseAmbiguous{static_cast<std::int64_t>(candidates.size())};
    }
    bool hasUnreadable = false;
    std::vector<RunningProcessIdentity> older;
    for (auto candidate : candidates) {
        auto identity = runningProcessIdentity(candidate);
        if (!identity) {
            hasUnreadable = true;
            continue;
        }
        if (identity->startTimeMicroseconds < ownIdentity->startTimeMicroseconds ||
            (identity->startTimeMicroseconds == ownIdentity->startTimeMicroseconds &&
             identity->processIdentifier < own)) {
            older.push_back(*identity);
        }
    }
    if (hasUnreadable) {
        if (!listAgain) {
            return std::nullopt;
        }
        return RefuseAmbiguous{static_cast<std::int64_t>(candidates.size())};
    }
    if (older.size() == 1) {
        return RequestReopen{older.front()};
    }
    if (older.size() > 1) {
        return RefuseAmbiguous{static_cast<std::int64_t>(older.size())};
    }
    return Proceed{};
}

void AppDelegate::postExistingInstanceReopenRequest(RunningProcessIdentity target) {
    TARVELLO_CHECK_MAIN_THREAD();
    auto own = runningProcessIdentity(dependencies_.processIdentifier);
    if (!own) {
        return;
    }
    InstanceMessage message{reopenRequestName, ownBundleIdentifier(), {}};
    message.userInfo = {
        {Keys::targetProcessIdentifier, std::int64_t{target.processIdentifier}},
        {Keys::targetProcessStartTimeMicroseconds, target.startTimeMicroseconds},
        {Keys::requesterProcessIdentifier, std::int64_t{own->processIdentifier}},
        {Keys::requesterProcessStartTimeMicroseconds, own->startTimeMicroseconds},
        {Keys::requestIdentifier, platform::UUID::random().uuidString()},
    };
    platform::InstanceMessageChannel::current().post(target.processIdentifier, message);
}

void AppDelegate::observeExistingInstanceReopenRequests() {
    TARVELLO_CHECK_MAIN_THREAD();
    if (existingInstanceReopenObserver_) {
        return;
    }
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    existingInstanceReopenObserver_ = platform::InstanceMessageChannel::current().observe(
        dependencies_.processIdentifier, reopenRequestName, ownBundleIdentifier(),
        [weak](const InstanceMessage& message) {
            if (auto delegate = weak.lock()) {
                TARVELLO_CHECK_MAIN_THREAD();
                delegate->handleExistingInstanceReopenRequest(message);
            }
        });
}

void AppDelegate::handleExistingInstanceReopenRequest(const InstanceMessage& message) {
    TARVELLO_CHECK_MAIN_THREAD();
    auto own = dependencies_.processIdentifier;
    if (isSecondaryInstanceWithoutRuntimeOwnership_ ||
        processNumber(message, Keys::targetProcessIdentifier) != own) {
        return;
    }
    auto targetStart = number(message, Keys::targetProcessStartTimeMicroseconds);
    auto ownIdentity = runningProcessIdentity(own);
    if (!targetStart || !ownIdentity || *targetStart != ownIdentity->startTimeMicroseconds) {
        return;
    }
    auto requester = processNumber(message, Keys::requesterProcessIdentifier);
    auto requesterStart = number(message, Keys::requesterProcessStartTimeMicroseconds);
    auto identifier = text(message, Keys::requestIdentifier);
    if (!requester || *requester == own || !requesterStart || !identifier || identifier->empty() ||
        lastAcceptedExistingInstanceRequestIdentifier_ == *identifier) {
        return;
    }
    lastAcceptedExistingInstanceRequestIdentifier_ = *identifier;
    pendingExistingInstanceReopenRequest_ =
        ExistingInstanceReopenRequest{*identifier, {*requester, *requesterStart}};
    existingInstanceExitRetryAttempt_ = 0;
    if (existingInstanceReopenWorkItem_) {
        existingInstanceReopenWorkItem_->cancel();
        existingInstanceReopenWorkItem_.reset();
    }
    processPendingExistingInstanceReopenRequest();
}

void AppDelegate::processPendingExistingInstanceReopenRequest() {
    TARVELLO_CHECK_MAIN_THREAD();
    if (!pendingExistingInstanceReopenRequest_ || !didFinishApplicationLaunch_ ||
        !isApplicationReopenReady_ || existingInstanceReopenWorkItem_) {
        return;
    }
    const auto& requester = pendingExistingInstanceReopenRequest_->requesterIdentity;
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    constexpr auto waits = std::size(existingInstanceExitRetryDelays);
    if (isRunningProcessIdentityAlive(requester.processIdentifier,
                                      requester.startTimeMicroseconds) &&
        existingInstanceExitRetryAttempt_ < static_cast<std::int64_t>(waits)) {
        auto wait = existingInstanceExitRetryDelays[existingInstanceExitRetryAttempt_];
        existingInstanceExitRetryAttempt_ += 1;
        auto identifier = pendingExistingInstanceReopenRequest_->identifier;
        existingInstanceReopenWorkItem_ = platform::WorkItem::make([weak, identifier] {
            auto delegate = weak.lock();
            if (!delegate || !delegate->pendingExistingInstanceReopenRequest_ ||
                delegate->pendingExistingInstanceReopenRequest_->identifier != identifier) {
                return;
            }
            delegate->existingInstanceReopenWorkItem_.reset();
            delegate->processPendingExistingInstanceReopenRequest();
        });
        MainQueue::asyncAfter(wait, existingInstanceReopenWorkItem_);
        return;
    }
    pendingExistingInstanceReopenRequest_.reset();
    existingInstanceExitRetryAttempt_ = 0;
    existingInstanceReopenWorkItem_ =
        platform::WorkItem::make(weakly(&AppDelegate::performExistingInstanceReopen));
    MainQueue::async(existingInstanceReopenWorkItem_);
}

void AppDelegate::performExistingInstanceReopen() {
    TARVELLO_CHECK_MAIN_THREAD();
    existingInstanceReopenWorkItem_.reset();
    platform::Log::component("Shell", "serving a reopen request from a later launch");
    if (isInitialSetupPending_) {
        presentInitialSetup();
        return;
    }
    auto& services = dependencies_.services;
    bool armed = dependencies_.coordinator->isDockReopenArmed();
    if (!services.dockLauncher->isResolutionPending() &&
        !services.launcherPanel->hasPendingKeyboardDockPresentation() &&
        !services.launcherPanel->isPanelVisible() && services.settingsWindow->isWindowVisible()) {
        services.settingsWindow->showSettingsWindow();
        std::weak_ptr<DockLauncherControl> dock = services.dockLauncher;
        MainQueue::async([dock, armed] {
            if (auto control = dock.lock()) {
                control->handleDockActivation(armed, true);
            }
        });
        return;
    }
    services.dockLauncher->handleDockActivation(armed, true);
}

// Only copies of this very installation, confirmed to run as this user in this desktop session,
// are ended: another copy with the same identifier may be a different version the user keeps on
// purpose, another user's copy (which root could end) is that user's, and one whose owner cannot
// be read may be anyone's.
void AppDelegate::terminateOlderInstances() {
    TARVELLO_CHECK_MAIN_THREAD();
    auto own = dependencies_.processIdentifier;
    auto ownLaunch = processLaunchDate(own);
    if (!ownLaunch) {
        return;
    }
    auto& workspace = platform::Desktop::current().workspace();
    std::set<std::int32_t> ended;
    for (const auto& application : workspace.runningApplications()) {
        auto identifier = application->processIdentifier();
        if (identifier == own) {
            continue;
        }
        auto launch = application->launchDate();
        if (!launch) {
            launch = processLaunchDate(identifier);
        }
        // The same installation has the same bundle identifier too.
        if (!launch || !(*launch < *ownLaunch) || !isSameInstallation(*application, own) ||
            isInOwnSession(identifier, own) != true) {
            continue;
        }
        // The workspace's own signal: its processes are not necessarily ours to kill(2).
        if (identifier > 0) {
            workspace.sendSignal(identifier, SIGKILL);
        }
        ended.insert(identifier);
    }
    // The launch decision's listing moments ago holds every copy older than this one: a copy
    // started since is younger.
    auto listed = std::exchange(ownExecutableProcessesAtLaunch_, std::nullopt);
    if (!listed) {
        auto path = ownExecutablePath(own);
        if (!path) {
            return;
        }
        listed = processIdentifiersRunningExecutable(*path, own);
    }
    for (auto identifier : *listed) {
        if (identifier <= 0 || identifier == own || ended.count(identifier)) {
            continue;
        }
        auto launch = processLaunchDate(identifier);
        if (launch && *launch < *ownLaunch) {
            platform::ProcessTable::current().sendSignal(identifier, SIGKILL);
        }
    }
}

} // namespace tarvello
