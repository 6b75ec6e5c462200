#pragma once

#include "platform/atspi/AtSpiBus.h"
#include "platform/desktop/AXEventSubscription.h"
#include "platform/x11/X11DesktopEvents.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace tarvello::platform {

class AtSpiBus;
class DBusSignalWatch;
class X11AtSpiElements;
struct DBusSignal;

// Which kinds of the bus's events are wanted, of which processes (0: every one): one for the
// program, shared by the events of every bus the link finds. Any thread.
class X11AtSpiEventInterest final : public std::enable_shared_from_this<X11AtSpiEventInterest> {
public:
    using Changed = std::function<void(AXEventKinds wanted)>;

    AXEventSubscription subscribe(int processIdentifier, AXEventKinds kinds);
    // The kinds wanted of any process.
    AXEventKinds kinds() const;
    bool wants(AXEventKinds kind, int processIdentifier) const;
    // `changed` hears the kinds wanted of any process at once and whenever they change, under
    // this object's lock (so in order), until another listens or `owner` stops.
    void listen(const void* owner, Changed changed);
    void stopListening(const void* owner);

private:
    AXEventKinds kindsLocked() const;
    void end(std::uint64_t key);

    mutable std::mutex mutex_;
    std::uint64_t next_ = 0;
    std::map<std::uint64_t, std::pair<int, AXEventKinds>> held_;
    const void* owner_ = nullptr;
    Changed changed_;
};

// The accessibility bus's events as notifications, handed over on the main queue: focus moving
// to an element ("AXFocusedUIElementChanged", Qt's repeated focus event counted once), names
// ("AXTitleChanged"), values and texts ("AXValueChanged"), children added ("AXCreated", about
// the child) or removed ("AXUIElementDestroyed"), selections ("AXSelectedChildrenChanged") and
// menus coming on show ("AXMenuOpened"). Window events come from the window manager instead. Asks
// the registry to have toolkits send only the kinds someone wants, and only while they are
// wanted (focus moves, rare, always: see `lastFocusedObject`): toolkits send nothing else, and
// every event costs its application and this program.
class X11AtSpiEvents final {
public:
    using Deliver = std::function<void(const X11DesktopEvent&)>;

    // `deliver` runs on the main queue until this is destroyed (on the main thread).
    X11AtSpiEvents(std::shared_ptr<AtSpiBus> bus, X11AtSpiElements& elements,
                   std::shared_ptr<X11AtSpiEventInterest> interest, Deliver deliver);
    ~X11AtSpiEvents();
    X11AtSpiEvents(const X11AtSpiEvents&) = delete;
    X11AtSpiEvents& operator=(const X11AtSpiEvents&) = delete;

    // Whether the bus delivers events to this process (it needs the toolkit's event loop).
    bool isListening() const { return !watches_.empty(); }
    // The object that last took focus in the process, as the toolkit announced it.
    std::optional<AtSpiReference> lastFocusedObject(int processIdentifier) const;

private:
    struct Shared;

    std::shared_ptr<Shared> shared_;
    std::shared_ptr<X11AtSpiEventInterest> interest_;
    std::vector<std::unique_ptr<DBusSignalWatch>> watches_;
};

} // namespace tarvello::platform
