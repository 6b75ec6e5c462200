#include "launcher/panel/LauncherEmptyState.h"

namespace tarvello {

LauncherEmptyState launcherEmptyState(const LauncherEmptyStateInputs& inputs) {
    namespace Text = LauncherEmptyStateText;
    // Results may still come: an early text would flash before them.
    if (inputs.isLoading || inputs.isFileSearchInFlight || inputs.isFileContentSearchPending ||
        inputs.hasVisibleEntries) {
        return {};
    }
    const bool isFiles = inputs.activeTab == LauncherContentTab::files;
    if (isFiles && !inputs.isDemoMode && inputs.hasUnauthorizedDefaultFolders) {
        if (inputs.isFileAccessDenied)
            return {Text::accessDenied, Text::checkAccessAgain};
        return {Text::accessNeeded, Text::allowAccess};
    }
    if (isFiles)
        return {inputs.isQueryEmpty ? Text::noRecentFiles : Text::noMatchingFiles, std::nullopt};
    return {inputs.isQueryEmpty ? Text::nothingToShow : Text::noMatchingApps, std::nullopt};
}

} // namespace tarvello
