#pragma once

#include "launcher/commands/LauncherContentTab.h"

#include <optional>
#include <string>

namespace tarvello {

// What the Launcher grid shows in place of entries: a text saying why it is empty, and, while
// the files tab waits for folder access, a button that asks for it.
struct LauncherEmptyState {
    std::optional<std::string> labelText;   // none: hidden
    std::optional<std::string> buttonTitle; // none: hidden
    bool operator==(const LauncherEmptyState&) const = default;
};

// What the empty state is decided from: the entry list just applied and the folder access.
struct LauncherEmptyStateInputs {
    bool isLoading = false;
    bool isFileSearchInFlight = false;
    bool isFileContentSearchPending = false;
    bool hasVisibleEntries = false;
    LauncherContentTab activeTab = LauncherContentTab::applications;
    bool isDemoMode = false;
    bool hasUnauthorizedDefaultFolders = false;
    bool isFileAccessDenied = false;
    bool isQueryEmpty = true;
};

namespace LauncherEmptyStateText {
inline constexpr const char* nothingToShow = "Nothing to show.";
inline constexpr const char* noMatchingApps = "No matching apps.";
inline constexpr const char* noRecentFiles = "No recent files yet.";
inline constexpr const char* noMatchingFiles = "No matching files.";
inline constexpr const char* accessNeeded = "Tarvello needs permission to read your files.";
// Nothing asks consent for folders here: their file permissions alone keep the program out.
inline constexpr const char* accessDenied =
    "Tarvello cannot read your folders: their file permissions do not allow it. Allow reading "
    "them, then check again.";
inline constexpr const char* allowAccess = "Allow Access\u2026";
inline constexpr const char* checkAccessAgain = "Check Again";
} // namespace LauncherEmptyStateText

LauncherEmptyState launcherEmptyState(const LauncherEmptyStateInputs& inputs);

// What the access button does; decided from the state at the press, not from its title. Refused
// folders are read again at once: there is no settings pane to visit first.
enum class LauncherEmptyAccessAction { requestFileAccess, openFileAccessSettings };
inline LauncherEmptyAccessAction launcherEmptyAccessAction(bool isFileAccessDeniedNow) {
    return isFileAccessDeniedNow ? LauncherEmptyAccessAction::openFileAccessSettings
                                 : LauncherEmptyAccessAction::requestFileAccess;
}

} // namespace tarvello
