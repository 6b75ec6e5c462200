#include "app/LauncherFileSide.h"

#include "foundation/LauncherFileExtensions.h"
#include "launcher/catalog/LauncherFileSearch.h"
#include "launcher/files/LauncherFileSearchExclusions.h"
#include "launcher/files/LauncherFileServicesImplementation.h"
#include "launcher/files/LauncherFolderAccess.h"
#include "launcher/files/LauncherFolderConfiguration.h"
#include "platform/core/GlobalQueues.h"
#include "platform/linux/LinuxApplicationHandlers.h"
#include "platform/linux/LinuxBookmarks.h"
#include "platform/linux/LinuxCalendarHandOff.h"
#include "platform/linux/LinuxMetadataIndex.h"
#include "platform/ui/QtFileIconSource.h"
#include "runtime/LaunchSwitches.h"

namespace tarvello {

namespace {

// What the Launcher refuses for every query is never indexed.
platform::LinuxFileWalkRules metadataWalkRules() {
    platform::LinuxFileWalkRules rules;
    for (const auto& name : launcherExclusionNameSet()) {
        rules.excludedNames.insert(name);
    }
    const auto& extensions = makeLauncherExcludedFileExtensionSet();
    rules.excludedExtensions.insert(extensions.begin(), extensions.end());
    rules.protectedRoots = LauncherFileSearch::protectedSystemRoots();
    rules.protectedRoots.push_back(LauncherFileSearch::userLibraryPath());
    return rules;
}

} // namespace

void installLauncherFileSide(std::shared_ptr<ApplicationControl> application) {
    platform::Bookmarks::serviceSlot().replace(std::make_shared<platform::LinuxBookmarks>());
    platform::ApplicationHandlers::serviceSlot().replace(
        std::make_shared<platform::LinuxApplicationHandlers>());
    platform::CalendarApplication::serviceSlot().replace(
        std::make_shared<platform::LinuxCalendarApplication>());
    platform::FileIconSource::serviceSlot().replace(std::make_shared<platform::QtFileIconSource>());
    auto index = platform::LinuxMetadataIndex::make(metadataWalkRules(), {}, metadataWalkRules);
    platform::MetadataIndex::serviceSlot().replace(index);
    if (!isDemoModeEnabled()) {
        platform::globalQueue(platform::QualityOfService::utility).async([index] {
            const auto folders = launcherAccessibleFolderURLs();
            index->prepare(launcherFileSearchScopeURLs(folders.authorized, folders.user));
        });
    }
    LauncherFileServices::serviceSlot().replace(
        std::make_shared<LauncherFileServicesImplementation>());
    // Requests for access start on the main thread, so the window toolkit may be touched here.
    setLauncherFolderAccessActivation(
        [application = std::move(application)] { application->activateIgnoringOtherApps(); });
}

} // namespace tarvello
