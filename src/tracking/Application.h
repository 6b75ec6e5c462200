#pragma once

#include "platform/core/NotificationCenter.h"
#include "platform/core/WorkItem.h"
#include "platform/desktop/AXElement.h"
#include "platform/desktop/AXError.h"
#include "platform/desktop/AXObserver.h"
#include "platform/desktop/ApplicationIcon.h"
#include "platform/desktop/RunningApplication.h"
#include "tracking/ApplicationObserver.h"
#include "tracking/ApplicationWindowSnapshot.h"
#include "tracking/Windows.h"
#include "workspace/core/WindowOrderRecovery.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace tarvello {

class Window;

// The live model of one running application: its Accessibility observer, focus, focused and main
// window, badge text, unresponsive state and the windows of its own table. Created and destroyed
// by the running-application set only. Main thread only; work on the query queues holds the
// application weakly and comes back through a generation.
class Application final : public AccessibilityNotificationHandler {
    struct Passkey {};

public:
    // An application that never reports finished launching counts as launched this long after
    // its launch.
    static constexpr double applicationLaunchReadinessGracePeriod = 10.5;

    static std::shared_ptr<Application> make(platform::RunningApplicationPtr runningApplication);
    Application(Passkey, platform::RunningApplicationPtr runningApplication);
    ~Application() override;
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    const platform::RunningApplicationPtr runningApplication;
    const platform::AXElement axUIElement;
    bool isBundlelessWineWindowOwner = false;
    bool isFocused = false;
    std::optional<std::uint32_t> focusedWindowID;
    std::optional<std::uint32_t> mainWindowID;
    std::optional<std::string> notificationBadgeText;
    bool isUnresponsive = false;
    platform::AXObserverPtr observer;
    bool isObserverRunLoopSourceInstalled = false;
    bool isObserverRefreshInFlight = false;
    bool isWindowRefreshInFlight = false;
    bool pendingWindowRefreshRequested = false;
    platform::WorkItemPtr pendingBootstrapRefreshWorkItem;
    platform::WorkItemPtr pendingWindowRefreshWorkItem;
    std::optional<WindowOrderRecoveryActivityToken> pendingWindowRefreshRecoveryActivity;
    platform::WorkItemPtr pendingCoalescedWindowRefreshWorkItem;
    std::optional<WindowOrderRecoveryActivityToken> pendingCoalescedWindowRefreshRecoveryActivity;
    platform::WorkItemPtr pendingWindowRetryWorkItem;
    std::vector<WindowOrderRecoveryActivityToken> pendingWindowCreatedRecoveryActivities;
    platform::ObserverToken activationPolicyObservation;
    bool hadLauncherWindowBeforeHiding = false;
    // Uptime seconds after which the application counts as launched even without saying so.
    double launchReadinessDeadline = 0;
    std::int64_t bootstrapRefreshRetryCount = 0;
    std::int64_t windowRefreshRetryCount = 0;
    std::int64_t windowRefreshGeneration = 0;
    std::int64_t windowCreatedRefreshGeneration = 0;
    std::int64_t focusedWindowRefreshGeneration = 0;
    std::int64_t mainWindowRefreshGeneration = 0;
    Windows windowsStorage;
    // A bootstrap pass the recovery barrier held back runs once the barrier is released.
    bool isBootstrapDeferredByRecovery = false;

    // Model and observation.
    void installObserverIfNeeded();
    void handleAccessibilityNotification(const std::string& notification) override;
    bool updateNotificationBadgeText(const std::optional<std::string>& text);
    void updateUnresponsiveState(platform::AXError error);
    platform::ApplicationIconRef resolveIcon() const;
    bool hasLauncherWindow() const;
    bool isLaunchReady() const;

    // Window refresh.
    void refreshWindows();
    void removeWindow(std::uint32_t windowID);
    void removeAllWindows();
    void cancelPendingRefreshes();

    // Focused and main window.
    enum class WindowAttribute { focused, main };
    void performWindowAttributeQuery(WindowAttribute which, std::function<void()> completion);
    // Both windows read on the query queue, the main one first; `then` is called on the main
    // queue with the application, if it is still there, and whether the read was applied (not
    // when the displays settle or a later read overtook it).
    using MainAndFocusedWindowsRead = std::function<void(Application*, bool applied)>;
    void refreshMainAndFocusedWindows(MainAndFocusedWindowsRead then);
    void refreshFocusedWindow(std::function<void()> completion);
    void applyFocusedWindowQueryResult(std::optional<std::uint32_t> windowID,
                                       platform::AXError error);
    bool keepsSteamFocus() const;
    void reconcileFocusedWindow();
    void setFocusedWindow(const std::shared_ptr<Window>& window);
    bool isFocusProxy();
    bool needsWindowRefresh(std::optional<std::uint32_t> windowID) const;
    void scheduleDeferredMissingWindowRefresh(std::string label);

    // Refresh schedules.
    void scheduleRetryWindowRefresh(std::string label);
    void cancelRetryWindowRefresh();
    void scheduleBootstrapRefresh(std::string label);
    void cancelBootstrapRefresh();
    void scheduleCoalescedWindowRefresh(std::string label, double delay);
    void cancelCoalescedWindowRefresh();
    void scheduleWindowCreatedRefreshes();
    void endWindowCreatedRecoveryActivities();

    // The window listed under this number in the application's table.
    std::shared_ptr<Window> window(std::optional<std::uint32_t> windowID) const;
    // Listable: no exclusion reason in the strict form (or the lenient one).
    bool isListable(const Window& window, bool lenient = false) const;

private:
    std::weak_ptr<Application> weakSelf();
    void applyWindowRefresh(std::int64_t generation,
                            const std::optional<ApplicationWindowFetchResult>& result);
    void applyWindowRefreshFrom(std::int64_t generation,
                                const std::shared_ptr<const ApplicationWindowFetchResult>& result,
                                std::size_t from);
    // Takes the result's windows from `from` on, making a batch of new ones at most; returns
    // where the next batch starts.
    std::size_t addRefreshedWindows(const ApplicationWindowFetchResult& result, std::size_t from);
    // What a refresh settles once all its windows are in.
    void applyWindowRefreshResult(const ApplicationWindowFetchResult& result);
    void followRequestedWindowRefresh();
    std::vector<std::uint32_t> staleBrowserWindowIDs(const std::vector<std::uint32_t>& unseen,
                                                     const std::set<std::uint32_t>& nonUserSpace);
    void followDeferredMissingWindows(const std::string& label);
    void handleFocusedOrMainWindowChanged(WindowAttribute which);
    void deferBootstrapUntilRecoveryEnds(const std::string& label);
    void scheduleStaleWindowCleanup();
};

using ApplicationPtr = std::shared_ptr<Application>;

// The window number an application element names under "AXFocusedWindow" or "AXMainWindow", with
// the call's result code. Blocking; any thread.
struct WindowIDAttributeResult {
    std::optional<std::uint32_t> windowID;
    platform::AXError error = platform::AXError::success;
};
WindowIDAttributeResult readWindowIDAttribute(std::string_view attribute,
                                              const platform::AXElement& element);

} // namespace tarvello
