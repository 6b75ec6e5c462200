#pragma once

#include "platform/core/DispatchQueue.h"
#include "platform/core/NotificationCenter.h"
#include "platform/desktop/Workspace.h"
#include "platform/sim/DesktopSetup.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace tarvello::platform {

class SimulatedObserver;

// One accessibility call as the simulated desktop saw it.
struct AXCallRecord {
    std::string operation; // "copyAttributeValue", "setAttributeValue", "performAction", ...
    std::string name;      // the attribute, action or notification
    int processIdentifier = 0;
    bool onMainThread = false;
    std::optional<AXValue> value; // what a write sent
};

struct FrontProcessCall {
    ProcessSerialNumber process;
    std::uint32_t window = 0;
    std::uint32_t options = 0;
};

struct EventRecordPost {
    ProcessSerialNumber process;
    EventRecord record{};
};

struct ApplicationActivationCall {
    int processIdentifier = 0;
    ApplicationActivationOptions options = ApplicationActivationOptions::ignoringOtherApplications;
};

// How the workspace answers a request to open an application: after `delay` seconds, on the
// main queue or a background queue, with an error or none.
struct SimulatedOpenApplicationAnswer {
    std::optional<std::string> error;
    double delay = 0;
    bool onMainQueue = false;
};

struct SentSignal {
    int processIdentifier = 0;
    int signal = 0;
};

// An error answered instead of the real result, for a number of calls or for ever.
struct SimulatedInjection {
    std::int32_t code = 0;
    std::optional<int> remaining;
};

enum class SimulatedCall { read, write, action, hitTest, frontProcess, eventRecord, settable };

// How the window server's Space calls answer besides the live state: one set of Spaces for all
// displays, scripted or failing answers, and a count of the calls by name.
struct SimulatedSpaceScript {
    bool spansDisplays = false;
    // Set: the managed-display call answers this instead of the live displays (none: it fails).
    std::optional<std::optional<PropertyArray>> managedDisplaySpaces;
    std::deque<std::uint64_t> activeSpaceAnswers;
    std::map<std::uint32_t, std::deque<std::uint64_t>> currentSpaceAnswers; // by display
    std::set<std::uint32_t> failingDisplayUUIDs;
    std::map<std::string, std::size_t, std::less<>> callCounts;
};

// Work a change leaves for after the lock is released: observer callbacks on the main queue,
// workspace notifications and the screen-parameter notification.
struct SimulatedEffects {
    struct Delivery {
        std::weak_ptr<SimulatedObserver> observer;
        std::uint64_t registeredElement = 0; // the element the registration names
        AXElement element;
        std::string notification;
        void* refcon = nullptr;
    };
    std::vector<Delivery> deliveries;
    std::vector<std::pair<std::string, RunningApplicationPtr>> workspaceNotifications;
    bool screenParametersChanged = false;
    bool runningApplicationsChanged = false;
};

// A serial number as one integer, as an event's target field carries it.
inline std::int64_t packedSerialNumber(const ProcessSerialNumber& serial) {
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(serial.high) << 32 | serial.low);
}

// Key-value observation in the simulated desktop reports on a thread of its own, not the main
// thread.
const DispatchQueue& simulatedObservationQueue();
inline constexpr const char* runningApplicationListDidChange = "runningApplications";

// The whole state of the simulated desktop, guarded by one mutex. Methods named ...Locked
// expect the caller to hold it; the services and the scripting facade take it.
class SimulatedWorld final : public std::enable_shared_from_this<SimulatedWorld> {
public:
    enum class NodeKind { application, window, element };
    enum class WindowButton { none, close, zoom };

