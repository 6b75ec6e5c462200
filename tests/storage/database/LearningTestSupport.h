#pragma once

#include "SettingsDatabaseFixture.h"

#include "platform/core/Clock.h"
#include "platform/core/TestScheduler.h"

#include <set>
#include <string>

namespace tarvello::testing {

// The store with learning rows read back the way the Launcher sees them, at a fixed wall clock.
class LearningFixture : public SettingsDatabaseFixture {
protected:
    using Usage = TarvelloSettingsDatabase::ApplicationUsage;
    static constexpr double day = 86400;

    LearningFixture() { env.scheduler().setWallClock(platform::Date{800000000}); }

    static platform::Date now() { return platform::Clock::current().now(); }
    static platform::Date at(double secondsSinceReferenceDate) {
        return platform::Date{secondsSinceReferenceDate};
    }

    TarvelloSettingsDatabase::ApplicationUsageTable
    load(std::optional<std::set<std::string>> keys = std::nullopt) {
        return onQueue([&] { return database->loadApplicationUsageRecords(keys); });
    }
    std::optional<Usage> usage(const std::string& key) {
        auto records = load();
        auto found = records.find(key);
        return found == records.end() ? std::nullopt : std::optional<Usage>(found->second);
    }
    bool prune(const std::set<std::string>& current, bool immediately) {
        return onQueue([&] { return database->pruneApplicationUsage(current, immediately); });
    }
    // A usage row of `key` with the given raw column values.
    void insertUsageRow(const std::string& key, const std::string& count,
                        const std::string& lastUsedAt) {
        ASSERT_TRUE(prepare());
        auto token = protectedToken(key, ProtectedValueContext::applicationSelectionKey, true);
        auto sealed = sealProtectedValue(key, ProtectedValueContext::applicationSelectionKey, true);
        ASSERT_TRUE(token && sealed);
        insertRow("INSERT INTO launcher_application_usage VALUES (?, ?, " + count + ", " +
                      lastUsedAt + ")",
                  {*token, *sealed});
    }
    TarvelloSettingsDatabase::MenuCommandUsageCounts
    menuCounts(const std::unordered_set<LauncherMenuCommandUsageKey>& keys) {
        return database->loadMenuCommandUsage(keys);
    }
    // Every menu-command pair that opens, as "application|command".
    std::set<std::string> menuPairs() {
        std::set<std::string> pairs;
        for (const auto& key : onQueue([&] { return database->menuCommandUsage().readKeys(); })) {
            pairs.insert(key.applicationSelectionKey + "|" + key.commandKey);
        }
        return pairs;
    }
    std::string count(const std::string& table) { return scalar("SELECT COUNT(*) FROM " + table); }
};

} // namespace tarvello::testing
