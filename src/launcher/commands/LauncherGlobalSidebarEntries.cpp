#include "launcher/commands/LauncherGlobalSidebarEntries.h"

#include "launcher/commands/LauncherFileManagerName.h"
#include "launcher/files/LauncherFolderConfiguration.h"
#include "platform/core/UserDefaults.h"
#include "runtime/LaunchSwitches.h"

#include <algorithm>
#include <optional>

namespace tarvello {

namespace {

// A key stored twice keeps its first position.
LauncherSidebarOrderPositions storedOrderPositions() {
    LauncherSidebarOrderPositions positions;
    auto keys = platform::UserDefaults::standard().stringArray(launcherFileTabSidebarOrderKey);
    if (!keys) {
        return positions;
    }
    for (std::size_t index = 0; index < keys->size(); ++index) {
        positions.try_emplace((*keys)[index], index);
    }
    return positions;
}

std::optional<std::size_t> positionOf(const LauncherGlobalSidebarAction& action,
                                      const LauncherSidebarOrderPositions& positions) {
    auto key = action.sidebarOrderKey();
    if (!key) {
        return std::nullopt;
    }
    auto found = positions.find(*key);
    if (found == positions.end()) {
        return std::nullopt;
    }
    return found->second;
}

LauncherSidebarRow quickActionRow(LauncherQuickAction action) {
    return LauncherSidebarRow::globalAction(LauncherGlobalSidebarAction::quickAction(action));
}

} // namespace

std::vector<LauncherSidebarRow> launcherProtectedFolderAccessRows(bool isFilesTab) {
    if (!isFilesTab || isDemoModeEnabled() || launcherUnauthorizedDefaultFolderURLs().empty()) {
        return {};
    }
    return {quickActionRow(LauncherQuickAction::protectedFolderAccess)};
}

std::vector<LauncherSidebarRow> launcherGlobalSidebarRows(LauncherContentTab tab) {
    if (tab == LauncherContentTab::applications) {
        // The two folders open in the file manager: without one they would do nothing.
        if (!launcherFileManagerName()) {
            return {quickActionRow(LauncherQuickAction::settings)};
        }
        return {quickActionRow(LauncherQuickAction::systemApplicationsFolder),
                quickActionRow(LauncherQuickAction::userApplicationsFolder),
                quickActionRow(LauncherQuickAction::settings)};
    }
    if (isDemoModeEnabled()) {
        return makeDemoLauncherSidebarFolderRows();
    }
    std::vector<LauncherGlobalSidebarEntry> entries;
    for (auto& folder : readLauncherUserFolderURLs()) {
        entries.emplace_back(entries.size(),
                             LauncherGlobalSidebarAction::userFolder(std::move(folder)));
    }
    sortGlobalSidebarEntries(entries, storedOrderPositions());
    auto rows = launcherProtectedFolderAccessRows(true);
    for (auto& [index, action] : entries) {
        rows.push_back(LauncherSidebarRow::globalAction(std::move(action)));
    }
    rows.push_back(LauncherSidebarRow::globalAction(LauncherGlobalSidebarAction::addFolder()));
    return rows;
}

bool globalSidebarEntryPrecedes(const LauncherGlobalSidebarEntry& a,
                                const LauncherGlobalSidebarEntry& b,
                                const LauncherSidebarOrderPositions& positions) {
    const auto positionA = positionOf(a.second, positions);
    const auto positionB = positionOf(b.second, positions);
    if (positionA && positionB) {
        return *positionA < *positionB;
    }
    if (positionA || positionB) {
        return positionA.has_value();
    }
    return a.first < b.first;
}

void sortGlobalSidebarEntries(std::vector<LauncherGlobalSidebarEntry>& entries,
                              const LauncherSidebarOrderPositions& positions) {
    std::stable_sort(entries.begin(), entries.end(),
                     [&](const LauncherGlobalSidebarEntry& a, const LauncherGlobalSidebarEntry& b) {
                         return globalSidebarEntryPrecedes(a, b, positions);
                     });
}

std::vector<LauncherSidebarRow> makeDemoLauncherSidebarFolderRows() {
    const LauncherDemoSidebarFolder folders[] = {
        {"Product Assets", "Product launch", "photo.on.rectangle.angled"},
        {"Release Kit", "Shared project folder", "folder.fill"},
        {"Screenshots", "Landing page capture", "camera.viewfinder"},
        {"Press Notes", "Prepared copy", "doc.text.fill"},
    };
    std::vector<LauncherSidebarRow> rows{LauncherSidebarRow::sectionHeader("Locations")};
    for (const auto& folder : folders) {
        rows.push_back(
            LauncherSidebarRow::globalAction(LauncherGlobalSidebarAction::demoFolder(folder)));
    }
    return rows;
}

} // namespace tarvello
