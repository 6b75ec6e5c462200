#pragma once

#include "platform/dbus/DBusConnection.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tarvello::platform {

// A Bluetooth device whose battery the Bluetooth service reports.
struct BluezBatteryLevel {
    std::string path;
    // The device's alias (the name the user gave it, else its own), else its name; may be empty.
    std::string name;
    std::uint8_t percentage = 0;

    bool operator==(const BluezBatteryLevel&) const = default;
};

// Every object of org.bluez with a battery (org.bluez.Battery1 "Percentage"), in path order.
// None when the service does not answer within the time-out.
std::optional<std::vector<BluezBatteryLevel>> readBluezBatteryLevels(const DBusConnection& bus,
                                                                     double timeoutSeconds);

// The same over a GetManagedObjects answer.
std::vector<BluezBatteryLevel> bluezBatteryLevels(const DBusValue& managedObjects);

} // namespace tarvello::platform
