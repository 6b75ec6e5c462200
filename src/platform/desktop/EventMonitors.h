#pragma once

#include "platform/core/ServiceSlot.h"
#include "platform/desktop/Geometry.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace tarvello::platform {

// A set of event types, one bit per type (`EventType`).
using EventMask = std::uint64_t;

constexpr EventMask eventMaskBit(std::uint32_t type) {
    return type < 64 ? EventMask{1} << type : 0;
}

// A pointer event as the monitors see it.
struct MonitoredEvent {
    std::uint32_t type = 0;
    // The number of this program's window the event went to; none for other applications.
    std::optional<std::int64_t> windowNumber;
    // Screen coordinates (origin at the bottom left of the primary display).
    ScreenPoint location;

    bool operator==(const MonitoredEvent&) const = default;
};

// Monitoring ends when the token is destroyed.
class EventMonitorToken final {
public:
    explicit EventMonitorToken(std::function<void()> removal) : removal_(std::move(removal)) {}
    ~EventMonitorToken() {
        if (removal_) {
            removal_();
        }
    }
    EventMonitorToken(const EventMonitorToken&) = delete;
    EventMonitorToken& operator=(const EventMonitorToken&) = delete;

private:
    std::function<void()> removal_;
};

using EventMonitorHandle = std::unique_ptr<EventMonitorToken>;

// Pointer events by type: local monitors see the events of this program's windows on the main
// thread and may swallow them (answering none); global monitors see other applications' events,
// possibly on another thread, and only observe. Implementations feed events through `deliver*`.
class EventMonitors {
public:
    using LocalHandler = std::function<std::optional<MonitoredEvent>(const MonitoredEvent&)>;
    using GlobalHandler = std::function<void(const MonitoredEvent&)>;

    EventMonitors();
    virtual ~EventMonitors();
    EventMonitors(const EventMonitors&) = delete;
    EventMonitors& operator=(const EventMonitors&) = delete;

    EventMonitorHandle addLocalMonitor(EventMask mask, LocalHandler handler);
    EventMonitorHandle addGlobalMonitor(EventMask mask, GlobalHandler handler);
    bool hasLocalMonitors() const;
    bool hasGlobalMonitors() const;

    // The pointer now, in screen coordinates; main thread.
    virtual ScreenPoint mouseLocation() const { return {}; }

    static EventMonitors& current() { return serviceSlot().get(); }
    static ServiceSlot<EventMonitors>& serviceSlot();

protected:
    // Told when the first monitor of a kind arrives and when the last one leaves, outside the
    // lock, so that a source runs only while someone listens.
    virtual void localMonitoringDidChange(bool /*active*/) {}
    virtual void globalMonitoringDidChange(bool /*active*/) {}

    // The event after every local monitor of its type, or none when one swallowed it.
    std::optional<MonitoredEvent> deliverLocal(const MonitoredEvent& event);
    // Any thread.
    void deliverGlobal(const MonitoredEvent& event);

private:
    struct Registry;
    EventMonitorHandle makeToken(std::uint64_t identifier, bool isLocal);
    // Tokens reach the registry weakly, so one may outlive the monitors.
    std::shared_ptr<Registry> registry_;
};

} // namespace tarvello::platform
