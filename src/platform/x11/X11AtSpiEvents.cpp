#include "platform/x11/X11AtSpiEvents.h"

#include "platform/atspi/AtSpiBus.h"
#include "platform/core/DispatchQueue.h"
#include "platform/desktop/AXNames.h"
#include "platform/x11/X11AtSpiElements.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tarvello::platform {

namespace {

constexpr const char* objectEvents = "org.a11y.atspi.Event.Object";
constexpr const char* menuOpened = "AXMenuOpened";
// A menu's record is read on the delivery thread: a short wait, or its event is let go.
constexpr double menuReadTimeout = 0.25;
// What a control that expanded hangs is read behind it, with a messaging timeout's patience.
constexpr double popoverReadTimeout = 2.0;

const DispatchQueue& expansionQueue() {
    static const DispatchQueue queue("tarvello.atspi.expansions", DispatchQueue::Kind::serial,
                                     QualityOfService::utility);
    return queue;
}

// Toolkits send only the events some client asked the registry for: each kind's events.
constexpr std::pair<AXEventKinds, const char*> registeredEvents[] = {
    {AXEventKind::focus, "object:state-changed:focused"},
    {AXEventKind::menus, "object:state-changed:showing"},
    {AXEventKind::menus, "object:state-changed:expanded"},
    {AXEventKind::names, "object:property-change:accessible-name"},
    {AXEventKind::values, "object:property-change:accessible-value"},
    {AXEventKind::values, "object:text-changed"},
    {AXEventKind::children, "object:children-changed"},
    {AXEventKind::selection, "object:selection-changed"}};

DBusMethodCall registryCall(const char* method, const char* event) {
    std::vector<DBusArgument> arguments{std::string(event)};
    if (std::string_view(method) == "RegisterEvent") {
        arguments.emplace_back(std::vector<std::string>{});
        arguments.emplace_back(std::string());
    }
    return {"org.a11y.atspi.Registry", "/org/a11y/atspi/registry", "org.a11y.atspi.Registry",
            method, std::move(arguments)};
}

constexpr const char* watchedMembers[] = {"StateChanged", "PropertyChange", "TextChanged",
                                          "ChildrenChanged", "SelectionChanged"};

// The notification for a signal of the object-event interface; null for none.
const char* notificationOf(std::string_view member, const DBusSignal& signal) {
    auto detail =
        signal.arguments.empty() ? std::string() : signal.arguments[0].text().value_or("");
    auto first = signal.arguments.size() > 1 ? signal.arguments[1].integer().value_or(0) : 0;
    if (member == "StateChanged") {
        if (detail == "showing" || detail == "expanded") {
            return first == 1 ? menuOpened : nullptr;
        }
        return detail == "focused" && first == 1 ? AXNotification::focusedUIElementChanged
                                                 : nullptr;
    }
    if (member == "PropertyChange") {
        if (detail == "accessible-name") {
            return AXNotification::titleChanged;
        }
        return detail == "accessible-value" ? AXNotification::valueChanged : nullptr;
    }
    if (member == "ChildrenChanged") {
        if (detail.starts_with("add")) {
            return AXNotification::created;
        }
        return detail.starts_with("remove") ? AXNotification::uiElementDestroyed : nullptr;
    }
    if (member == "SelectionChanged") {
        return AXNotification::selectedChildrenChanged;
    }
    return member == "TextChanged" ? AXNotification::valueChanged : nullptr;
}

AXEventKinds kindOf(std::string_view notification) {
    if (notification == menuOpened) {
        return AXEventKind::menus;
    }
    if (notification == AXNotification::focusedUIElementChanged) {
        return AXEventKind::focus;
    }
    if (notification == AXNotification::titleChanged) {
        return AXEventKind::names;
    }
    if (notification == AXNotification::valueChanged) {
        return AXEventKind::values;
    }
    return notification == AXNotification::selectedChildrenChanged ? AXEventKind::selection
                                                                   : AXEventKind::children;
}

// A child added or removed is what its parent's event is about.
std::optional<AtSpiReference> childOf(std::string_view member, const DBusSignal& signal) {
    if (member != "ChildrenChanged" || signal.arguments.size() < 4) {
        return std::nullopt;
    }
    return AtSpiReference::from(signal.arguments[3]);
}

} // namespace

AXEventSubscription X11AtSpiEventInterest::subscribe(int processIdentifier, AXEventKinds kinds) {
    std::uint64_t key = 0;
    {
        std::lock_guard lock(mutex_);
        auto before = kindsLocked();
        key = next_++;
        held_.emplace(key, std::pair(processIdentifier, kinds));
        if (changed_ && kindsLocked() != before) {
            changed_(kindsLocked());
        }
    }
    return AXEventSubscription([weak = weak_from_this(), key] {
        if (auto interest = weak.lock()) {
            interest->end(key);
        }
    });
}

