#include "workspace/Workspace.h"

#include "platform/core/Log.h"
#include "platform/desktop/Accessibility.h"
#include "platform/desktop/DockService.h"
#include "platform/desktop/Workspace.h"
#include "workspace/core/Spaces.h"
#include "workspace/core/WorkspaceCore.h"

namespace tarvello {

namespace {

constexpr const char* missionControlNotifications[] = {
    "AXExposeShowAllWindows", "AXExposeShowFrontWindows", "AXExposeShowDesktop", "AXExposeExit"};
constexpr double dockMessagingTimeout = 1.0;

void log(const std::string& message) {
    platform::Log::component("Workspace", message);
}

void missionControlObserverCallback(platform::AXObserver&, const platform::AXElement&,
                                    const std::string& notification, void* refcon) {
    if (!refcon) {
        log("received Mission Control AX notification without refcon: " + notification);
        return;
    }
    static_cast<Workspace*>(refcon)->handleMissionControlNotification(notification);
}

std::optional<int> dockProcessIdentifier() {
    for (const auto& application : platform::Workspace::current().runningApplications()) {
        if (application->bundleIdentifier() == "com.apple.dock") {
            return application->processIdentifier();
        }
    }
    return std::nullopt;
}

} // namespace

void Workspace::startMissionControlObservation() {
    if (!WorkspaceCore::shared().hasAccessibilityPermission) {
        stopMissionControlObservation();
        return;
    }
    if (missionControlObserver) {
        return;
    }
    auto dock = dockProcessIdentifier();
    if (!dock) {
        if (!platform::DockService::current().isAbsentByDesign()) {
            log("failed to start Mission Control observation, Dock is not running");
        }
        return;
    }
    auto& accessibility = platform::Accessibility::current();
    auto element = accessibility.applicationElement(*dock);
    accessibility.setMessagingTimeout(element, dockMessagingTimeout);
    auto creation = accessibility.createObserver(*dock, missionControlObserverCallback);
    if (creation.error != platform::AXError::success || !creation.observer) {
        log("failed to create Mission Control observer, error=" +
            std::to_string(platform::axErrorCode(creation.error)));
        return;
    }
    bool subscribed = false;
    for (const char* name : missionControlNotifications) {
        auto result = creation.observer->addNotification(element, name, this);
        if (result == platform::AXError::success ||
            result == platform::AXError::notificationAlreadyRegistered) {
            subscribed = true;
            log(std::string("subscribed Mission Control notification ") + name);
        } else {
            log(std::string("failed to subscribe Mission Control notification ") + name +
                ", error=" + std::to_string(platform::axErrorCode(result)));
        }
    }
    if (!subscribed) {
        log("Mission Control observer created but no notifications were registered");
        return;
    }
    missionControlObserver = creation.observer;
    missionControlObserverElement = element;
    missionControlObserver->addRunLoopSourceToMainRunLoop();
    isMissionControlObserverRunLoopSourceInstalled = true;
    log("started Mission Control observation");
}

void Workspace::stopMissionControlObservation() {
    if (!missionControlObserver || !missionControlObserverElement) {
        missionControlObserver.reset();
        missionControlObserverElement.reset();
        isMissionControlObserverRunLoopSourceInstalled = false;
        return;
    }
    for (const char* name : missionControlNotifications) {
        missionControlObserver->removeNotification(*missionControlObserverElement, name);
    }
    if (isMissionControlObserverRunLoopSourceInstalled) {
        missionControlObserver->removeRunLoopSourceFromMainRunLoop();
    }
    missionControlObserver.reset();
    missionControlObserverElement.reset();
    isMissionControlObserverRunLoopSourceInstalled = false;
    log("stopped Mission Control observation");
}

void Workspace::handleMissionControlNotification(const std::string& name) {
    log("received Mission Control notification " + name);
    if (name != "AXExposeExit" || isDisplayTopologySettling()) {
        return;
    }
    Spaces::shared().refresh();
    requestSpaceSnapshotsForAllScreens();
    neighbours_->scheduleSpaceReconciliation();
}

} // namespace tarvello
