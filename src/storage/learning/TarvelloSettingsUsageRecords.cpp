#include "storage/learning/TarvelloSettingsUsageRecords.h"

namespace tarvello::TarvelloSettings {

namespace {
LauncherApplicationUsageRecorder& recorder() {
    return LauncherApplicationUsageRecorder::shared();
}
} // namespace

std::shared_ptr<TarvelloSettingsDatabase> settingsDatabase() {
    return recorder().settingsDatabase();
}

void recordApplicationUse(const platform::RunningApplication& application) {
    recorder().recordApplicationUse(application);
}

void recordApplicationActivation(const platform::RunningApplication& application) {
    recorder().recordApplicationActivation(application);
}

void recordLauncherApplicationLaunch(std::string_view applicationURL) {
    recorder().recordLauncherApplicationLaunch(applicationURL);
}

void recordLauncherApplicationItemLaunch(const LauncherApplicationItem& item) {
    recorder().recordLauncherApplicationItemLaunch(item);
}

LauncherApplicationUsageTable
launcherApplicationUsageForURLs(const std::vector<std::string>& urls) {
    return recorder().launcherApplicationUsageForURLs(urls);
}

LauncherApplicationUsageTable
launcherApplicationUsageForItems(const std::vector<LauncherApplicationItem>& items) {
    return recorder().launcherApplicationUsageForItems(items);
}

LauncherApplicationUsageTable
launcherApplicationUsageForSelectionKeys(const std::map<std::string, std::set<std::string>>& keys) {
    return recorder().launcherApplicationUsageForSelectionKeys(keys);
}

void pruneLauncherApplicationUsage(const std::vector<LauncherApplicationItem>& items, bool force) {
    recorder().pruneLauncherApplicationUsage(items, force);
}

std::set<std::string> dockPinnedApplicationSelectionKeys() {
    return recorder().dockPinnedApplicationSelectionKeys();
}

void recordQuickLookAccess(std::string_view fileURL) {
    recorder().recordQuickLookAccess(fileURL);
}

void forgetQuickLookAccess(std::string_view fileURL) {
    recorder().forgetQuickLookAccess(fileURL);
}

} // namespace tarvello::TarvelloSettings
