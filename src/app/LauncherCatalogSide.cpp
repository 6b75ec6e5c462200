#include "app/LauncherCatalogSide.h"

#include "app/shell/RuntimeEnvironmentGuard.h"
#include "launcher/catalog/LauncherCatalog.h"
#include "storage/learning/LauncherApplicationUsageRecorder.h"
#include "storage/learning/TarvelloSettingsUsageRecords.h"

namespace tarvello {

void installLauncherCatalog() {
    LauncherCatalog::Configuration configuration;
    configuration.pruning.prune = [](const std::vector<LauncherApplicationItem>& items,
                                     bool force) {
        TarvelloSettings::pruneLauncherApplicationUsage(items, force);
    };
    configuration.pruning.pruneAfterImport = [](const std::vector<LauncherApplicationItem>& items,
                                                const std::set<std::string>& importedKeys) {
        LauncherApplicationUsageRecorder::shared().pruneLauncherApplicationUsageAfterImport(
            items, importedKeys);
    };
    configuration.demoContentFolder = demoLauncherContentFolder();
    LauncherCatalog::configureShared(std::move(configuration));
}

} // namespace tarvello
