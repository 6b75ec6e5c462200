#pragma once

#include "platform/dbus/DBusConnection.h"

#include <QDBusMessage>
#include <QObject>

#include <memory>
#include <mutex>

namespace tarvello::platform {

// Lives on a connection's delivery thread and hands each matching signal to its handler until
// the watch that owns it is closed.
class DBusSignalReceiver final : public QObject {
    Q_OBJECT

public:
    explicit DBusSignalReceiver(DBusSignalHandler handler) : handler_(std::move(handler)) {}

    // After this returns no delivery is running and none will start.
    void close() {
        std::lock_guard lock(mutex_);
        handler_ = nullptr;
    }

public Q_SLOTS:
    void deliver(const QDBusMessage& message);

private:
    std::mutex mutex_;
    DBusSignalHandler handler_;
};

} // namespace tarvello::platform
