#include "app/ProgramPerformanceSources.h"

#include "performance/sampling/linux/LinuxPerformanceSources.h"
#include "platform/dbus/BluezBatteries.h"

namespace tarvello {

namespace {

constexpr double bluetoothServiceTimeout = 5;

// Runs on the Bluetooth reader's own queue, once a minute at most: a connection per run costs
// nothing worth keeping, and a bus that appears later is found.
std::optional<std::vector<PerformanceBluetoothBatteryReading>> bluetoothServiceBatteries() {
    auto bus = platform::DBusConnection::open(platform::DBusConnection::Bus::system);
    if (!bus) {
        return std::nullopt;
    }
    auto levels = platform::readBluezBatteryLevels(*bus, bluetoothServiceTimeout);
    if (!levels) {
        return std::nullopt;
    }
    std::vector<PerformanceBluetoothBatteryReading> readings;
    for (const auto& level : *levels) {
        readings.push_back({level.name.empty() ? "Bluetooth Device" : level.name,
                            static_cast<double>(level.percentage)});
    }
    return readings;
}

} // namespace

void installProgramPerformanceSources() {
    LinuxPerformanceServices services;
    services.bluetoothBatteries = bluetoothServiceBatteries;
    installLinuxPerformanceSources(std::move(services));
}

} // namespace tarvello
