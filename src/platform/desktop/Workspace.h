#pragma once

#include "platform/core/NotificationCenter.h"
#include "platform/desktop/RunningApplication.h"
#include "platform/fs/URL.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include <vector>

namespace tarvello::platform {

// Names of the workspace's notifications. Each is posted on the workspace's own centre with the
// workspace as object and, for applications, the RunningApplicationPtr under `applicationKey`.
namespace WorkspaceNotifications {
inline constexpr const char* didLaunchApplication = "NSWorkspaceDidLaunchApplicationNotification";
inline constexpr const char* didTerminateApplication =
    "NSWorkspaceDidTerminateApplicationNotification";
inline constexpr const char* didActivateApplication =
    "NSWorkspaceDidActivateApplicationNotification";
inline constexpr const char* didDeactivateApplication =
    "NSWorkspaceDidDeactivateApplicationNotification";
inline constexpr const char* didHideApplication = "NSWorkspaceDidHideApplicationNotification";
inline constexpr const char* didUnhideApplication = "NSWorkspaceDidUnhideApplicationNotification";
inline constexpr const char* activeSpaceDidChange = "NSWorkspaceActiveSpaceDidChangeNotification";
inline constexpr const char* applicationKey = "NSWorkspaceApplicationKey";
// Sleep, wake and the login session, without object payload.
inline constexpr const char* willSleep = "NSWorkspaceWillSleepNotification";
inline constexpr const char* screensDidSleep = "NSWorkspaceScreensDidSleepNotification";
inline constexpr const char* didWake = "NSWorkspaceDidWakeNotification";
inline constexpr const char* screensDidWake = "NSWorkspaceScreensDidWakeNotification";
inline constexpr const char* sessionDidResignActive =
    "NSWorkspaceSessionDidResignActiveNotification";
inline constexpr const char* sessionDidBecomeActive =
    "NSWorkspaceSessionDidBecomeActiveNotification";
} // namespace WorkspaceNotifications

// Posted on the default centre when displays are added, removed or rearranged.
inline constexpr const char* screenParametersDidChangeNotification =
    "NSApplicationDidChangeScreenParametersNotification";

// `none`: brought forward as it is, without either option.
enum class ApplicationActivationOptions { ignoringOtherApplications, allWindows, none };

// The running applications of the login session and the workspace's notifications.
class Workspace {
public:
    virtual ~Workspace() = default;

    // In launch order.
    virtual std::vector<RunningApplicationPtr> runningApplications() = 0;
    virtual RunningApplicationPtr frontmostApplication() = 0;
    virtual RunningApplicationPtr runningApplication(int processIdentifier) = 0;

    virtual NotificationCenter& notificationCenter() = 0;
    // Calls `handler` after each change of the list of running applications, on any thread;
    // never for the list as it is when observing starts.
    [[nodiscard]] virtual ObserverToken
    observeRunningApplications(std::function<void()> handler) = 0;

    // Where the application with this bundle identifier is installed; none when unknown.
    virtual std::optional<URL> urlForApplication(const std::string& bundleIdentifier) = 0;

    // Opens the application at the location and brings it forward. The completion runs once,
    // on any thread, with the reason when it could not be opened. By default the location goes
    // to `ApplicationHandlers::openURL`, which answers at once.
    using OpenApplicationCompletion = std::function<void(std::optional<std::string> error)>;
    virtual void openApplication(const URL& location, OpenApplicationCompletion completion);

    // Asks the application to come to the front; it is active once its did-activate
    // notification arrives. False when there is no such process or it refuses.
    virtual bool activateApplication(int processIdentifier,
                                     ApplicationActivationOptions options) = 0;
    // The process of a process serial number; none when no process has it.
    virtual std::optional<int> processIdentifierForProcessSerialNumber(std::uint32_t high,
                                                                       std::uint32_t low) = 0;

    // Sends a signal to a process; false when there is no such process.
    virtual bool sendSignal(int processIdentifier, int signal) = 0;

    // Brings the application forward (no options); false when it no longer runs or refuses.
    virtual bool activateApplication(const RunningApplication& application) = 0;

    // Hide or show all of the application's windows; false when there is no such process.
    virtual bool hideApplication(int processIdentifier) = 0;
    virtual bool unhideApplication(int processIdentifier) = 0;
    // Asks the application to quit; false when there is no such process or it refuses.
    virtual bool terminateApplication(int processIdentifier) = 0;

    static Workspace& current();
};

// The running application a workspace notification carries, or null when it carries none.
RunningApplicationPtr applicationFromNotification(const Notification& notification);

} // namespace tarvello::platform
