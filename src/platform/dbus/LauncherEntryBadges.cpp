#include "platform/dbus/LauncherEntryBadges.h"

#include "platform/core/Log.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <string_view>
#include <utility>

namespace tarvello::platform {

namespace {

constexpr std::string_view applicationScheme = "application://";
constexpr const char* busService = "org.freedesktop.DBus";

struct Entry {
    LauncherEntryBadge badge;
    std::string sender;
    bool senderLeft = false;
};

} // namespace

std::optional<std::string> LauncherEntryBadge::label() const {
    if (countVisible) {
        return std::to_string(count);
    }
    return urgent ? std::optional<std::string>("!") : std::nullopt;
}

// Shared with the delivery thread; the handler is closed when the badges go.
struct LauncherEntryBadges::State {
    mutable std::mutex mutex;
    std::map<std::string, Entry, std::less<>> entries;
    ChangeHandler handler;
    RunningCheck isRunning;

    bool runs(const std::string& desktopId) const { return isRunning && isRunning(desktopId); }

    void update(const DBusSignal& signal) {
        auto address = signal.arguments.empty() ? std::nullopt : signal.arguments[0].text();
        const auto* properties =
            signal.arguments.size() > 1 ? signal.arguments[1].dictionary() : nullptr;
        if (!address || !address->starts_with(applicationScheme) ||
            address->size() == applicationScheme.size() || !properties) {
            Log::component("Badges", "ignored an update that names no application: \"" +
                                         address.value_or("") + "\"");
            return;
        }
        auto id = address->substr(applicationScheme.size());
        std::unique_lock lock(mutex);
        auto& entry = entries[id];
        auto before = entry.badge.label();
        entry.sender = signal.sender;
        entry.senderLeft = false;
        if (auto count = properties->find("count"); count != properties->end()) {
            entry.badge.count = count->second.integer().value_or(entry.badge.count);
        }
        if (auto visible = properties->find("count-visible"); visible != properties->end()) {
            entry.badge.countVisible = visible->second.boolean().value_or(entry.badge.countVisible);
        }
        if (auto urgent = properties->find("urgent"); urgent != properties->end()) {
            entry.badge.urgent = urgent->second.boolean().value_or(entry.badge.urgent);
        }
        if (entry.badge.label() != before) {
            notify(std::move(lock), {id});
        }
    }

    void senderGone(const std::string& sender) {
        dropWhere([&](const std::string& id, Entry& entry) {
            if (entry.sender != sender) {
                return false;
            }
            entry.senderLeft = true;
            return !runs(id);
        });
    }

    void ended(const std::vector<std::string>& desktopIds) {
        dropWhere([&](const std::string& id, const Entry& entry) {
            return entry.senderLeft &&
                   std::find(desktopIds.begin(), desktopIds.end(), id) != desktopIds.end();
        });
    }

    template <class Drop>
    void dropWhere(Drop drop) {
        std::vector<std::string> changed;
        std::unique_lock lock(mutex);
        for (auto each = entries.begin(); each != entries.end();) {
            if (!drop(each->first, each->second)) {
                ++each;
                continue;
            }
            if (each->second.badge.label()) {
                changed.push_back(each->first);
            }
            each = entries.erase(each);
        }
        if (!changed.empty()) {
            notify(std::move(lock), changed);
        }
    }

    // Outside the lock, so that the handler may read the badges.
    void notify(std::unique_lock<std::mutex> lock, const std::vector<std::string>& changed) {
        auto call = handler;
        lock.unlock();
        if (call) {
            call(changed);
        }
    }
};

std::unique_ptr<LauncherEntryBadges>
LauncherEntryBadges::start(std::shared_ptr<DBusConnection> sessionBus, ChangeHandler handler,
                           RunningCheck isRunning) {
    if (!sessionBus) {
        return nullptr;
    }
    std::unique_ptr<LauncherEntryBadges> badges(new LauncherEntryBadges());
    badges->state_ = std::make_shared<State>();
    badges->state_->handler = std::move(handler);
    badges->state_->isRunning = std::move(isRunning);
    std::weak_ptr<State> weak = badges->state_;
    badges->updates_ =
        sessionBus->watchSignal({"", "", interface, "Update"}, [weak](const DBusSignal& signal) {
            if (auto state = weak.lock()) {
                state->update(signal);
            }
        });
    // (name, old owner, new owner): a unique name with no new owner has left the bus.
    badges->owners_ = sessionBus->watchSignal(
        {busService, "/org/freedesktop/DBus", busService, "NameOwnerChanged"},
        [weak](const DBusSignal& signal) {
            auto state = weak.lock();
            if (!state || signal.arguments.size() < 3) {
                return;
            }
            auto name = signal.arguments[0].text();
            auto owner = signal.arguments[2].text();
            if (name && name->starts_with(':') && owner && owner->empty()) {
                state->senderGone(*name);
            }
        });
    if (!badges->updates_ || !badges->owners_) {
        return nullptr;
    }
    return badges;
}

LauncherEntryBadges::~LauncherEntryBadges() {
    updates_.reset();
    owners_.reset();
    if (state_) {
        std::lock_guard lock(state_->mutex);
        state_->handler = nullptr;
    }
}

std::optional<LauncherEntryBadge> LauncherEntryBadges::badge(const std::string& desktopId) const {
    std::lock_guard lock(state_->mutex);
    auto found = state_->entries.find(desktopId);
    return found == state_->entries.end() ? std::nullopt : std::optional(found->second.badge);
}

void LauncherEntryBadges::applicationsEnded(const std::vector<std::string>& desktopIds) {
    state_->ended(desktopIds);
}

} // namespace tarvello::platform
