#pragma once

#include "launcher/catalog/LauncherApplicationItem.h"
#include "launcher/catalog/LauncherApplicationUsageProvider.h"
#include "platform/core/Date.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/ServiceSlot.h"
#include "platform/desktop/RunningApplication.h"
#include "storage/database/TarvelloSettingsDatabase.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace tarvello {

// The last usage write: one application's keys and when they were written.
struct LauncherApplicationUsageWrite {
    std::set<std::string> selectionKeys;
    platform::Date recordedAt;
};

// What a Quick Look preview found before it touched the file.
struct QuickLookAccessRecord {
    double originalAccessAt = -1; // seconds since the reference date; -1 for none
    double previewRecordedAt = 0;
};

// Turns application events into usage writes and answers usage look-ups, over the settings
// database. One per process (`shared`), behind the `TarvelloSettings` functions; each piece of
// state has its serial queue, entered only synchronously from outside it, and the database is
// entered only after a queue block has returned.
class LauncherApplicationUsageRecorder final
    : public std::enable_shared_from_this<LauncherApplicationUsageRecorder> {
public:
    static constexpr double duplicateWriteInterval = 2;
    static constexpr double dockPinnedKeysLifetime = 2;
    static constexpr std::size_t quickLookAccessLimit = 256;

    using DatabaseSource = std::function<std::shared_ptr<TarvelloSettingsDatabase>()>;
    explicit LauncherApplicationUsageRecorder(DatabaseSource database = defaultDatabase);

    static LauncherApplicationUsageRecorder& shared();
    static std::shared_ptr<LauncherApplicationUsageRecorder> sharedPointer();
    static platform::ServiceSlot<LauncherApplicationUsageRecorder>& serviceSlot();
    static std::shared_ptr<TarvelloSettingsDatabase> defaultDatabase();

    std::shared_ptr<TarvelloSettingsDatabase> settingsDatabase() const;
    const platform::DispatchQueue& usageRecordsQueue() const { return usageRecordsQueue_; }
    const platform::DispatchQueue& dockSelectionKeysQueue() const {
        return dockSelectionKeysQueue_;
    }

    void recordApplicationUse(const platform::RunningApplication& application);
    void recordApplicationActivation(const platform::RunningApplication& application);
    void recordLauncherApplicationLaunch(std::string_view applicationURL);
    void recordLauncherApplicationItemLaunch(const LauncherApplicationItem& item);

    // Every stored usage row by its key, read once and kept until usage changes; a change read
    // again on `learnedUsageQueue()` right after it, so that readers find it in memory.
    std::shared_ptr<const LauncherApplicationUsageTable> learnedUsage();
    // After anything else changed the stored usage. The settings database reports its decay,
    // resets and imports here by itself once usage has been read from it.
    void learnedUsageChanged();
    const platform::DispatchQueue& learnedUsageQueue() const { return learnedUsageQueue_; }

    LauncherApplicationUsageTable
    launcherApplicationUsageForURLs(const std::vector<std::string>& urls);
    LauncherApplicationUsageTable
    launcherApplicationUsageForItems(const std::vector<LauncherApplicationItem>& items);
    LauncherApplicationUsageTable launcherApplicationUsageForSelectionKeys(
        const std::map<std::string, std::set<std::string>>& keys);

    void pruneLauncherApplicationUsage(const std::vector<LauncherApplicationItem>& items,
                                       bool force);
    // After an archive import: the same forced prune, but an imported key whose application is
    // installed here (its bundle folder exists) counts as current, so applications outside the
    // catalog's folders keep the usage just imported.
    void pruneLauncherApplicationUsageAfterImport(const std::vector<LauncherApplicationItem>& items,
                                                  const std::set<std::string>& importedKeys);

    // Run on `dockSelectionKeysQueue()`.
    std::set<std::string> dockPinnedApplicationSelectionKeys();

    void recordQuickLookAccess(std::string_view fileURL);
    void forgetQuickLookAccess(std::string_view fileURL);
    std::optional<QuickLookAccessRecord> quickLookAccessRecord(std::string_view fileURL);

    // The key a write goes to: the application's own path when it is among the non-empty keys,
    // else the smallest of them in byte order; none when no key is left.
    static std::optional<std::string> primarySelectionKey(std::set<std::string> keys,
                                                          const std::string& ownPath);

    // Run on `usageRecordsQueue()`.
    bool shouldRecordApplicationUsage(const std::set<std::string>& keys, platform::Date now);

private:
    struct ApplicationKeys {
        std::set<std::string> keys;
        std::string ownPath;
    };
    enum class Write { launch, activation };

    static std::optional<ApplicationKeys>
    runningApplicationKeys(const platform::RunningApplication& application);
    void record(std::optional<ApplicationKeys> keys, Write kind);
    std::set<std::string> currentKeys(const std::vector<LauncherApplicationItem>& items) const;
    void prune(const std::set<std::string>& keys, bool force);
    void observeLearningDataChanges(const std::shared_ptr<TarvelloSettingsDatabase>& database);

    DatabaseSource database_;
    platform::DispatchQueue usageRecordsQueue_;
    platform::DispatchQueue learnedUsageQueue_;
    std::mutex learnedUsageMutex_;
    std::uint64_t learnedUsageGeneration_ = 0;
    std::uint64_t loadedUsageGeneration_ = 0;
    std::shared_ptr<const LauncherApplicationUsageTable> loadedUsage_;
    std::weak_ptr<TarvelloSettingsDatabase> loadedUsageDatabase_;
    std::weak_ptr<TarvelloSettingsDatabase> observedDatabase_;
    platform::DispatchQueue dockSelectionKeysQueue_;
    platform::DispatchQueue quickLookAccessQueue_;
    std::optional<LauncherApplicationUsageWrite> lastWrite_;
    std::optional<std::pair<std::set<std::string>, platform::Date>> dockPinnedKeys_;
    std::map<std::string, QuickLookAccessRecord> quickLookAccess_;
};

// The Launcher ranking's view of learned usage and Dock pins, over the shared recorder. The
// program installs it at launch with `LauncherApplicationUsageProvider::serviceSlot()`.
class SettingsDatabaseApplicationUsageProvider final : public LauncherApplicationUsageProvider {
public:
    std::shared_ptr<const LauncherApplicationUsageTable> learnedUsage() override;
    // The equivalent application paths, with the item's own bundle identifier.
    std::set<std::string> usageKeys(const LauncherApplicationItem& item,
                                    const std::string& canonicalPath,
                                    CanonicalPathResolver& paths) override;
    std::unordered_set<std::string> dockPinnedApplicationSelectionKeys() override;
};

} // namespace tarvello
