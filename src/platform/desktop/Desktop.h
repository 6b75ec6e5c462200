#pragma once

#include "platform/core/ServiceSlot.h"

#include <cstdint>
#include <memory>
#include <string>

namespace tarvello::platform {

class Accessibility;
class DockService;
class EventPoster;
class EventTaps;
class InputSources;
class NotificationCenter;
class UserDefaults;
class WindowServer;
class Workspace;

// The desktop the program runs on: its accessibility client, window server, workspace and
// Dock. The program and the tests install one before anything reads the desktop.
class Desktop {
public:
    virtual ~Desktop() = default;

    virtual Accessibility& accessibility() = 0;
    virtual WindowServer& windowServer() = 0;
    virtual Workspace& workspace() = 0;
    virtual DockService& dock() = 0;
    virtual InputSources& inputSources() = 0;
    virtual EventTaps& eventTaps() = 0;
    virtual EventPoster& eventPoster() = 0;
    // Notifications between processes. They arrive on the queue an observer names: observers
    // give the main queue.
    virtual NotificationCenter& distributedNotificationCenter() = 0;
    // Another program's preferences as they are now, read-only; empty when it has none.
    virtual std::shared_ptr<UserDefaults> systemPreferenceDomain(const std::string& name) = 0;

    // Throws std::logic_error when no desktop is installed.
    static Desktop& current();
    static ServiceSlot<Desktop>& serviceSlot();
    // Raised by every replacement of the desktop: what was read once from one is read again.
    static std::uint64_t installCount();
};

using ScopedDesktop = ScopedServiceOverride<Desktop>;

} // namespace tarvello::platform
