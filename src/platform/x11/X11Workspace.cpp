#include "platform/x11/X11Workspace.h"

#include "platform/core/ProcessTable.h"
#include "platform/linux/LinuxApplicationLaunch.h"
#include "platform/linux/LinuxDesktopEntries.h"
#include "platform/linux/LinuxStandInApplications.h"
#include "platform/x11/X11DesktopState.h"
#include "platform/x11/X11WindowActions.h"

namespace tarvello::platform {

namespace {

constexpr const char* listChanged = "runningApplications";

} // namespace

X11Workspace::X11Workspace(std::shared_ptr<X11DesktopState> state,
                           std::shared_ptr<X11WindowActions> actions)
    : state_(std::move(state)), actions_(std::move(actions)) {}

std::vector<RunningApplicationPtr> X11Workspace::runningApplications() {
    auto snapshot = state_->snapshot();
    std::vector<RunningApplicationPtr> running;
    for (auto pid : snapshot->launchOrder) {
        running.push_back(snapshot->application(pid)->running);
    }
    return running;
}

RunningApplicationPtr X11Workspace::frontmostApplication() {
    auto snapshot = state_->snapshot();
    auto active = snapshot->activeProcess();
    return active ? snapshot->application(*active)->running : nullptr;
}

RunningApplicationPtr X11Workspace::runningApplication(int processIdentifier) {
    auto snapshot = state_->snapshot();
    auto* application = snapshot->application(processIdentifier);
    return application ? application->running : nullptr;
}

ObserverToken X11Workspace::observeRunningApplications(std::function<void()> handler) {
    return listCenter_.addObserver(
        listChanged, [handler = std::move(handler)](const Notification&) { handler(); });
}

std::optional<URL> X11Workspace::urlForApplication(const std::string& bundleIdentifier) {
    if (auto entry = desktopEntryWithIdentifier(bundleIdentifier)) {
        return URL::fileURL(entry->desktopFilePath);
    }
    if (auto entry = standInDesktopEntry(bundleIdentifier)) {
        return URL::fileURL(entry->desktopFilePath);
    }
    for (const auto& running : runningApplications()) {
        if (running->bundleIdentifier() == bundleIdentifier && running->bundlePath()) {
            return URL::fileURL(*running->bundlePath());
        }
    }
    return std::nullopt;
}

void X11Workspace::openApplication(const URL& location, OpenApplicationCompletion completion) {
    completion(launchDesktopEntry(location.path()));
}

// The workspace only asks: the application is active, hidden or shown once its notification
// arrives.
bool X11Workspace::activateApplication(int processIdentifier, ApplicationActivationOptions) {
    return actions_->activateApplication(processIdentifier, false);
}

std::optional<int> X11Workspace::processIdentifierForProcessSerialNumber(std::uint32_t high,
                                                                         std::uint32_t low) {
    if (high != 0 || low > 0x7FFFFFFF) {
        return std::nullopt;
    }
    int pid = static_cast<int>(low);
    return state_->snapshot()->application(pid) ? std::optional(pid) : std::nullopt;
}

bool X11Workspace::sendSignal(int processIdentifier, int signal) {
    auto snapshot = state_->snapshot();
    auto* application = snapshot->application(processIdentifier);
    // An identifier that stands in for a process names none to signal.
    if (!application || application->isStandIn) {
        return false;
    }
    return ProcessTable::current().sendSignal(processIdentifier, signal);
}

bool X11Workspace::activateApplication(const RunningApplication& application) {
    return actions_->activateApplication(application.processIdentifier(), false);
}

bool X11Workspace::hideApplication(int processIdentifier) {
    return actions_->hideApplication(processIdentifier, false);
}

bool X11Workspace::unhideApplication(int processIdentifier) {
    return actions_->unhideApplication(processIdentifier, false);
}

bool X11Workspace::terminateApplication(int processIdentifier) {
    auto listed = state_->snapshot()->listedWindows(processIdentifier);
    bool asked = false;
    for (auto window : listed) {
        asked |= actions_->deleteWindow(window) || actions_->close(window) == X11ActionResult::done;
    }
    return asked;
}

void X11Workspace::deliver(const X11DesktopEvent& event) {
    if (event.kind == X11DesktopEvent::Kind::runningApplications) {
        listCenter_.post(listChanged);
        return;
    }
    NotificationUserInfo userInfo;
    if (event.application) {
        userInfo[WorkspaceNotifications::applicationKey] = event.application;
    }
    center_.post(event.name, static_cast<const Workspace*>(this), std::move(userInfo));
}

} // namespace tarvello::platform