    struct Node {
        std::uint64_t token = 0;
        int processIdentifier = 0;
        NodeKind kind = NodeKind::element;
        std::uint32_t windowNumber = 0; // window nodes
        std::uint64_t parent = 0;
        std::vector<std::uint64_t> children; // for windows and applications: element children
        std::string role;
        std::optional<std::string> subrole;
        std::optional<std::string> title; // element nodes; a window's title lives on the window
        std::optional<std::string> identifier;
        std::optional<std::string> roleDescription;
        std::optional<DesktopRect> frame;
        std::map<std::string, AXValue, std::less<>> attributes;
        std::set<std::string, std::less<>> actions;
        std::optional<double> latency; // none: the application's
        // A title-bar button of a window (its parent), made when first read.
        WindowButton windowButton = WindowButton::none;
        // Elements that go with the node but are not among its "AXChildren".
        std::vector<std::uint64_t> detachedChildren;
    };

    struct Application {
        RunningApplicationPtr running;
        ApplicationSetup relaunchSetup; // as launched, less its identifiers
        std::uint64_t node = 0;
        std::optional<std::uint32_t> focusedWindow;
        std::optional<std::uint32_t> mainWindow;
        bool unresponsive = false;
        double latency = 0;
        ConnectionID connection = 0;
        ProcessSerialNumber serialNumber;
        std::optional<AXError> observerCreationError;
        std::uint64_t extrasMenuBar = 0;
        std::uint64_t menuBar = 0;
        // What the next reads of "AXMenuBar" find, one tree each; the last one stays.
        std::deque<std::vector<ElementSetup>> scriptedMenuBars;
        // The titles of the menu items pressed, in order.
        std::vector<std::string> menuItemPresses;
        AssistiveSwitchScript assistiveSwitches;
        bool assistiveContentRequested = false;
        // Answers to writes of "AXEnhancedUserInterface" by the value written: scripted ones
        // first, then the lasting one (none: accepted).
        std::map<bool, std::deque<AXError>> enhancedUserInterfaceAnswers;
        std::map<bool, std::optional<AXError>> enhancedUserInterfaceLastingAnswers;
        std::uint64_t focusedElement = 0; // "AXFocusedUIElement"; 0: none
        // How a workspace activation request reaches this application: none never arrives,
        // otherwise after that many seconds on the main queue (0: the next turn).
        std::optional<double> activationDelay = 0.0;
        // Answers every activation request no, and stays where it is.
        bool refusesActivation = false;
        // Answers a request to quit no and keeps running.
        bool refusesTermination = false;
    };

    struct Window {
        std::uint32_t number = 0;
        int processIdentifier = 0;
        int layer = 0;
        DesktopRect bounds;
        std::optional<std::string> title;
        std::vector<std::uint64_t> spaces;
        bool onAllSpaces = false;
        bool minimized = false;
        std::uint64_t node = 0; // 0: no accessibility element
        std::optional<PropertyArray> spacesAnswer;
        std::optional<WindowServerError> ownerError;
        std::optional<std::uint32_t> parentWindow;
        std::optional<double> minimumHeight;
        std::optional<double> minimumWidth;
        WindowResizePolicy resizes;
        bool hasCloseButton = true;
        bool hasZoomButton = true;
        std::uint64_t closeButton = 0; // nodes, once read
        std::uint64_t zoomButton = 0;
        // Where a zoomed window goes back to.
        std::optional<DesktopRect> unzoomedBounds;
        // Whether the application's "AXWindows" and the window server's lists hold the window.
        bool listedByAccessibility = true;
        bool listedByWindowServer = true;
        bool forgottenBySingleWindowQuery = false;
    };

    struct Space {
        std::uint64_t id = 0;
        std::string uuid;
        int type = SpaceTypes::user;
    };

    struct Display {
        DisplaySetup setup;
        std::vector<std::uint64_t> spaces;
        std::uint64_t currentSpace = 0;
    };

    struct Refusal {
        int processIdentifier = 0;
        std::string notification;
        std::optional<std::uint64_t> element;
        AXError code = AXError::notificationUnsupported;
    };

