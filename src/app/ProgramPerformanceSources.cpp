#include "app/ProgramPerformanceSources.h"

#include "launcher/catalog/ApplicationBundleInformation.h"
#include "launcher/catalog/LauncherFolderHelpers.h"
#include "performance/sampling/linux/LinuxPerformanceSources.h"
#include "performance/sampling/linux/RunningApplicationMetadata.h"
#include "performance/views/PerformanceProcessIconCache.h"
#include "platform/dbus/BluezBatteries.h"
#include "platform/desktop/Desktop.h"
#include "platform/desktop/Workspace.h"
#include "platform/fs/StandardFolders.h"

#include <stdexcept>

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

// No bundle is opened in the user's Desktop, Documents or Downloads folder.
bool mayOpenBundle(const std::string& path) {
    return !isInsideDefaultUserFolder(path, platform::StandardFolders::home());
}

std::optional<platform::PropertyDictionary> bundleInformation(const std::string& path) {
    return mayOpenBundle(path) ? bundleInformationDictionary(path) : std::nullopt;
}

std::optional<std::string> bundleIdentifierAtPath(const std::optional<std::string>& path) {
    return path && mayOpenBundle(*path) ? bundleIdentifierOfBundle(*path) : std::nullopt;
}

RunningApplicationMetadata::Table runningApplicationMetadata() {
    try {
        return RunningApplicationMetadata::read(platform::Desktop::current().workspace(),
                                                bundleInformation);
    } catch (const std::logic_error&) {
        return {}; // no desktop installed
    }
}

std::vector<platform::RunningApplicationPtr> runningApplications() {
    try {
        return platform::Desktop::current().workspace().runningApplications();
    } catch (const std::logic_error&) {
        return {}; // no desktop installed
    }
}

} // namespace

void installProgramPerformanceSources() {
    PerformanceProcessIconCache::shared().setRunningApplicationsReader(runningApplications);
    LinuxPerformanceServices services;
    services.bluetoothBatteries = bluetoothServiceBatteries;
    services.processes.readRunningApplicationMetadata = runningApplicationMetadata;
    services.processes.bundleIdentifierAtPath = bundleIdentifierAtPath;
    installLinuxPerformanceSources(std::move(services));
}

} // namespace tarvello
