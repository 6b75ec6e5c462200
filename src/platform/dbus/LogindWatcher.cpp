#include "platform/dbus/LogindWatcher.h"

#include "platform/core/DispatchQueue.h"

#include <mutex>

namespace tarvello::platform {

namespace {

constexpr const char* managerPath = "/org/freedesktop/login1";
constexpr const char* managerInterface = "org.freedesktop.login1.Manager";
constexpr const char* sessionInterface = "org.freedesktop.login1.Session";
constexpr const char* propertiesInterface = "org.freedesktop.DBus.Properties";

} // namespace

// Shared with the delivery thread and the main-queue hops; closed when the watcher goes.
struct LogindWatcher::State {
    std::mutex mutex;
    Handler handler;
    std::optional<bool> sessionActive;

    void post(LogindEvent event) {
        MainQueue::async([weak = weakSelf, event] {
            auto self = weak.lock();
            if (!self) {
                return;
            }
            Handler handler;
            {
                std::lock_guard lock(self->mutex);
                handler = self->handler;
            }
            if (handler) {
                handler(event);
            }
        });
    }

    void activeChanged(bool active) {
        {
            std::lock_guard lock(mutex);
            if (sessionActive == active) {
                return;
            }
            sessionActive = active;
        }
        post(active ? LogindEvent::sessionDidBecomeActive : LogindEvent::sessionDidResignActive);
    }

    std::weak_ptr<State> weakSelf;
};

std::unique_ptr<LogindWatcher> LogindWatcher::start(std::shared_ptr<DBusConnection> systemBus,
                                                    Handler handler) {
    if (!systemBus) {
        return nullptr;
    }
    std::unique_ptr<LogindWatcher> watcher(new LogindWatcher());
    auto state = std::make_shared<State>();
    state->weakSelf = state;
    state->handler = std::move(handler);
    watcher->state_ = state;

    std::weak_ptr<State> weak = state;
    watcher->sleepWatch_ = systemBus->watchSignal(
        {service, managerPath, managerInterface, "PrepareForSleep"},
        [weak](const DBusSignal& signal) {
            auto self = weak.lock();
            if (!self || signal.arguments.empty()) {
                return;
            }
            if (auto sleeping = signal.arguments.front().boolean()) {
                self->post(*sleeping ? LogindEvent::willSleep : LogindEvent::didWake);
            }
        });
    if (!watcher->sleepWatch_) {
        return nullptr;
    }

    // "auto" is the caller's own session, else the user's graphical one.
    auto session = systemBus->call(
        {service, managerPath, managerInterface, "GetSession", {std::string("auto")}}, callTimeout);
    if (!session.succeeded() || session.values.empty() || !session.values.front().text()) {
        return watcher;
    }
    auto path = *session.values.front().text();
    watcher->sessionPath_ = path;
    std::weak_ptr<DBusConnection> weakBus = systemBus;
    watcher->sessionWatch_ = systemBus->watchSignal(
        {service, path, propertiesInterface, "PropertiesChanged"},
        [weak, weakBus, path](const DBusSignal& signal) {
            auto self = weak.lock();
            if (!self || signal.arguments.size() < 2 ||
                signal.arguments[0].text() != std::optional<std::string>(sessionInterface)) {
                return;
            }
            if (auto active = signal.arguments[1].member("Active")) {
                if (auto value = active->boolean()) {
                    self->activeChanged(*value);
                }
                return;
            }
            // Invalidated without a value: ask for it.
            auto invalidated = signal.arguments.size() > 2 ? signal.arguments[2].array() : nullptr;
            if (!invalidated) {
                return;
            }
            for (const auto& name : *invalidated) {
                if (name.text() == std::optional<std::string>("Active")) {
                    auto bus = weakBus.lock();
                    auto value =
                        bus ? bus->property(service, path, sessionInterface, "Active", callTimeout)
                            : std::nullopt;
                    if (value && value->boolean()) {
                        self->activeChanged(*value->boolean());
                    }
                    return;
                }
            }
        });
    if (auto active = systemBus->property(service, path, sessionInterface, "Active", callTimeout);
        active && active->boolean()) {
        std::lock_guard lock(state->mutex);
        if (!state->sessionActive) {
            state->sessionActive = active->boolean();
        }
    }
    return watcher;
}

LogindWatcher::~LogindWatcher() {
    sessionWatch_.reset();
    sleepWatch_.reset();
    if (state_) {
        std::lock_guard lock(state_->mutex);
        state_->handler = nullptr;
    }
}

} // namespace tarvello::platform
