#pragma once

#include "platform/desktop/Desktop.h"
#include "platform/desktop/FileViewer.h"
#include "platform/sim/DesktopSetup.h"
#include "platform/sim/Scenario.h"
#include "platform/sim/SimulatedAccessibility.h"
#include "platform/sim/SimulatedDock.h"
#include "platform/sim/SimulatedEventTaps.h"
#include "platform/sim/SimulatedInputSources.h"
#include "platform/sim/SimulatedWindowCapture.h"
#include "platform/sim/SimulatedWindowServer.h"
#include "platform/sim/SimulatedWorkspace.h"
#include "platform/sim/SimulatedWorld.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace tarvello::platform {

// One consistent, scriptable desktop: displays with their Spaces, running applications with
// their windows and element trees, the Dock and the system preference domains. Install it with
// ScopedDesktop; script it from the test's thread. Changes post the notifications the real
// desktop would: accessibility notifications reach observers on the main queue, workspace
// notifications go to the workspace's centre. Scripting a desktop that does not hold the named
// process, window or display throws std::invalid_argument.
class SimulatedDesktop final : public Desktop,
                               public std::enable_shared_from_this<SimulatedDesktop> {
public:
    SimulatedDesktop();

    static std::shared_ptr<SimulatedDesktop> make() { return std::make_shared<SimulatedDesktop>(); }
    // A desktop built from a scenario; null with `error` filled when the scenario does not fit.
    static std::shared_ptr<SimulatedDesktop> fromScenario(const Scenario& scenario,
                                                          std::string* error = nullptr);
    static std::shared_ptr<SimulatedDesktop> fromScenarioFile(const std::string& path,
                                                              std::string* error = nullptr);
    // Adds what the scenario describes to this desktop; false with `error` filled when it does
    // not fit, in which case part of it may have been added.
    bool loadScenario(const Scenario& scenario, std::string* error = nullptr);

    Accessibility& accessibility() override { return accessibility_; }
    WindowServer& windowServer() override { return windowServer_; }
    Workspace& workspace() override { return workspace_; }
    DockService& dock() override { return dock_; }
    InputSources& inputSources() override { return inputSources_; }
    EventTaps& eventTaps() override { return events_; }
    EventPoster& eventPoster() override { return events_; }
    std::shared_ptr<UserDefaults> systemPreferenceDomain(const std::string& name) override;
    void setSystemPreferenceValue(const std::string& domain, const std::string& key,
                                  const std::optional<PropertyValue>& value) override;
    NotificationCenter& distributedNotificationCenter() override;

    // Screen capture of this desktop's windows; a test installs it as the `WindowCapture`.
    const std::shared_ptr<SimulatedWindowCapture>& windowCapture() const { return windowCapture_; }
    // The file manager: records what it was asked to show; a test installs it as the
    // `FileViewer`.
    const std::shared_ptr<RecordingFileViewer>& fileViewer() const { return fileViewer_; }

    // Keyboard input sources: add, select, or select none.
    SimulatedInputSources& simulatedInputSources() { return inputSources_; }
    // The input stream: event taps, the events a test sends, posted key events. Key and
    // left-button events are annotated with the frontmost application.
    SimulatedEventSource& simulatedEvents() { return events_; }

    // Accessibility trust and timing.
    // Answers the trust test from now on.
    void setAccessibilityTrusted(bool trusted);
    // The trust test has no answer until the next `setAccessibilityTrusted`, as a desktop whose
    // accessibility service is too busy to answer; the plain tests say untrusted meanwhile.
    void withholdAccessibilityTrust();
    int trustPromptCount() const;
    // No accessibility service runs: the process is untrusted and no prompt can change that.
    void setAccessibilityServiceMissing(bool missing);
    void setDefaultMessagingTimeout(double seconds);

    // Displays and Spaces.
    void addDisplay(const DisplaySetup& setup);
    void removeDisplay(std::uint32_t id);
    void moveDisplay(std::uint32_t id, const DesktopRect& bounds,
                     std::optional<DesktopRect> visibleBounds = std::nullopt);
    // The primary display comes first in the screens list; global coordinates start at its
    // top left corner.
    void setPrimaryDisplay(std::uint32_t id);
    void switchSpace(std::uint32_t displayID, std::uint64_t space);
    std::uint64_t currentSpace(std::uint32_t displayID) const;

    // Applications.
    int launchApplication(const ApplicationSetup& setup);
    void quitApplication(int processIdentifier);
    void activateApplication(int processIdentifier);
    void setApplicationHidden(int processIdentifier, bool hidden);
    void setUnresponsive(int processIdentifier, bool unresponsive);
    void setAccessibilityLatency(int processIdentifier, double seconds);
    // Calls on this element take `seconds` of virtual time (none: the application's latency).
    void setElementAccessibilityLatency(const AXElement& element, std::optional<double> seconds);
    void failObserverCreation(int processIdentifier, std::optional<AXError> code);

    // Windows.
    std::uint32_t openWindow(int processIdentifier, const WindowSetup& setup);
    void closeWindow(std::uint32_t number);
    void moveWindow(std::uint32_t number, const DesktopRect& bounds);
    void retitleWindow(std::uint32_t number, std::optional<std::string> title);
    void setWindowMinimized(std::uint32_t number, bool minimized);
    void focusWindow(std::uint32_t number);
    void setWindowSpaces(std::uint32_t number, std::vector<std::uint64_t> spaces);
    // The window's bounds as the desktop holds them; none once it is closed.
    std::optional<DesktopRect> windowBounds(std::uint32_t number) const;
    // Puts these windows in front, in this order; the others keep theirs behind them.
    void setWindowOrder(const std::vector<std::uint32_t>& frontToBack);

    // Elements.
    AXElement applicationElement(int processIdentifier) const;
    AXElement windowElement(std::uint32_t number) const; // null for a window without one
    AXElement elementWithIdentifier(const std::string& identifier) const;
    void setAttribute(const AXElement& element, const std::string& attribute, AXValue value);
    void injectAttributeError(const AXElement& element, const std::string& attribute, AXError code,
                              std::optional<int> times = std::nullopt);
    void injectWriteError(const AXElement& element, const std::string& attribute, AXError code,
                          std::optional<int> times = std::nullopt);
    void injectActionError(const AXElement& element, const std::string& action, AXError code,
                           std::optional<int> times = std::nullopt);
    void injectHitTestError(int processIdentifier, AXError code,
                            std::optional<int> times = std::nullopt);
    void setWindowNumberAnswer(const AXElement& element, AXError error, std::uint32_t number = 0);
    // Whether the settability query calls the attribute writable (default: a window's position,
    // size, minimised and main state only). A settability error is injected with `code`.
    void setAttributeSettable(const AXElement& element, const std::string& attribute,
                              bool settable);
    void injectSettableError(const AXElement& element, const std::string& attribute, AXError code,
                             std::optional<int> times = std::nullopt);
    // A multiple-attribute read of the element answers that many slots more (or fewer) than
    // it asked for.
    void setMultipleAttributeCountMismatch(const AXElement& element, int extraSlots);
    // Moves the application's keyboard focus ("AXFocusedUIElement") to the element (null: none)
    // and posts "AXFocusedUIElementChanged" from it.
    void setFocusedElement(int processIdentifier, const AXElement& element);
    // How the application answers a workspace activation request: its activation (with the
    // did-activate notification) after `delay` seconds on the main queue (0: the next turn),
    // or never.
    void setActivationDelay(int processIdentifier, std::optional<double> delay);
    // The application refuses activation requests (the workspace's answer is false) or takes
    // them again.
    void setRefusesActivation(int processIdentifier, bool refuses);
    // The application refuses the workspace's requests to quit, or quits when asked again.
    void setRefusesTermination(int processIdentifier, bool refuses);
    std::vector<ApplicationActivationCall> applicationActivationCalls() const;
    // What the application's "AXEnhancedUserInterface" holds now (none: no value).
    std::optional<bool> enhancedUserInterface(int processIdentifier) const;
    // How the application answers writes of "AXEnhancedUserInterface" with `value` (it must
    // accept the switch, `AssistiveSwitchScript`): these answers one write each, then
    // `afterwards` for every later one (none: accepted). A success answer is an accepted write.
    void scriptEnhancedUserInterfaceWrites(int processIdentifier, bool value,
                                           std::vector<AXError> answers,
                                           std::optional<AXError> afterwards = std::nullopt);
    // The next reads of the application's "AXMenuBar" find these menu bars (their items), one
    // each; the last one stays.
    void scriptMenuBarReads(int processIdentifier, std::vector<std::vector<ElementSetup>> menuBars);
    // The titles of the application's menu items pressed ("AXPress"), in order.
    std::vector<std::string> menuItemPresses(int processIdentifier) const;
    // Adds an element tree below an element (a list to the Dock's application element, a tile to
    // a list), posting "AXCreated"; removes one, posting "AXUIElementDestroyed".
    AXElement addElement(const AXElement& parent, const ElementSetup& setup);
    void removeElement(const AXElement& element);
    // Sets (none: removes) a Dock tile's "AXStatusLabel" and posts "AXValueChanged" on it.
    void setDockTileStatusLabel(const AXElement& tile, std::optional<std::string> label);
    // Observers of the process answer `code` when they add this notification (for one element
    // only, when given).
    void refuseNotification(int processIdentifier, const std::string& notification, AXError code,
                            std::optional<AXElement> element = std::nullopt);
    // Observers of the process accept every notification again.
    void clearNotificationRefusals(int processIdentifier);
    void postAccessibilityNotification(const AXElement& element, const std::string& notification);
    std::vector<std::pair<AXElement, std::string>>
    registeredNotifications(int processIdentifier) const;

    // Window server.
    void setSpacesAnswer(std::uint32_t number, std::optional<PropertyArray> answer);
    // An extra entry at the front of every on-screen window list, for malformed entries.
    void injectWindowListEntry(WindowListEntry entry);
    void setWindowListFails(bool fails);
    void setSpacesReadFails(bool fails);
    // One set of Spaces for every display: the managed-display call lists one "Main" entry with
    // every display's Spaces and the first display's current Space, and the "com.apple.spaces"
    // preference says so.
    void setSpansDisplays(bool spans);
    // The managed-display call answers this array, however malformed (none: the call fails),
    // until cleared.
    void scriptManagedDisplaySpaces(std::optional<PropertyArray> answer);
    void clearManagedDisplaySpacesScript();
    // The next calls answer these values in turn, then the live ones again (0 means none).
    void queueActiveSpaceAnswers(std::vector<std::uint64_t> answers);
    void queueCurrentSpaceAnswers(std::uint32_t displayID, std::vector<std::uint64_t> answers);
    // The display's UUID cannot be read: its UUID lookup and its screen description have none.
    void setDisplayUUIDFails(std::uint32_t displayID, bool fails);
    // Window-server calls by name ("copyManagedDisplaySpaces", "activeSpace",
    // "currentSpaceForDisplay", "displayUUIDString", "spaceType", "copySpacesForWindows").
    std::size_t windowServerCallCount(std::string_view call) const;
    void setWindowOwnerError(std::uint32_t number, std::optional<WindowServerError> error);
    void failFrontProcessCalls(WindowServerError code, std::optional<int> times = 1);
    void failEventRecordPosts(WindowServerError code, std::optional<int> times = 1);
    std::vector<FrontProcessCall> frontProcessCalls() const;
    std::vector<EventRecordPost> eventRecordPosts() const;

    // The timeline of the scenario the desktop was made from, or another one: every step is made
    // on the main queue its `at` seconds after this call, steps due together in their order. A
    // step that does not fit the desktop then (a window already closed) is skipped and recorded.
    void startTimeline();
    void startTimeline(const std::vector<TimelineStep>& timeline);
    // The same, begun once an event tap runs on this desktop (a program's keyboard layers), so
    // that a scripted click arrives where the program can see it.
    void startTimelineOnceTapRuns();
    std::vector<std::string> timelineFailures() const;

    // A process that launched without finishing now finishes, with its launch notification.
    void finishLaunching(int processIdentifier);
    // Changes the activation policy; observers hear of it on a thread of their own.
    void setActivationPolicy(int processIdentifier, ActivationPolicy policy);
    // Takes a window out of (or back into) the application's "AXWindows" or the window server's
    // lists without a notification, as if it had gone and come back.
    void setWindowListedByAccessibility(std::uint32_t number, bool listed);
    void setWindowListedByWindowServer(std::uint32_t number, bool listed);
    // The window server answers a query for exactly this window with nothing, while its other
    // lists still hold it.
    void setWindowForgottenBySingleWindowQuery(std::uint32_t number, bool forgotten);
    // The process ends without a termination notification; list observers still hear of it.
    void endProcessUnannounced(int processIdentifier);
    // Posts a workspace notification with this user information as given, on this thread.
    void postWorkspaceNotification(const std::string& name, NotificationUserInfo userInfo);
    // This program (the process `ProcessInfo` names, which must be launched) opens its settings
    // window with this number, shown and key, or closes it; `OwnWindowRegistry::shared()` follows.
    void showOwnSettingsWindow(std::uint32_t number);
    void closeOwnSettingsWindow(std::uint32_t number);

    // Where the workspace finds an application that is not running (or runs from elsewhere).
    void setInstalledApplication(const std::string& bundleIdentifier, const std::string& path);
    // How opening the application at this path answers; without a path, every other one.
    // Unscripted locations open at once, answering on a background queue.
    void setOpenApplicationAnswer(SimulatedOpenApplicationAnswer answer,
                                  const std::string& path = {});
    // The paths asked to open, in order, answered or not.
    std::vector<std::string> openApplicationRequests() const;

    // Posts a workspace notification such as sleep, wake or a session change, in any order and
    // as often as asked.
    void postWorkspaceNotification(const std::string& name);

    // Another process (the Dock, another copy of this program) posts on the distributed centre.
    void postDistributedNotification(const std::string& name, const void* object = nullptr,
                                     NotificationUserInfo userInfo = {});

    // Input: the mouse buttons held down, one bit per button (bit 0 the primary button).
    void setPressedMouseButtons(std::uint32_t buttons);
    // A mouse event at a point (global top-left coordinates) sent into the input stream as the
    // hardware would: stamped with the uptime, aimed at the process under the pointer (the
    // application whose element beside its windows lies there, a Dock tile drawn above every
    // window, else the owner of the frontmost window there, with that window's number, else the
    // frontmost application), and the button held from its press to its release.
    std::shared_ptr<EventDelivery> postMouseEvent(std::uint32_t type, DesktopPoint location,
                                                  std::uint64_t flags = 0,
                                                  std::int64_t eventNumber = 0);
    // Sets (none: removes) a system preference; a change of the Dock's domain is announced as the
    // Dock announces its own ("com.apple.dock.prefchanged" on the distributed centre).
    void setPreference(const std::string& domain, const std::string& key,
                       const std::optional<PropertyValue>& value);

    // Dock, signals and system preference domains.
    void setDockSettings(const DockSettings& settings);
    DockSettings dockSettings() const;
    std::vector<std::string> dockNotifications() const;
    // Mission Control opens ("AXExposeShowAllWindows") and closes ("AXExposeExit"), told by the
    // Dock's element; the Dock's "com.apple.expose.awake" opens it too.
    void openMissionControl();
    void closeMissionControl();
    std::vector<SentSignal> sentSignals() const;
    void setPreferenceValue(const std::string& domain, const std::string& key, PropertyValue value);

    // The accessibility calls made so far, in order, with the thread kind that made each; only
    // the latest 10,000 are kept in detail. The count covers every call since the last clear.
    std::vector<AXCallRecord> accessibilityCalls() const;
    std::size_t accessibilityCallCount(bool onMainThread) const;
    void clearAccessibilityCalls();
    // The accessibility and window-list calls made on this thread since the last clear.
    std::size_t callCountOnThread(std::thread::id thread) const;

private:
    template <class F>
    auto change(F&& body);
    void reserveIdentifiers(const Scenario& scenario);
    std::uint64_t tokenOf(const AXElement& element) const;

    std::shared_ptr<SimulatedWorld> world_;
    std::vector<TimelineStep> timeline_;
    std::vector<std::string> timelineFailures_; // guarded by the world's mutex
    SimulatedAccessibility accessibility_;
    SimulatedWindowServer windowServer_;
    SimulatedWorkspace workspace_;
    SimulatedDock dock_;
    SimulatedInputSources inputSources_;
    SimulatedEventSource events_;
    std::shared_ptr<SimulatedWindowCapture> windowCapture_;
    std::shared_ptr<RecordingFileViewer> fileViewer_ = std::make_shared<RecordingFileViewer>();
};

} // namespace tarvello::platform
