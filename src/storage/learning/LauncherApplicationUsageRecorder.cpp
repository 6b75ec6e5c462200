#include "storage/learning/LauncherApplicationUsageRecorder.h"

#include "foundation/DockPreferences.h"
#include "launcher/catalog/ApplicationIdentity.h"
#include "launcher/catalog/LauncherFolderHelpers.h"
#include "platform/core/Clock.h"
#include "platform/core/UserDefaults.h"
#include "platform/desktop/Desktop.h"
#include "platform/fs/FileStatus.h"
#include "platform/fs/Paths.h"
#include "platform/fs/StandardFolders.h"

#include <algorithm>
#include <stdexcept>
#include <string_view>
#include <unordered_set>

namespace tarvello {

using namespace platform;

namespace {

DispatchQueue serialQueue(const char* label) {
    return DispatchQueue(label, DispatchQueue::Kind::serial, QualityOfService::unspecified);
}

std::set<std::string> withoutEmptyKeys(std::set<std::string> keys) {
    keys.erase(std::string());
    return keys;
}

// Every element a dictionary, or nothing pinned at all.
PropertyArray persistentApplications() {
    std::shared_ptr<UserDefaults> domain;
    try {
        domain = Desktop::current().systemPreferenceDomain(initDockPreferencesDomain());
    } catch (const std::logic_error&) {
        return {};
    }
    auto entries = domain ? domain->array("persistent-apps") : std::nullopt;
    if (!entries || !std::all_of(entries->begin(), entries->end(), [](const auto& entry) {
            return entry.template is<PropertyDictionary>();
        })) {
        return {};
    }
    return *entries;
}

bool isApplicationBundleOnDisk(const std::string& path) {
    return !path.empty() && isDirectory(path);
}

} // namespace

LauncherApplicationUsageRecorder::LauncherApplicationUsageRecorder(DatabaseSource database)
    : database_(std::move(database)),
      usageRecordsQueue_(serialQueue("co.morvane.Tarvello.launcher-application-usage-records")),
      learnedUsageQueue_(serialQueue("co.morvane.Tarvello.launcher-application-usage-cache")),
      dockSelectionKeysQueue_(serialQueue("co.morvane.Tarvello.dock-selection-keys")),
      quickLookAccessQueue_(serialQueue("co.morvane.Tarvello.quicklook-access-records")) {}

LauncherApplicationUsageRecorder& LauncherApplicationUsageRecorder::shared() {
    return serviceSlot().get();
}

std::shared_ptr<LauncherApplicationUsageRecorder>
LauncherApplicationUsageRecorder::sharedPointer() {
    return serviceSlot().shared();
}

platform::ServiceSlot<LauncherApplicationUsageRecorder>&
LauncherApplicationUsageRecorder::serviceSlot() {
    static ServiceSlot<LauncherApplicationUsageRecorder> instance(
        [] { return std::make_shared<LauncherApplicationUsageRecorder>(); });
    return instance;
}

std::shared_ptr<TarvelloSettingsDatabase> LauncherApplicationUsageRecorder::defaultDatabase() {
    return TarvelloSettingsDatabase::shared();
}

std::shared_ptr<TarvelloSettingsDatabase>
LauncherApplicationUsageRecorder::settingsDatabase() const {
    return database_();
}

// ---- Recording ----

std::optional<LauncherApplicationUsageRecorder::ApplicationKeys>
LauncherApplicationUsageRecorder::runningApplicationKeys(const RunningApplication& application) {
    auto bundle = application.bundlePath();
    if (!bundle || bundle->empty()) {
        return std::nullopt;
    }
    if (isInsideDefaultUserFolder(*bundle, StandardFolders::home())) {
        return ApplicationKeys{applicationPathVariants(*bundle), standardizedPath(*bundle)};
    }
    return ApplicationKeys{equivalentApplicationPaths(*bundle, application.bundleIdentifier()),
                           canonicalPath(*bundle)};
}

void LauncherApplicationUsageRecorder::recordApplicationUse(const RunningApplication& application) {
    record(runningApplicationKeys(application), Write::launch);
}

void LauncherApplicationUsageRecorder::recordApplicationActivation(
    const RunningApplication& application) {
    record(runningApplicationKeys(application), Write::activation);
}

void LauncherApplicationUsageRecorder::recordLauncherApplicationLaunch(
    std::string_view applicationURL) {
    if (applicationURL.empty()) {
        return;
    }
    record(ApplicationKeys{equivalentApplicationPaths(applicationURL, std::nullopt),
                           canonicalPath(applicationURL)},
           Write::launch);
}

void LauncherApplicationUsageRecorder::recordLauncherApplicationItemLaunch(
    const LauncherApplicationItem& item) {
    auto url = item.installedApplicationURL();
    if (!url || url->empty()) {
        return;
    }
    record(ApplicationKeys{equivalentApplicationPaths(*url, item.bundleIdentifier),
                           item.canonicalPath()},
           Write::launch);
}

void LauncherApplicationUsageRecorder::record(std::optional<ApplicationKeys> application,
                                              Write kind) {
    if (!application) {
        return;
    }
    auto keys = withoutEmptyKeys(std::move(application->keys));
    auto primary = primarySelectionKey(keys, application->ownPath);
    if (!primary) {
        return;
    }
    auto now = Clock::current().now();
    bool admitted =
        usageRecordsQueue_.sync([&] { return shouldRecordApplicationUsage(keys, now); });
    if (!admitted) {
        return;
    }
    auto database = settingsDatabase();
    if (kind == Write::launch) {
        database->recordApplicationUsage(*primary, now);
    } else {
        database->recordApplicationActivation(*primary, now);
    }
    learnedUsageChanged();
}

std::optional<std::string>
LauncherApplicationUsageRecorder::primarySelectionKey(std::set<std::string> keys,
                                                      const std::string& ownPath) {
    keys = withoutEmptyKeys(std::move(keys));
    if (keys.empty()) {
        return std::nullopt;
    }
    return keys.contains(ownPath) ? ownPath : *keys.begin();
}

bool LauncherApplicationUsageRecorder::shouldRecordApplicationUsage(
    const std::set<std::string>& keys, Date now) {
    if (lastWrite_ && now.secondsSince(lastWrite_->recordedAt) < duplicateWriteInterval &&
        std::any_of(keys.begin(), keys.end(),
                    [&](const auto& key) { return lastWrite_->selectionKeys.contains(key); })) {
        return false;
    }
    lastWrite_ = LauncherApplicationUsageWrite{keys, now};
    return true;
}

// ---- Learned usage in memory ----

std::shared_ptr<const LauncherApplicationUsageTable>
LauncherApplicationUsageRecorder::learnedUsage() {
    auto database = settingsDatabase();
    std::uint64_t generation = 0;
    {
        std::lock_guard lock(learnedUsageMutex_);
        if (loadedUsage_ && loadedUsageGeneration_ == learnedUsageGeneration_ &&
            loadedUsageDatabase_.lock() == database) {
            return loadedUsage_;
        }
        generation = learnedUsageGeneration_;
    }
    observeLearningDataChanges(database);
    auto rows = database->queue().sync([&] { return database->loadApplicationUsageRecords({}); });
    auto table = std::make_shared<LauncherApplicationUsageTable>();
    table->reserve(rows.size());
    for (auto& [key, row] : rows) {
        table->emplace(key, LauncherApplicationUsageRecord{row.usageCount, row.lastUsedAt});
    }
    std::lock_guard lock(learnedUsageMutex_);
    // A change made while reading is read by the next call.
    if (learnedUsageGeneration_ == generation || !loadedUsage_) {
        loadedUsage_ = std::move(table);
        loadedUsageGeneration_ = generation;
        loadedUsageDatabase_ = database;
    }
    return loadedUsage_;
}

// The decay, a reset and an import change the rows without passing through here.
void LauncherApplicationUsageRecorder::observeLearningDataChanges(
    const std::shared_ptr<TarvelloSettingsDatabase>& database) {
    std::lock_guard lock(learnedUsageMutex_);
    if (observedDatabase_.lock() == database) {
        return;
    }
    observedDatabase_ = database;
    std::weak_ptr<LauncherApplicationUsageRecorder> weak = weak_from_this();
    database->setLearningDataChangeObserver([weak] {
        if (auto recorder = weak.lock()) {
            recorder->learnedUsageChanged();
        }
    });
}

void LauncherApplicationUsageRecorder::learnedUsageChanged() {
    {
        std::lock_guard lock(learnedUsageMutex_);
        ++learnedUsageGeneration_;
        if (!loadedUsage_) {
            return; // nobody reads it yet
        }
    }
    std::weak_ptr<LauncherApplicationUsageRecorder> weak = weak_from_this();
    learnedUsageQueue_.async([weak] {
        if (auto recorder = weak.lock()) {
            recorder->learnedUsage();
        }
    });
}

// ---- Look-ups ----

LauncherApplicationUsageTable LauncherApplicationUsageRecorder::launcherApplicationUsageForURLs(
    const std::vector<std::string>& urls) {
    std::map<std::string, std::set<std::string>> keys;
    // Applications share their folders: each folder's links are resolved once.
    CanonicalPathResolver paths;
    for (const auto& url : urls) {
        if (auto path = url.empty() ? url : paths.canonicalPath(url); !path.empty()) {
            keys[path].merge(equivalentApplicationPathsOfCanonicalPath(path, std::nullopt, &paths));
        }
    }
    return launcherApplicationUsageForSelectionKeys(keys);
}

LauncherApplicationUsageTable LauncherApplicationUsageRecorder::launcherApplicationUsageForItems(
    const std::vector<LauncherApplicationItem>& items) {
    std::map<std::string, std::set<std::string>> keys;
    CanonicalPathResolver paths;
    for (const auto& item : items) {
        auto url = item.installedApplicationURL();
        if (!url || url->empty()) {
            continue;
        }
        if (auto path = paths.canonicalPath(*url); !path.empty()) {
            keys[path].merge(
                equivalentApplicationPathsOfCanonicalPath(path, item.bundleIdentifier, &paths));
        }
    }
    return launcherApplicationUsageForSelectionKeys(keys);
}

// Answered from the rows in memory: every row opens once per change, not once per look-up.
LauncherApplicationUsageTable
LauncherApplicationUsageRecorder::launcherApplicationUsageForSelectionKeys(
    const std::map<std::string, std::set<std::string>>& keys) {
    if (keys.empty()) {
        return {};
    }
    auto rows = learnedUsage();
    LauncherApplicationUsageTable usage;
    usage.reserve(keys.size());
    for (const auto& [path, pathKeys] : keys) {
        if (auto combined = combinedLauncherApplicationUsage(pathKeys, *rows)) {
            usage.emplace(path, *combined);
        }
    }
    return usage;
}

// ---- Pruning ----

std::set<std::string> LauncherApplicationUsageRecorder::currentKeys(
    const std::vector<LauncherApplicationItem>& items) const {
    std::set<std::string> keys;
    for (const auto& item : items) {
        if (auto url = item.installedApplicationURL(); url && !url->empty()) {
            keys.merge(equivalentApplicationPaths(*url, item.bundleIdentifier));
        }
    }
    return withoutEmptyKeys(std::move(keys));
}

void LauncherApplicationUsageRecorder::prune(const std::set<std::string>& keys, bool force) {
    if (keys.empty()) {
        return;
    }
    auto database = settingsDatabase();
    database->queue().sync([&] { database->pruneApplicationUsage(keys, force); });
    learnedUsageChanged();
}

void LauncherApplicationUsageRecorder::pruneLauncherApplicationUsage(
    const std::vector<LauncherApplicationItem>& items, bool force) {
    prune(currentKeys(items), force);
}

void LauncherApplicationUsageRecorder::pruneLauncherApplicationUsageAfterImport(
    const std::vector<LauncherApplicationItem>& items, const std::set<std::string>& importedKeys) {
    auto keys = currentKeys(items);
    for (const auto& key : importedKeys) {
        if (isApplicationBundleOnDisk(key)) {
            keys.insert(key);
        }
    }
    prune(keys, true);
}

// ---- Dock pins ----

std::set<std::string> LauncherApplicationUsageRecorder::dockPinnedApplicationSelectionKeys() {
    auto now = Clock::current().now();
    if (dockPinnedKeys_ && now.secondsSince(dockPinnedKeys_->second) < dockPinnedKeysLifetime) {
        return dockPinnedKeys_->first;
    }
    auto keys = dockPersistentApplicationPaths(persistentApplications());
    dockPinnedKeys_.emplace(keys, now);
    return keys;
}

// ---- Quick Look ----

void LauncherApplicationUsageRecorder::recordQuickLookAccess(std::string_view fileURL) {
    auto path = fileURL.empty() ? std::string() : canonicalPath(fileURL);
    if (path.empty()) {
        return;
    }
    QuickLookAccessRecord record;
    record.previewRecordedAt = Clock::current().now().secondsSinceReferenceDate;
    if (auto status = fileStatus(path, LinkHandling::follow);
        status && status->accessDate.unixTime() != 0) {
        record.originalAccessAt = status->accessDate.secondsSinceReferenceDate;
    }
    quickLookAccessQueue_.sync([&] {
        quickLookAccess_.insert_or_assign(path, record);
        while (quickLookAccess_.size() > quickLookAccessLimit) {
            auto oldest = std::min_element(
                quickLookAccess_.begin(), quickLookAccess_.end(), [](const auto& a, const auto& b) {
                    return a.second.previewRecordedAt < b.second.previewRecordedAt;
                });
            quickLookAccess_.erase(oldest);
        }
    });
}

void LauncherApplicationUsageRecorder::forgetQuickLookAccess(std::string_view fileURL) {
    auto path = canonicalPath(fileURL);
    quickLookAccessQueue_.sync([&] { quickLookAccess_.erase(path); });
}

std::optional<QuickLookAccessRecord>
LauncherApplicationUsageRecorder::quickLookAccessRecord(std::string_view fileURL) {
    auto path = canonicalPath(fileURL);
    return quickLookAccessQueue_.sync([&]() -> std::optional<QuickLookAccessRecord> {
        auto found = quickLookAccess_.find(path);
        return found == quickLookAccess_.end() ? std::nullopt : std::optional(found->second);
    });
}

// ---- Provider ----

std::shared_ptr<const LauncherApplicationUsageTable>
SettingsDatabaseApplicationUsageProvider::learnedUsage() {
    return LauncherApplicationUsageRecorder::shared().learnedUsage();
}

std::set<std::string>
SettingsDatabaseApplicationUsageProvider::usageKeys(const LauncherApplicationItem& item,
                                                    const std::string& canonicalPath,
                                                    CanonicalPathResolver& paths) {
    const auto* url = item.target.installedApplicationURL();
    if (!url || url->empty() || canonicalPath.empty()) {
        return {};
    }
    // Most applications wrap none and are no wrapper's: their one key needs no look at the disk.
    if (item.knownCanonicalPath() == canonicalPath && !item.wrapsApplications &&
        !wrappedApplicationOuterBundleURL(canonicalPath)) {
        return {canonicalPath};
    }
    auto keys =
        equivalentApplicationPathsOfCanonicalPath(canonicalPath, item.bundleIdentifier, &paths);
    return withoutEmptyKeys(std::move(keys));
}

std::unordered_set<std::string>
SettingsDatabaseApplicationUsageProvider::dockPinnedApplicationSelectionKeys() {
    auto& recorder = LauncherApplicationUsageRecorder::shared();
    auto keys = recorder.dockSelectionKeysQueue().sync(
        [&] { return recorder.dockPinnedApplicationSelectionKeys(); });
    return {keys.begin(), keys.end()};
}

} // namespace tarvello