    // The world's lock, taken by the main thread first: the main thread waits only for the
    // reader holding it, not behind a stream of background readers (thousands of windows are
    // read in short holds), as a window server answers each client in turn.
    class MainFirstMutex {
    public:
        void lock() {
            if (MainQueue::isMainThread()) {
                mainWaiting_.fetch_add(1);
                mutex_.lock();
                mainWaiting_.fetch_sub(1);
                return;
            }
            while (mainWaiting_.load() > 0) {
                std::this_thread::yield();
            }
            mutex_.lock();
        }
        bool try_lock() { return mutex_.try_lock(); }
        void unlock() { mutex_.unlock(); }

    private:
        std::mutex mutex_;
        std::atomic<int> mainWaiting_ = 0;
    };
    MainFirstMutex mutex;

    bool trusted = true;
    bool trustAnswered = true; // false: the trust test has no answer yet
    bool accessibilityServiceMissing = false;
    int trustPrompts = 0;
    double defaultMessagingTimeout = 1.0;

    std::map<std::uint64_t, Node> nodes;
    std::map<int, Application> applications;
    std::vector<int> launchOrder;
    // The running applications in launch order, read without the world's lock: the interface
    // asks for them often, while background reads of thousands of windows keep the lock busy.
    // Changed with `applications` and `launchOrder`, under the lock.
    std::shared_ptr<const std::vector<RunningApplicationPtr>> runningInLaunchOrder() const;
    // The token of a running application's element, published with the list: every tracked
    // application's element is asked for on the main thread.
    std::optional<std::uint64_t> publishedApplicationNode(int processIdentifier) const;
    // The active application's process (0: none), set where an activation, a hide or an end
    // changes it, under the lock: one value, so that a reader without the lock never sees an
    // activation half made.
    std::atomic<int> frontmostProcess{0};
    void publishRunningLocked();
    std::map<std::uint32_t, Window> windows;
    std::vector<std::uint32_t> windowOrder; // front to back
    std::vector<Display> displays;
    std::map<std::uint64_t, Space> spaces;

    std::map<std::tuple<std::uint64_t, SimulatedCall, std::string>, SimulatedInjection> injections;
    std::map<std::uint64_t, AXWindowNumberResult> windowNumberAnswers;
    // Whether an attribute can be written, as the settability query answers it.
    std::map<std::pair<std::uint64_t, std::string>, bool, std::less<>> settableAttributes;
    // Slots a multiple-attribute read of the element answers beyond (or short of) those asked.
    std::map<std::uint64_t, int> multipleReadCountAdjustments;
    std::vector<ApplicationActivationCall> applicationActivationCalls;
    std::vector<Refusal> refusals;
    std::vector<std::weak_ptr<SimulatedObserver>> observers;
    // The latest calls in detail, and a count of every call by the kind of thread that made it:
    // a long run keeps counting without keeping every record.
    std::deque<AXCallRecord> calls;
    std::size_t callsOnMainThread = 0;
    std::size_t callsOffMainThread = 0;
    static constexpr std::size_t keptCallRecords = 10000;
    // Accessibility and window-list calls by the thread that made them.
    std::map<std::thread::id, std::size_t> callsByThread;

    std::vector<WindowListEntry> injectedWindowListEntries;
    bool windowListFails = false;
    bool spacesReadFails = false;
    SimulatedSpaceScript spaceScript;
    std::vector<FrontProcessCall> frontProcessCalls;
    std::vector<EventRecordPost> eventRecordPosts;
    std::uint32_t pressedMouseButtons = 0;
    std::map<std::string, std::string> installedApplications; // bundle identifier to path
    // By location path; the empty path answers every other location.
    std::map<std::string, SimulatedOpenApplicationAnswer> openApplicationAnswers;
    std::vector<std::string> openApplicationRequests;

    DockSettings dock;
    std::vector<std::string> dockNotifications;
    std::vector<SentSignal> sentSignals;
    std::vector<int> activationRequests;
    std::map<std::string, PropertyDictionary> preferences;

