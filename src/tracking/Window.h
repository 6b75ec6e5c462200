#pragma once

#include "platform/core/Date.h"
#include "platform/core/WorkItem.h"
#include "platform/desktop/AXElement.h"
#include "platform/desktop/AXObserver.h"
#include "platform/desktop/Geometry.h"
#include "tracking/WindowExclusion.h"
#include "workspace/core/Space.h"
#include "workspace/core/SpaceWindow.h"
#include "workspace/core/WindowOrderRecovery.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tarvello {

class Application;
struct WindowGeometryRead;

enum class BarOverlapCheckReason { resize, displayConfiguration, move };

// One top-level window of another application (or this program's settings window), joining
// what Accessibility says of it with what the window server says. Created by its application's
// window refresh and held by two window tables. Main thread only; blocking reads run on the
// query queues and come back through a weak reference and a generation.
class Window final : public SpaceWindow, public std::enable_shared_from_this<Window> {
    struct Passkey {};

public:
    // Notifications of the window's own observer, in registration order.
    static const std::vector<std::string>& observedWindowNotifications();

    static std::shared_ptr<Window> make(const std::shared_ptr<Application>& application,
                                        std::uint32_t id, platform::AXElement element,
                                        std::optional<std::string_view> title);
    Window(Passkey, const std::shared_ptr<Application>& application, std::uint32_t id,
           platform::AXElement element, std::optional<std::string_view> title);
    ~Window() override;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // The owning application; null once it is gone.
    std::shared_ptr<Application> application() const { return application_.lock(); }

    const std::uint32_t id;
    const platform::AXElement axUIElement;
    std::optional<std::string> title;
    platform::Date createdAt;
    platform::Date lastAccessedAt;
    std::vector<SpacePtr> spaces;
    // Uptime in seconds of the read that gave `spaces`, so that a wall clock set back never
    // makes newer reads look older.
    double spacesResolvedAt = -std::numeric_limits<double>::infinity();
    std::optional<platform::DesktopRect>
        frame; // global coordinates, origin top left of the main display
    std::optional<std::uint32_t> displayID;
    bool isMinimized = false;
    bool isFocused = false;
    std::optional<std::string> role;
    std::optional<std::string> roleDescription;
    std::optional<std::string> identifier;
    std::optional<std::string> subrole;
    std::optional<std::uint32_t> attachedParentWindowID;
    platform::AXObserverPtr observer;
    bool isObserverRunLoopSourceInstalled = false;
    bool isObserverRegistrationInFlight = false;
    std::int64_t consecutiveAXRefreshMisses = 0;
    std::optional<double> lastAXRefreshMissAt; // uptime seconds
    std::int64_t consecutiveWindowServerMisses = 0;
    std::optional<double> lastWindowServerMissAt; // uptime seconds
    std::int64_t spaceRefreshGeneration = 0;
    std::int64_t bootstrapRefreshGeneration = 0;
    bool isSpaceRefreshInFlight = false;
    bool pendingSpaceRefreshRequested = false;
    std::int64_t titleRefreshGeneration = 0;
    bool isTitleRefreshInFlight = false;
    bool pendingTitleRefreshRequested = false;
    platform::WorkItemPtr pendingTitleRefreshWorkItem;
    platform::WorkItemPtr pendingResizeWorkItem;
    platform::WorkItemPtr pendingMoveSpaceRefreshWorkItem;
    // Ends of the bar-overlap correction's time windows, in uptime seconds.
    std::optional<double> tarvelloResizeSuppressionUntil;
    std::optional<platform::Size> tarvelloResizeSuppressedSize;
    std::optional<double> tarvelloCorrectionCooldownUntil;
    bool isBarOverlapCorrectionInFlight = false;
    bool pendingMoveInvolvedPointerDrag = false;
    bool hasScheduledInitialTarvelloCheck = false;
    std::int64_t geometryReadGeneration = 0;

    // Refreshes.
    void bootstrapRefresh();
    // Reads the frame and its display on the main thread; blocking.
    void refreshGeometry();
    // The same off the main thread; a read begun meanwhile, which would read as late, wins. It
    // drops no read under way, such as a bar-overlap correction's.
    void refreshGeometryInBackground();
    // Takes a geometry read made elsewhere.
    void applyGeometry(const std::optional<platform::DesktopRect>& read,
                       std::optional<std::uint32_t> display);
    void refreshSpaces();
    // Applies Space identifiers read at `resolvedAt` (uptime seconds); true when `spaces` changed.
    bool applySpaces(const std::vector<std::uint64_t>& spaceIDs, double resolvedAt);
    void setFocused(bool focused);

    // Classification (see WindowExclusion.h).
    std::optional<WindowExclusionReason> exclusionReason(WindowExclusionOptions options) const;
    // The same with the application's facts read beforehand: for thousands of windows of a few
    // applications, each of whose reads waits for that application's lock.
    std::optional<WindowExclusionReason> exclusionReason(WindowExclusionOptions options,
                                                         const WindowOwnerFacts& owner) const;
    bool isSystemDialog() const;
    bool isBrowserInputAccessory() const;
    std::shared_ptr<Window> browserParentWindow() const;
    bool isBrowserTransientAccessory() const;
    bool isDroppableBrowserWindow() const;

