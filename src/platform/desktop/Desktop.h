#pragma once

#include "platform/core/PropertyValue.h"
#include "platform/core/ServiceSlot.h"

#include <cstdint>
#include <memory>
#include <optional>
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
    // Writes one value of another program's preferences (none removes it) and synchronizes, as
    // that program's own preference calls would; a desktop without that program keeps nothing.
    virtual void setSystemPreferenceValue(const std::string& /*domain*/, const std::string& /*key*/,
                                          const std::optional<PropertyValue>& /*value*/) {}

    // Throws std::logic_error when no desktop is installed.
    static Desktop& current();
    static ServiceSlot<Desktop>& serviceSlot();
    // Raised by every replacement of the desktop: what was read once from one is read again.
    static std::uint64_t installCount();
};

using ScopedDesktop = ScopedServiceOverride<Desktop>;

} // namespace tarvello::platform
