#include "platform/dbus/DBusSignalReceiver.h"

#include "platform/dbus/DBusQtValues.h"

namespace tarvello::platform {

void DBusSignalReceiver::deliver(const QDBusMessage& message) {
    DBusSignal signal;
    signal.sender = message.service().toStdString();
    signal.path = message.path().toStdString();
    for (const auto& argument : message.arguments()) {
        signal.arguments.push_back(dbusValueFromVariant(argument));
    }
    std::lock_guard lock(mutex_);
    if (handler_) {
        handler_(signal);
    }
}

} // namespace tarvello::platform
