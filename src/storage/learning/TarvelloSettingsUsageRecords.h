#pragma once

#include "storage/learning/LauncherApplicationUsageRecorder.h"

// The settings namespace's front of learned usage, over the shared recorder. The recorders and
// the Quick Look notices are called on the main thread; look-ups and prunes from any thread not
// already on the database's queue.
namespace tarvello::TarvelloSettings {

std::shared_ptr<TarvelloSettingsDatabase> settingsDatabase();

void recordApplicationUse(const platform::RunningApplication& application);
void recordApplicationActivation(const platform::RunningApplication& application);
void recordLauncherApplicationLaunch(std::string_view applicationURL);
void recordLauncherApplicationItemLaunch(const LauncherApplicationItem& item);

LauncherApplicationUsageTable launcherApplicationUsageForURLs(const std::vector<std::string>& urls);
LauncherApplicationUsageTable
launcherApplicationUsageForItems(const std::vector<LauncherApplicationItem>& items);
LauncherApplicationUsageTable
launcherApplicationUsageForSelectionKeys(const std::map<std::string, std::set<std::string>>& keys);

void pruneLauncherApplicationUsage(const std::vector<LauncherApplicationItem>& items, bool force);

// Run synchronously on the recorder's "co.morvane.Tarvello.dock-selection-keys" queue.
std::set<std::string> dockPinnedApplicationSelectionKeys();

void recordQuickLookAccess(std::string_view fileURL);
void forgetQuickLookAccess(std::string_view fileURL);

} // namespace tarvello::TarvelloSettings
