#pragma once

#include "platform/dbus/DBusValue.h"

#include <QVariant>

// Between the bus library's own values and the toolkit's (only this library's sources and the
// tests' fake services include this).
namespace tarvello::platform {

DBusValue dbusValueFromVariant(const QVariant& variant);
QVariant variantFromDBusArgument(const DBusArgument& argument);

} // namespace tarvello::platform
