#include "launcher/files/LauncherFolderConfiguration.h"
#include "launcher/panel/LauncherContentInteraction.h"
#include "runtime/LaunchSwitches.h"

namespace tarvello {

void LauncherContentInteraction::updateEmptyState() {
    LauncherEmptyStateInputs inputs;
    inputs.isLoading = model_.isLoading();
    inputs.isFileSearchInFlight = model_.isFileSearchInFlight();
    inputs.isFileContentSearchPending = model_.isFileContentSearchPending();
    inputs.hasVisibleEntries = !model_.visibleEntries().empty();
    inputs.activeTab = model_.activeTab;
    inputs.isDemoMode = isDemoModeEnabled();
    inputs.isQueryEmpty = model_.normalizedQuery().empty();
    // Folder access costs reads of the defaults: only an empty files tab asks.
    if (!inputs.hasVisibleEntries && inputs.activeTab == LauncherContentTab::files &&
        !inputs.isDemoMode) {
        inputs.hasUnauthorizedDefaultFolders = !launcherUnauthorizedDefaultFolderURLs().empty();
        inputs.isFileAccessDenied = isLauncherFileAccessDenied();
    }
    host_.applyEmptyState(launcherEmptyState(inputs));
}

LauncherEmptyAccessAction LauncherContentInteraction::emptyAccessAction() const {
    return launcherEmptyAccessAction(isLauncherFileAccessDenied());
}

} // namespace tarvello