    // Identifiers that a scenario names, kept free while it is loaded.
    std::set<int> reservedProcessIdentifiers;
    std::set<std::uint32_t> reservedWindowNumbers;

    NotificationCenter workspaceCenter;
    // Between processes; every simulated process shares this one.
    NotificationCenter distributedCenter;
    // Told on the observation queue after each change of the running-application list.
    NotificationCenter runningApplicationListCenter;
    const void* workspaceObject = nullptr;

    static constexpr ConnectionID mainConnection = 1;

    // Lookups.
    Node* nodeLocked(std::uint64_t token);
    Application* applicationLocked(int processIdentifier);
    Application* applicationForConnectionLocked(ConnectionID connection);
    Application* applicationForSerialNumberLocked(const ProcessSerialNumber& serialNumber);
    Window* windowLocked(std::uint32_t number);
    Display* displayLocked(std::uint32_t id);
    // The display holding the centre of `bounds`, else the first; none without displays.
    const Display* displayUnderLocked(const DesktopRect& bounds) const;
    AXElement elementLocked(std::uint64_t token) const;
    std::optional<std::uint32_t> enclosingWindowLocked(std::uint64_t token);
    bool isOnScreenLocked(const Window& window) const;
    // False only for a window whose Spaces are all hidden: the application's own window list
    // leaves such windows out, while the window server still knows them.
    bool isOnShownSpaceLocked(const Window& window) const;
    bool isCurrentSpaceLocked(std::uint64_t space) const;
    std::optional<std::int32_t> consumeInjectionLocked(std::uint64_t token, SimulatedCall call,
                                                       const std::string& name);
    std::vector<std::uint32_t> applicationWindowsLocked(int processIdentifier) const;
    void recordCallLocked(AXCallRecord call);
    // Throws SimulatedSetupError at `place` for the first Space that no display has.
    void checkSpacesLocked(const std::vector<std::uint64_t>& list, const std::string& place) const;

    // Changes; each collects what must happen once the lock is released.
    int launchLocked(ApplicationSetup setup, SimulatedEffects& effects);
    void terminateLocked(int processIdentifier, SimulatedEffects& effects);
    std::uint32_t openWindowLocked(int processIdentifier, const WindowSetup& setup,
                                   SimulatedEffects& effects);
    void closeWindowLocked(std::uint32_t number, SimulatedEffects& effects);
    void moveWindowLocked(std::uint32_t number, const DesktopRect& bounds,
                          SimulatedEffects& effects);
    void retitleWindowLocked(std::uint32_t number, std::optional<std::string> title,
                             SimulatedEffects& effects);
    void setMinimizedLocked(std::uint32_t number, bool minimized, SimulatedEffects& effects);
    void raiseWindowLocked(std::uint32_t number, SimulatedEffects& effects);
    void focusWindowLocked(std::uint32_t number, SimulatedEffects& effects);
    void activateLocked(int processIdentifier, SimulatedEffects& effects);
    void setHiddenLocked(int processIdentifier, bool hidden, SimulatedEffects& effects);
    void addDisplayLocked(const DisplaySetup& setup, SimulatedEffects& effects);
    void removeDisplayLocked(std::uint32_t id, SimulatedEffects& effects);
    void switchSpaceLocked(std::uint32_t displayID, std::uint64_t space, SimulatedEffects& effects);
    // From the Dock's application element; nothing without a Dock.
    void postMissionControlNotificationLocked(const std::string& notification,
                                              SimulatedEffects& effects);
    void notifyLocked(std::uint64_t token, const std::string& notification,
                      SimulatedEffects& effects);
    // An accepted or refused write of an assistive switch on an application element; the first
    // accepted one schedules the application's scripted content.
    AXError writeAssistiveSwitchLocked(Application& application, std::string_view attribute,
                                       const AXValue& value);
    // The size a window ends up with when its application is asked for `requested`.
    Size grantedSizeLocked(const Window& window, Size requested) const;
    // The node of a window's title-bar button, made on first use; 0 when it has none.
    std::uint64_t windowButtonLocked(std::uint32_t number, WindowButton button);
    // Fills the visible area of the window's display, or goes back from it.
    void zoomWindowLocked(std::uint32_t number, SimulatedEffects& effects);
    // Adds an element tree under a window or application node (for content that appears late).
    std::uint64_t addElementTreeLocked(int processIdentifier, std::uint64_t parent,
                                       const ElementSetup& setup, SimulatedEffects& effects);
    // The frontmost on-screen window of any application that holds the point.
    std::optional<std::uint32_t> windowAtLocked(DesktopPoint point) const;