void X11AtSpiEventInterest::end(std::uint64_t key) {
    std::lock_guard lock(mutex_);
    auto before = kindsLocked();
    held_.erase(key);
    if (changed_ && kindsLocked() != before) {
        changed_(kindsLocked());
    }
}

AXEventKinds X11AtSpiEventInterest::kindsLocked() const {
    AXEventKinds kinds = 0;
    for (const auto& [key, held] : held_) {
        kinds |= held.second;
    }
    return kinds;
}

AXEventKinds X11AtSpiEventInterest::kinds() const {
    std::lock_guard lock(mutex_);
    return kindsLocked();
}

bool X11AtSpiEventInterest::wants(AXEventKinds kind, int processIdentifier) const {
    std::lock_guard lock(mutex_);
    return std::any_of(held_.begin(), held_.end(), [&](const auto& entry) {
        auto [process, kinds] = entry.second;
        return (kinds & kind) != 0 && (process == 0 || process == processIdentifier);
    });
}

void X11AtSpiEventInterest::listen(const void* owner, Changed changed) {
    std::lock_guard lock(mutex_);
    owner_ = owner;
    changed_ = std::move(changed);
    changed_(kindsLocked());
}

void X11AtSpiEventInterest::stopListening(const void* owner) {
    std::lock_guard lock(mutex_);
    if (owner_ == owner) {
        owner_ = nullptr;
        changed_ = nullptr;
    }
}

struct X11AtSpiEvents::Shared {
    std::shared_ptr<AtSpiBus> bus;
    X11AtSpiElements* elements = nullptr;
    std::shared_ptr<X11AtSpiEventInterest> interest;
    AXEventKinds registered = 0; // under the interest's lock
    Deliver deliver;
    std::mutex mutex;
    bool alive = true;
    std::map<int, std::uint64_t> lastFocused;
    std::map<int, AtSpiReference> lastFocusedObject;

    static std::optional<std::string> roleNameOf(const AtSpiBus& bus, const AtSpiReference& object,
                                                 double timeout) {
        auto reply = bus.call(object, "org.a11y.atspi.Accessible", "GetRoleName", {}, timeout);
        return reply.values.empty() ? std::nullopt : reply.values.front().text();
    }
    std::optional<std::string> roleNameOf(const AtSpiReference& object) const {
        return roleNameOf(*bus, object, menuReadTimeout);
    }

    // The menu element of an object come on show; none for anything but a menu. A menu that a
    // menu bar item or a submenu item opens is the item's menu element.
    std::optional<std::uint64_t> menuElement(std::uint64_t token, const AtSpiReference& object) {
        auto role = roleNameOf(object);
        if (role == "popup menu") {
            return token;
        }
        if (role != "menu") {
            return std::nullopt;
        }
        auto entry = elements->entry(token);
        auto parentRole = entry ? entry->parentRoleName : std::string();
        if (parentRole.empty()) {
            auto parent =
                bus->property(object, "org.a11y.atspi.Accessible", "Parent", menuReadTimeout);
            auto reference = parent ? AtSpiReference::from(*parent) : std::nullopt;
            parentRole = reference ? roleNameOf(*reference).value_or("") : std::string();
        }
        bool opensFromItem =
            parentRole == "menu bar" || parentRole == "menu" || parentRole == "popup menu";
        return opensFromItem ? X11AtSpiElements::menuKind | (token & ((1ull << 40) - 1)) : token;
    }

    // Tells the opening of the popover menu a control hangs on show as it expands, where a
    // toolkit that places objects relative to their window (GTK 4) tells it so and no other
    // way; other toolkits tell the menu's own coming on show. The toolkit is busy showing the
    // popover: it is asked behind the delivery thread, with time to answer.
    static void tellExpandedMenu(const std::shared_ptr<Shared>& self, int pid,
                                 const AtSpiReference& object, std::uint64_t windowToken) {
        expansionQueue().async(
            [weak = std::weak_ptr<Shared>(self), bus = self->bus, pid, object, windowToken] {
                if (!bus->placesRelativeToWindow(object.bus, popoverReadTimeout)) {
                    return;
                }
                auto children = atSpiReferencesIn(bus->call(object, "org.a11y.atspi.Accessible",
                                                            "GetChildren", {}, popoverReadTimeout));
                for (const auto& child : children) {
                    auto role = roleNameOf(*bus, child, popoverReadTimeout);
                    if (role != "menu" && role != "popup menu") {
                        continue;
                    }
                    // Tokens are handed out on the main queue, where the elements end.
                    MainQueue::async([weak, pid, child, windowToken] {
                        if (auto shared = weak.lock(); shared && shared->alive) {
                            auto token = shared->elements->tokenOf(pid, child, windowToken);
                            shared->deliver({X11DesktopEvent::Kind::accessibility, menuOpened, pid,
                                             token, nullptr});
                        }
                    });
                    return;
                }
            });
    }

