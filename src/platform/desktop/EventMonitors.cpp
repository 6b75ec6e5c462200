#include "platform/desktop/EventMonitors.h"

#include <algorithm>

namespace tarvello::platform {

namespace {

template <class Handler>
struct Entry {
    std::uint64_t identifier = 0;
    EventMask mask = 0;
    std::shared_ptr<Handler> handler;
};

template <class Handler>
std::vector<std::shared_ptr<Handler>> matching(const std::vector<Entry<Handler>>& entries,
                                               std::uint32_t type) {
    std::vector<std::shared_ptr<Handler>> handlers;
    for (const auto& entry : entries) {
        if (entry.mask & eventMaskBit(type)) {
            handlers.push_back(entry.handler);
        }
    }
    return handlers;
}

} // namespace

struct EventMonitors::Registry {
    std::mutex lock;
    std::uint64_t nextIdentifier = 0;
    std::vector<Entry<LocalHandler>> local;
    std::vector<Entry<GlobalHandler>> global;
    // The owner's change hook; cleared when the owner goes.
    EventMonitors* owner = nullptr;
};

EventMonitors::EventMonitors() : registry_(std::make_shared<Registry>()) {
    registry_->owner = this;
}

EventMonitors::~EventMonitors() {
    std::lock_guard lock(registry_->lock);
    registry_->owner = nullptr;
}

ServiceSlot<EventMonitors>& EventMonitors::serviceSlot() {
    // Nothing feeds the default set: monitors stay silent until a source is installed.
    static ServiceSlot<EventMonitors> slot([] { return std::make_shared<EventMonitors>(); });
    return slot;
}

namespace {

template <class Handler>
std::uint64_t add(std::mutex& lock, std::uint64_t& next, std::vector<Entry<Handler>>& entries,
                  EventMask mask, Handler handler, bool& first) {
    std::lock_guard guard(lock);
    first = entries.empty();
    entries.push_back({++next, mask, std::make_shared<Handler>(std::move(handler))});
    return next;
}

} // namespace

EventMonitorHandle EventMonitors::addLocalMonitor(EventMask mask, LocalHandler handler) {
    bool first = false;
    auto identifier = add(registry_->lock, registry_->nextIdentifier, registry_->local, mask,
                          std::move(handler), first);
    if (first) {
        localMonitoringDidChange(true);
    }
    return makeToken(identifier, true);
}

EventMonitorHandle EventMonitors::addGlobalMonitor(EventMask mask, GlobalHandler handler) {
    bool first = false;
    auto identifier = add(registry_->lock, registry_->nextIdentifier, registry_->global, mask,
                          std::move(handler), first);
    if (first) {
        globalMonitoringDidChange(true);
    }
    return makeToken(identifier, false);
}

EventMonitorHandle EventMonitors::makeToken(std::uint64_t identifier, bool isLocal) {
    std::weak_ptr<Registry> weak = registry_;
    return std::make_unique<EventMonitorToken>([weak, identifier, isLocal] {
        auto registry = weak.lock();
        if (!registry) {
            return;
        }
        EventMonitors* owner = nullptr;
        {
            std::lock_guard lock(registry->lock);
            auto erase = [&](auto& entries) {
                auto before = entries.size();
                std::erase_if(entries,
                              [&](const auto& entry) { return entry.identifier == identifier; });
                return before != entries.size() && entries.empty();
            };
            if (isLocal ? erase(registry->local) : erase(registry->global)) {
                owner = registry->owner;
            }
        }
        if (!owner) {
            return;
        }
        if (isLocal) {
            owner->localMonitoringDidChange(false);
        } else {
            owner->globalMonitoringDidChange(false);
        }
    });
}

bool EventMonitors::hasLocalMonitors() const {
    std::lock_guard lock(registry_->lock);
    return !registry_->local.empty();
}

bool EventMonitors::hasGlobalMonitors() const {
    std::lock_guard lock(registry_->lock);
    return !registry_->global.empty();
}

std::optional<MonitoredEvent> EventMonitors::deliverLocal(const MonitoredEvent& event) {
    std::vector<std::shared_ptr<LocalHandler>> handlers;
    {
        std::lock_guard lock(registry_->lock);
        handlers = matching(registry_->local, event.type);
    }
    std::optional<MonitoredEvent> current = event;
    for (const auto& handler : handlers) {
        current = (*handler)(*current);
        if (!current) {
            break;
        }
    }
    return current;
}

void EventMonitors::deliverGlobal(const MonitoredEvent& event) {
    std::vector<std::shared_ptr<GlobalHandler>> handlers;
    {
        std::lock_guard lock(registry_->lock);
        handlers = matching(registry_->global, event.type);
    }
    for (const auto& handler : handlers) {
        (*handler)(event);
    }
}

} // namespace tarvello::platform
