#include "platform/dbus/BluezBatteries.h"

namespace tarvello::platform {

namespace {

std::optional<std::string> textMember(const DBusValue* interface, std::string_view name) {
    auto value = interface ? interface->member(name) : nullptr;
    return value ? value->text() : std::nullopt;
}

} // namespace

std::vector<BluezBatteryLevel> bluezBatteryLevels(const DBusValue& managedObjects) {
    std::vector<BluezBatteryLevel> levels;
    auto objects = managedObjects.dictionary();
    if (!objects) {
        return levels;
    }
    for (const auto& [path, interfaces] : *objects) {
        auto battery = interfaces.member("org.bluez.Battery1");
        auto percentage = battery ? battery->member("Percentage") : nullptr;
        auto value = percentage ? percentage->integer() : std::nullopt;
        if (!value || *value < 0 || *value > 100) {
            continue;
        }
        auto device = interfaces.member("org.bluez.Device1");
        auto name = textMember(device, "Alias");
        if (!name || name->empty()) {
            name = textMember(device, "Name");
        }
        levels.push_back({path, name.value_or(""), static_cast<std::uint8_t>(*value)});
    }
    return levels;
}

std::optional<std::vector<BluezBatteryLevel>> readBluezBatteryLevels(const DBusConnection& bus,
                                                                     double timeoutSeconds) {
    auto reply =
        bus.call({"org.bluez", "/", "org.freedesktop.DBus.ObjectManager", "GetManagedObjects", {}},
                 timeoutSeconds);
    if (!reply.succeeded() || reply.values.empty()) {
        return std::nullopt;
    }
    return bluezBatteryLevels(reply.values.front());
}

} // namespace tarvello::platform