    // Under the interest's lock, so that the registry hears the changes in their order. Not
    // waited for: nothing reads the registry's answers, and a later question to it is answered
    // after them.
    void registerWanted(AXEventKinds wanted) {
        // Focus moves are always asked for, at the pace of a person's clicks and tabs: GTK
        // takes the focused state from its widgets while another client holds the keyboard,
        // so a layer that starts under its trigger's grab learns the focus only from them.
        wanted |= AXEventKind::focus;
        std::vector<DBusMethodCall> calls;
        for (auto [kind, event] : registeredEvents) {
            bool now = (wanted & kind) != 0;
            if (now != ((registered & kind) != 0)) {
                calls.push_back(registryCall(now ? "RegisterEvent" : "DeregisterEvent", event));
            }
        }
        registered = wanted;
        if (!calls.empty()) {
            bus->connection().sendAll(calls);
        }
    }

    // On the bus's delivery thread.
    void handle(const std::shared_ptr<Shared>& self, std::string_view member,
                const DBusSignal& signal) {
        const char* name = notificationOf(member, signal);
        if (!name || signal.sender.empty()) {
            return;
        }
        auto pid = bus->processOf(signal.sender, 1.0);
        if (!pid) {
            return;
        }
        const AtSpiReference object{signal.sender, signal.path};
        bool isFocus = name == std::string_view(AXNotification::focusedUIElementChanged);
        if (isFocus) {
            std::lock_guard lock(mutex);
            lastFocusedObject[*pid] = object;
        }
        // Registrations are for every application: one nobody asked about is let go here.
        if (!interest->wants(kindOf(name), *pid)) {
            return;
        }
        auto token = elements->tokenOf(*pid, object, 0);
        // The record and children kept of the object are stale now.
        elements->forgetNode(token);
        // Whatever comes on show says so; only a menu's opening is told.
        if (name == std::string_view(menuOpened)) {
            if (signal.arguments[0].text() == "expanded") {
                auto entry = elements->entry(token);
                tellExpandedMenu(self, *pid, object, entry ? entry->windowToken : 0);
                return;
            }
            auto menu = menuElement(token, object);
            if (!menu) {
                return;
            }
            token = *menu;
        }
        if (auto child = childOf(member, signal)) {
            auto parent = elements->entry(token);
            token = elements->tokenOf(*pid, *child, parent ? parent->windowToken : 0);
            elements->forgetNode(token);
        }
        if (isFocus) {
            std::lock_guard lock(mutex);
            // Qt announces each focus twice.
            if (std::exchange(lastFocused[*pid], token) == token) {
                return;
            }
        }
        X11DesktopEvent event{X11DesktopEvent::Kind::accessibility, name, *pid, token, nullptr};
        MainQueue::async([weak = std::weak_ptr<Shared>(self), event] {
            if (auto shared = weak.lock(); shared && shared->alive) {
                shared->deliver(event);
            }
        });
    }
};

X11AtSpiEvents::X11AtSpiEvents(std::shared_ptr<AtSpiBus> bus, X11AtSpiElements& elements,
                               std::shared_ptr<X11AtSpiEventInterest> interest, Deliver deliver)
    : shared_(std::make_shared<Shared>()), interest_(std::move(interest)) {
    shared_->bus = std::move(bus);
    shared_->elements = &elements;
    shared_->interest = interest_;
    shared_->deliver = std::move(deliver);
    for (const char* member : watchedMembers) {
        auto watch = shared_->bus->connection().watchSignal(
            {"", "", objectEvents, member},
            [weak = std::weak_ptr<Shared>(shared_), member](const DBusSignal& signal) {
                if (auto shared = weak.lock()) {
                    shared->handle(shared, member, signal);
                }
            });
        if (watch) {
            watches_.push_back(std::move(watch));
        }
    }
    if (watches_.empty()) {
        return;
    }
    interest_->listen(shared_.get(), [weak = std::weak_ptr<Shared>(shared_)](AXEventKinds wanted) {
        if (auto shared = weak.lock()) {
            shared->registerWanted(wanted);
        }
    });
}

X11AtSpiEvents::~X11AtSpiEvents() {
    // The registry forgets a connection's registrations as it closes; a bus that hung up hears
    // nothing more.
    interest_->stopListening(shared_.get());
    watches_.clear();
    shared_->alive = false;
}

std::optional<AtSpiReference> X11AtSpiEvents::lastFocusedObject(int processIdentifier) const {
    std::lock_guard lock(shared_->mutex);
    auto found = shared_->lastFocusedObject.find(processIdentifier);
    return found == shared_->lastFocusedObject.end() ? std::nullopt : std::optional(found->second);
}

} // namespace tarvello::platform