    // Observation. The observer is registered on the accessibility query queue and installed
    // from the main queue: each registration waits on the window's application.
    void installObserver();
    void handleNotification(std::string_view notification);
    void refreshTitle();
    void scheduleMoveSpaceRefresh();

    // Actions. `focus` brings the window's process to the front, makes the window key and
    // raises it; this program's own window is shown through the settings window instead.
    void focus();
    void focusOwnWindow();
    void dropIfDroppableBrowserWindow();
    // Blocking Accessibility reads and writes; a position or size that cannot be a window's is
    // refused without a call.
    std::optional<platform::DesktopPoint> readPosition() const;
    bool setPosition(platform::DesktopPoint position) const;
    bool setSize(platform::Size size) const;
    // The same for any window's element. Blocking: messages to its application; any thread.
    static std::optional<platform::DesktopPoint> readPosition(const platform::AXElement& element);
    static bool setPosition(const platform::AXElement& element, platform::DesktopPoint position);
    static bool setSize(const platform::AXElement& element, platform::Size size);

    // Bar-overlap correction: a window reaching into the bar's band is moved up, or shortened
    // when it cannot rise far enough. Every check replaces the pending one, except the initial
    // checks after the first attribute read.
    void scheduleBarOverlapCheck(BarOverlapCheckReason reason, double delay);
    void scheduleInitialBarOverlapChecks();
    // The debounced check itself, as a scheduled request runs it.
    void runBarOverlapCheck(BarOverlapCheckReason reason);
    void scheduleDeferredBarOverlapCheck(double cooldownEnd);
    // Reads the geometry off the main thread, then corrects against it.
    void correctBarOverlap();
    // The correction against the display bounds read with the window's frame.
    void correctBarOverlapWithin(const WindowGeometryRead& read);
    // A move up by `rise` (from `origin` when the position cannot be read), or with `size` a
    // shrink, written on the query queue; the answer refreshes the geometry on the main queue.
    void writeBarOverlapCorrection(double rise, std::optional<platform::Size> size,
                                   platform::DesktopPoint origin);
    bool shouldCorrectBarOverlap() const;
    // True while a shrink's suppression runs and the window still has the size it set;
    // otherwise the suppression ends.
    bool isSuppressedResize(const std::optional<platform::DesktopRect>& observedFrame);

    // SpaceWindow
    std::uint32_t spaceWindowID() const override { return id; }
    std::optional<std::uint32_t> spaceWindowDisplayID() const override { return displayID; }
    bool isFocusedInWindowModel() const override;
    bool isListedInWindowModel() const override;
    platform::ApplicationIconRef applicationIcon() const override;

private:
    bool isFocusedOrMainWindowOfFocusedApplication() const;
    bool isOfBrowser() const;
    void clearSharedFocus();
    void applySpaceRefresh(std::int64_t generation, const std::vector<std::uint64_t>& spaceIDs,
                           double resolvedAt);
    void applyTitleRead(const std::optional<std::string>& read, platform::AXError error);
    void endObservation();
    void clearResizeSuppression();
    // Reads the geometry on the query queue and, unless a later read was started meanwhile,
    // applies it on the main queue and goes on with `then`.
    void readGeometryThen(std::function<void(Window&, const WindowGeometryRead&)> then);
    // The read of a given generation: one begun later drops it.
    void readGeometryOf(std::int64_t generation,
                        std::function<void(Window&, const WindowGeometryRead&)> then);
    void replacePendingResizeWorkItem(double delay, std::function<void()> check, std::string label);

    std::weak_ptr<Application> application_;
};

// The window-server frame of a window, sanitised; none when it cannot be read. Blocking.
std::optional<platform::DesktopRect> readWindowFrame(std::uint32_t windowID);

// A window's frame, the display that shows it and the bounds of every display. Blocking.
struct WindowGeometryRead {
    std::optional<platform::DesktopRect> frame;
    std::optional<std::uint32_t> displayID;
    std::vector<std::pair<std::uint32_t, platform::DesktopRect>> displayBounds;

    std::optional<platform::DesktopRect> boundsOf(std::optional<std::uint32_t> display) const;
};
WindowGeometryRead readWindowGeometry(std::uint32_t windowID);

// What the first attribute read of a window found. Blocking.
struct WindowAttributes {
    std::optional<std::string> role;
    std::optional<std::string> roleDescription;
    std::optional<std::string> identifier;
    std::optional<std::string> subrole;
    std::optional<bool> isMinimized;
    std::optional<platform::DesktopRect> frame;
};
WindowAttributes readWindowAttributes(const platform::AXElement& element, std::uint32_t windowID);
// The number of the window the element is attached to (a sheet's parent); blocking.
std::optional<std::uint32_t> readAttachedParentWindowID(const platform::AXElement& element,
                                                        std::uint32_t windowID);

// The display that shows a frame: the one holding its midpoint, else the one it overlaps most.
std::optional<std::uint32_t>
displayIDForWindowFrame(const std::optional<platform::DesktopRect>& frame);
double windowFrameIntersectionArea(const platform::DesktopRect& screen,
                                   const platform::DesktopRect& frame);

// The numbers without repeats, each at its first place.
std::vector<std::uint32_t> orderedUniqueWindowIDs(const std::vector<std::uint32_t>& windowIDs);

} // namespace tarvello
