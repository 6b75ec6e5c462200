#include "docklauncher/DockLauncherExternalFocusTracker.h"
#include "docklauncher/DockLauncherProcesses.h"

#include "platform/core/DispatchQueue.h"
#include "platform/core/ProcessInfo.h"
#include "platform/desktop/AXNames.h"
#include "platform/desktop/AXReads.h"
#include "platform/desktop/Accessibility.h"
#include "platform/desktop/Workspace.h"
#include "tracking/Application.h"
#include "tracking/Window.h"
#include "tracking/Windows.h"
#include "workspace/core/WindowQuery.h"

namespace tarvello {

namespace {

constexpr double accessibilityTimeoutSeconds = 1.0;

// The window model's focused window and the process it belongs to.
struct ModelFocus {
    std::int32_t processIdentifier = 0;
    std::uint32_t windowID = 0;
};

std::optional<ModelFocus> modelFocus() {
    auto& windows = Windows::shared();
    if (!windows.focusedWindowID) {
        return std::nullopt;
    }
    auto found = windows.storage.find(*windows.focusedWindowID);
    if (found == windows.storage.end() || !found->second) {
        return std::nullopt;
    }
    auto application = found->second->application();
    if (!application || !application->runningApplication) {
        return std::nullopt;
    }
    return ModelFocus{application->runningApplication->processIdentifier(), found->second->id};
}

std::optional<std::uint32_t> modelWindowOf(std::int32_t processIdentifier) {
    auto focus = modelFocus();
    if (focus && focus->processIdentifier == processIdentifier) {
        return focus->windowID;
    }
    return std::nullopt;
}

} // namespace

const std::shared_ptr<DockLauncherExternalFocusTracker>&
DockLauncherExternalFocusTracker::shared() {
    static const auto tracker = std::make_shared<DockLauncherExternalFocusTracker>();
    return tracker;
}

platform::ObserverToken DockLauncherExternalFocusTracker::observeApplications(
    const char* name,
    void (DockLauncherExternalFocusTracker::*handler)(const platform::RunningApplication&)) {
    std::weak_ptr<DockLauncherExternalFocusTracker> weak = weak_from_this();
    return platform::Workspace::current().notificationCenter().addObserver(
        name, nullptr, platform::DispatchQueue::main(),
        [weak, handler](const platform::Notification& notification) {
            auto tracker = weak.lock();
            // A notification without an application is not about one.
            if (auto application = platform::applicationFromNotification(notification);
                tracker && application) {
                ((*tracker).*handler)(*application);
            }
        });
}

void DockLauncherExternalFocusTracker::start() {
    if (activationObserver_ || terminationObserver_) {
        return;
    }
    activationObserver_ =
        observeApplications(platform::WorkspaceNotifications::didActivateApplication,
                            &DockLauncherExternalFocusTracker::captureExternalFocus);
    terminationObserver_ =
        observeApplications(platform::WorkspaceNotifications::didTerminateApplication,
                            &DockLauncherExternalFocusTracker::handleApplicationTermination);
    if (auto frontmost = platform::Workspace::current().frontmostApplication()) {
        captureExternalFocus(*frontmost);
    }
}

void DockLauncherExternalFocusTracker::stop() {
    activationObserver_.reset();
    terminationObserver_.reset();
    ++captureGeneration_;
    cachedContext_.reset();
}

void DockLauncherExternalFocusTracker::captureExternalFocus(
    const platform::RunningApplication& application) {
    const std::int32_t process = application.processIdentifier();
    if (process < 1 || process == ownProcessIdentifier() ||
        application.bundleIdentifier() == dockBundleIdentifier || application.isTerminated()) {
        return;
    }
    const auto generation = ++captureGeneration_;
    const auto modelWindow = modelWindowOf(process);
    cachedContext_ = LauncherOriginFocusContext{process, modelWindow};
    std::weak_ptr<DockLauncherExternalFocusTracker> weak = weak_from_this();
    makeAXQueryQueue().async([weak, generation, process, modelWindow] {
        auto answer = focusedWindowID(process);
        platform::MainQueue::async([weak, generation, process, answer, modelWindow] {
            if (auto tracker = weak.lock()) {
                tracker->applyRefinedExternalFocus(generation, process, answer, modelWindow);
            }
        });
    });
}

void DockLauncherExternalFocusTracker::applyRefinedExternalFocus(
    std::uint64_t generation, std::int32_t processIdentifier,
    std::optional<std::uint32_t> accessibilityWindow, std::optional<std::uint32_t> modelWindow) {
    if (generation != captureGeneration_ || !isRunningProcess(processIdentifier)) {
        return;
    }
    cachedContext_ = LauncherOriginFocusContext{
        processIdentifier, accessibilityWindow ? accessibilityWindow : modelWindow};
}

void DockLauncherExternalFocusTracker::handleApplicationTermination(
    const platform::RunningApplication& application) {
    if (cachedContext_ && cachedContext_->processIdentifier == application.processIdentifier()) {
        ++captureGeneration_;
        cachedContext_.reset();
    }
}

std::optional<LauncherOriginFocusContext>
DockLauncherExternalFocusTracker::currentExternalFocusContext() {
    if (cachedContext_ && cachedContext_->processIdentifier != ownProcessIdentifier() &&
        isRunningProcess(cachedContext_->processIdentifier)) {
        if (auto window = modelWindowOf(cachedContext_->processIdentifier)) {
            cachedContext_->windowID = window;
        }
        return cachedContext_;
    }
    auto focus = modelFocus();
    if (focus && focus->processIdentifier != ownProcessIdentifier() &&
        isRunningProcess(focus->processIdentifier)) {
        cachedContext_ = LauncherOriginFocusContext{focus->processIdentifier, focus->windowID};
        return cachedContext_;
    }
    return std::nullopt;
}

std::optional<std::uint32_t>
DockLauncherExternalFocusTracker::focusedWindowID(std::int32_t processIdentifier) {
    auto& accessibility = platform::Accessibility::current();
    auto application = accessibility.applicationElement(processIdentifier);
    accessibility.setMessagingTimeout(application, accessibilityTimeoutSeconds);
    auto window = platform::copyElementAttribute(accessibility, application,
                                                 platform::AXAttribute::focusedWindow);
    if (!window) {
        return std::nullopt;
    }
    auto number = accessibility.windowNumber(*window);
    if (number.error != platform::AXError::success || number.windowNumber == 0) {
        return std::nullopt;
    }
    return number.windowNumber;
}

} // namespace tarvello
