#include "storage/database/TarvelloSettingsDatabase.h"

namespace tarvello {

void TarvelloSettingsDatabase::recordMenuCommandUsage(std::string_view applicationKey,
                                                      std::string_view commandKey) {
    queue_.sync([&] {
        keepUse({PendingUse::Kind::menuCommand, std::string(applicationKey),
                 std::string(commandKey), platform::Date{}});
        writePendingUses();
    });
}

void TarvelloSettingsDatabase::removeMenuCommandUsage(std::string_view applicationKey,
                                                      std::string_view commandKey) {
    if (!prepareIfNeeded()) {
        return;
    }
    menuCommandUsage_.deleteRows({{std::string(applicationKey), std::string(commandKey)}},
                                 "remove launcher menu command usage");
}

TarvelloSettingsDatabase::MenuCommandUsageCounts TarvelloSettingsDatabase::loadMenuCommandUsage(
    const std::unordered_set<LauncherMenuCommandUsageKey>& keys) {
    if (keys.empty()) {
        return {};
    }
    return queue_.sync([&]() -> MenuCommandUsageCounts {
        if (!prepareIfNeeded()) {
            return {};
        }
        return menuCommandUsage_.counts(keys);
    });
}

void TarvelloSettingsDatabase::pruneMenuCommandUsage(
    std::string_view applicationKey, const std::unordered_set<LauncherMenuCommandUsageKey>& keys) {
    std::unordered_set<LauncherMenuCommandUsageKey> kept;
    for (const auto& key : keys) {
        if (key.applicationSelectionKey == applicationKey) {
            kept.insert(key);
        }
    }
    if (applicationKey.empty() || kept.empty()) {
        return;
    }
    queue_.sync([&] {
        if (!prepareIfNeeded() || !canWriteProtectedLearningData()) {
            return;
        }
        std::vector<LauncherMenuCommandUsageKey> stale;
        for (auto& key : menuCommandUsage_.readKeys()) {
            if (key.applicationSelectionKey == applicationKey && !kept.contains(key)) {
                stale.push_back(std::move(key));
            }
        }
        menuCommandUsage_.deleteRows(stale, "prune launcher menu command usage");
    });
}

bool TarvelloSettingsDatabase::pruneMenuCommandUsageForMissingApplications(
    const std::set<std::string>& keptKeys) {
    return menuCommandUsage_.pruneForMissingApplications(keptKeys);
}

} // namespace tarvello
