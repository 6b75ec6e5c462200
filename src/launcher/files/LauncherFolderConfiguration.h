#pragma once

#include "launcher/catalog/LauncherFileServices.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvello {

// The folders the Launcher may read: Desktop, Documents and Downloads of the home folder, which
// need the user's authorisation, and folders the user added. Folder URLs are absolute paths,
// standardized, without a trailing "/". Every call reads the standard user defaults afresh; in
// demo mode the configured folders read as none. Safe on any thread.

// Desktop, Documents and Downloads of the home folder, in that order.
std::vector<std::string> protectedLauncherFolderURLs();
std::string iCloudDriveRootURL();

std::vector<std::string> readLauncherAuthorizedSystemFolderURLs();
std::vector<std::string> readLauncherDeniedSystemFolderURLs();
std::vector<std::string> readLauncherUserFolderURLs();
std::vector<std::string> launcherDefaultFolderURLs();
LauncherAccessibleFolders launcherAccessibleFolderURLs();
std::vector<std::string> launcherUnauthorizedDefaultFolderURLs();
// Some default folder still waits for authorisation and every such folder was refused.
bool isLauncherFileAccessDenied();

std::optional<std::string> protectedLauncherFolderContainingURL(std::string_view url);
bool isInProtectedLauncherFolder(std::string_view url);
bool isURLWithinAccessibleLauncherFolders(std::string_view url,
                                          const std::vector<std::string>& authorizedFolders,
                                          const std::vector<std::string>& userFolders);
std::vector<std::string>
launcherFileSearchScopeURLs(const std::vector<std::string>& authorizedFolders,
                            const std::vector<std::string>& userFolders);
// In order, without repeats and without folders that lie inside another of the list.
std::vector<std::string> outermostLauncherFolderURLs(const std::vector<std::string>& urls);

// Only the three default folders themselves; anything else is left alone.
void removeLauncherDefaultFolder(std::string_view url);
// True when the URL is one of the three default folders, removed or not.
bool restoreLauncherDefaultFolder(std::string_view url);

// False for a blank name, one with "/", a built-in developer folder name or one already listed.
bool addLauncherUserExclusionName(std::string_view name);
void removeLauncherUserExclusionName(std::string_view name);

std::string launcherFolderDisplayName(std::string_view url);
// The standardized path, the home folder written "~".
std::string abbreviatingWithTilde(std::string_view url);
// Empty when it would only repeat the name.
std::string launcherFolderDisplayPath(std::string_view url);
std::optional<std::string> iCloudDriveRelativeDisplayPath(std::string_view url);

} // namespace tarvello
