#pragma once

#include "platform/x11/X11Applications.h"
#include "platform/x11/X11DesktopEvents.h"
#include "platform/x11/X11Snapshot.h"
#include "platform/x11/X11WindowReader.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

namespace tarvello::platform {

class X11Connection;
class X11EventThread;

// The window manager's state as one connection follows it: read whole once, then kept current
// from property and structure events, never by polling. A burst of events is answered with one
// re-read per turn of the main queue: while the events of one re-read wait for the main queue,
// later events only collect, unless a caller waits for the state (then each batch is read at
// once). A change of known windows' own properties re-reads those windows alone and changes
// them where they are; anything else makes a new snapshot. Each re-read becomes the desktop
// events that lead to it, handed to the listener on the main queue. Reads of the state are safe
// on any thread.
class X11DesktopState final : public std::enable_shared_from_this<X11DesktopState> {
public:
    using Listener = std::function<void(const std::vector<X11DesktopEvent>& events)>;

    // None when the first read fails.
    static std::shared_ptr<X11DesktopState> start(std::unique_ptr<X11Connection> connection,
                                                  X11ApplicationDescriber describe);
    ~X11DesktopState();
    X11DesktopState(const X11DesktopState&) = delete;
    X11DesktopState& operator=(const X11DesktopState&) = delete;

    std::shared_ptr<const X11Snapshot> snapshot() const;
    X11Connection& connection() { return *connection_; }
    bool isConnected() const;

    // Both run on the main queue; set them before the first change arrives.
    void setListener(Listener listener);
    void setConnectionLostHandler(std::function<void()> handler);

    // Waits up to `seconds` of real time for a state where `ready` holds, the current one
    // included; false when the wait ends without one or the server is gone.
    bool waitFor(const std::function<bool(const X11Snapshot&)>& ready, double seconds);

    // Waits until the state holds everything the server had told before this call; false when
    // that takes longer than `seconds` or the server is gone.
    bool synchronize(double seconds);

    // How root pixels map onto desktop points, from the displays.
    void setScreens(std::vector<X11ScreenPlace> screens);
    // The program hides an application or shows it again (see X11Application::isHidden).
    void requestHidden(int processIdentifier, bool hidden) {
        registry_.requestHidden(processIdentifier, hidden);
    }

    // Ends the reading thread; the state stays as last read.
    void stop();

    // How often the state was read again and how often events were handed to the main queue:
    // coalescing keeps the first at most one above the second. Window rereads: those that read
    // only the windows whose own properties changed. Postponed: changes left for after the main
    // queue takes the last delivery.
    struct Counts {
        std::uint64_t rereads = 0;
        std::uint64_t windowRereads = 0;
        std::uint64_t deliveries = 0;
        std::uint64_t postponed = 0;
    };
    Counts counts() const;

private:
    struct Token {};

public:
    X11DesktopState(Token, std::unique_ptr<X11Connection> connection,
                    X11ApplicationDescriber describe);

private:
    bool readEverything();
    void handleEvent(const xcb_generic_event_t& event);
    void drained();
    // Whether events since the last read changed anything the state holds.
    bool hasChanges() const;
    bool isDeliveryAwaited() const;
    bool deferUntilDelivered();
    void refresh();
    void refreshActiveWindow();
    void noteActivation(const X11Snapshot& previous, const X11Snapshot& next);
    void tellActivationTime();
    bool refreshChangedWindows();
    void readIcons(X11Snapshot& next, const std::vector<int>& applications);
    void publish(std::shared_ptr<X11Snapshot> next, std::vector<X11DesktopEvent> events);
    X11Snapshot& writableLocked();
    bool queueLocked(std::vector<X11DesktopEvent> events);
    void announce(bool post);
    void deliver();
    void connectionLost();

    std::unique_ptr<X11Connection> connection_;
    X11WindowReader reader_;
    X11ApplicationRegistry registry_;
    std::unique_ptr<X11EventThread> thread_;

    // The reading thread's own.
    bool rootDirty_ = false;
    bool activeDirty_ = false;                              // the active window changed
    std::optional<xcb_timestamp_t> activeWindowChangeTime_; // the last change heard
    // An application a root read found newly active. Its activation time is that of the last
    // change of the active window the server sent before the read's answer; such a change may
    // still wait in the queue, so the time is told after the next batch of events.
    struct PendingActivation {
        int processIdentifier = 0;
        std::uint32_t readSequence = 0;
        std::optional<xcb_timestamp_t> changeTime;
    };
    std::optional<PendingActivation> pendingActivation_;
    std::map<xcb_window_t, unsigned> dirtyWindows_;
    std::set<xcb_window_t> destroyedWindows_;
    // Framed anew since the list of windows last changed: a manager lists a window once it has
    // placed it, so its place is read again then.
    std::set<xcb_window_t> reframedWindows_;
    std::uint64_t markersSeen_ = 0;

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    // Handed out as read-only; changed in place only while no reader holds it.
    std::shared_ptr<X11Snapshot> current_;
    std::vector<X11DesktopEvent> pending_;
    bool deliveryInFlight_ = false;
    bool deferred_ = false;
    int waiters_ = 0;
    std::uint64_t markersSent_ = 0;
    std::uint64_t markersRead_ = 0; // markers whose earlier events are in `current_`
    // Written under the mutex; read without it by callers on the main thread, which must not
    // wait while a reader on another thread holds the mutex.
    std::atomic<bool> lost_ = false;
    Counts counts_;
    Listener listener_;
    std::function<void()> lostHandler_;
};

} // namespace tarvello::platform
