#include "storage/database/TarvelloSettingsDatabase.h"

#include "platform/core/Clock.h"

namespace tarvello {

using namespace platform;

void TarvelloSettingsDatabase::recordApplicationUsage(std::string_view selectionKey,
                                                      Date launchedAt) {
    recordApplicationEvent(selectionKey, launchedAt, true);
}

void TarvelloSettingsDatabase::recordApplicationActivation(std::string_view selectionKey,
                                                           Date activatedAt) {
    recordApplicationEvent(selectionKey, activatedAt, false);
}

void TarvelloSettingsDatabase::recordApplicationEvent(std::string_view selectionKey, Date date,
                                                      bool countsAsLaunch) {
    if (selectionKey.empty()) {
        return;
    }
    queue_.sync([&] {
        keepUse({countsAsLaunch ? PendingUse::Kind::launch : PendingUse::Kind::activation,
                 std::string(selectionKey),
                 {},
                 date});
        writePendingUses();
    });
}

TarvelloSettingsDatabase::ApplicationUsageTable
TarvelloSettingsDatabase::loadApplicationUsageRecords(
    const std::optional<std::set<std::string>>& selectionKeys) {
    if (!prepareIfNeeded()) {
        return {};
    }
    return applicationUsage_.read(selectionKeys);
}

bool TarvelloSettingsDatabase::pruneApplicationUsage(
    const std::set<std::string>& currentSelectionKeys, bool removeMissingImmediately) {
    if (!prepareIfNeeded() || !canWriteProtectedLearningData()) {
        return false;
    }
    double cutoff = Clock::current().now().secondsSinceReferenceDate - applicationUsagePruneAge;
    auto keptKeys = applicationUsage_.prune(currentSelectionKeys, removeMissingImmediately, cutoff);
    return keptKeys && menuCommandUsage_.pruneForMissingApplications(*keptKeys);
}

} // namespace tarvello
