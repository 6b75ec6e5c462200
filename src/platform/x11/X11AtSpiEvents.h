#pragma once

#include "platform/atspi/AtSpiBus.h"
#include "platform/x11/X11DesktopEvents.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tarvello::platform {

class AtSpiBus;
class DBusSignalWatch;
class X11AtSpiElements;
struct DBusSignal;

// The accessibility bus's events as notifications, handed over on the main queue: focus moving
// to an element ("AXFocusedUIElementChanged", Qt's repeated focus event counted once), names
// ("AXTitleChanged"), values and texts ("AXValueChanged"), children added ("AXCreated", about
// the child) or removed ("AXUIElementDestroyed"), selections ("AXSelectedChildrenChanged") and
// menus coming on show ("AXMenuOpened"). Window events come from the window manager instead. Asks
// the registry to have toolkits send them.
class X11AtSpiEvents final {
public:
    using Deliver = std::function<void(const X11DesktopEvent&)>;

    // `deliver` runs on the main queue until this is destroyed (on the main thread).
    X11AtSpiEvents(std::shared_ptr<AtSpiBus> bus, X11AtSpiElements& elements, Deliver deliver);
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
    std::vector<std::unique_ptr<DBusSignalWatch>> watches_;
};

} // namespace tarvello::platform