    // Elements added and removed at run time (the Dock's lists and tiles); a removal posts
    // "AXUIElementDestroyed" for the element and its descendants.
    std::uint64_t addElementTreeLocked(int processIdentifier, std::uint64_t parent,
                                       const ElementSetup& setup) {
        return makeElementTreeLocked(processIdentifier, parent, setup);
    }
    void removeElementTreeLocked(std::uint64_t token, SimulatedEffects& effects) {
        destroyNodeLocked(token, effects);
    }
    // The application's menu bar made anew from these items (none: no menu bar).
    void replaceMenuBarLocked(Application& application, const std::vector<ElementSetup>& items);
    // The menu bar a read of "AXMenuBar" finds: the next scripted one, else the current one.
    std::uint64_t menuBarForReadLocked(Application& application);
    // The element children of a node as they are now, as a setup would describe them.
    std::vector<ElementSetup> elementSetupsLocked(std::uint64_t parent);

    // Runs the collected effects; the lock must not be held.
    void flush(SimulatedEffects effects);

private:
    void checkLaunchLocked(const ApplicationSetup& setup) const;
    void checkDisplayLocked(const DisplaySetup& setup, const std::vector<SpaceSetup>& setups) const;
    int freeProcessIdentifierLocked();
    std::uint32_t freeWindowNumberLocked();
    void showSpaceOfLocked(const Window& window, SimulatedEffects& effects);
    std::uint64_t makeNodeLocked(Node node);
    std::uint64_t makeElementTreeLocked(int processIdentifier, std::uint64_t parent,
                                        const ElementSetup& setup);
    void destroyNodeLocked(std::uint64_t token, SimulatedEffects& effects);
    void forgetNodeLocked(std::uint64_t token);
    std::optional<std::uint32_t> frontmostWindowLocked(int processIdentifier) const;
    void setFocusedWindowLocked(Application& application, std::optional<std::uint32_t> focused,
                                std::optional<std::uint32_t> main, SimulatedEffects& effects);
    void bringToFrontLocked(std::uint32_t number);
    std::uint64_t spaceUnderLocked(const DesktopRect& bounds) const;
    void workspaceNotificationLocked(const char* name, const Application& application,
                                     SimulatedEffects& effects);

    static constexpr int firstProcessIdentifier = 500;
    // Each process's windows in no order, and a window's place in windowOrder as last seen:
    // a fetch of one application's windows sorts its own few instead of walking every window
    // under the lock.
    std::map<int, std::set<std::uint32_t>> windowsByProcess_;
    mutable std::unordered_map<std::uint32_t, std::size_t> orderPositions_;
    mutable std::mutex runningMutex_;
    std::shared_ptr<const std::vector<RunningApplicationPtr>> running_ =
        std::make_shared<const std::vector<RunningApplicationPtr>>();
    std::shared_ptr<const std::unordered_map<int, std::uint64_t>> applicationNodes_ =
        std::make_shared<const std::unordered_map<int, std::uint64_t>>();
    std::uint64_t nextToken_ = 1;
    std::int64_t nextProcessIdentifier_ = firstProcessIdentifier;
    std::uint64_t nextWindowNumber_ = 100;
    ConnectionID nextConnection_ = 2;
};

} // namespace tarvello::platform
