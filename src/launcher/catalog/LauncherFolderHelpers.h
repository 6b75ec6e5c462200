#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tarvello {

// Folders are file URLs carried as absolute paths; every path is standardized before use.

// Desktop, Documents and Downloads inside `home`, in that order.
std::vector<std::string> defaultUserFolderURLs(std::string_view home);
bool isInsideDefaultUserFolder(std::string_view url, std::string_view home);

// Free to read outside the guarded folders; inside them only within a granted or user folder.
bool isAllowedByFolderAccess(std::string_view url, const std::vector<std::string>& guardedFolders,
                             const std::vector<std::string>& grantedFolders,
                             const std::vector<std::string>& userFolders);

// The breadcrumbs of a location: "/" first, the location itself last.
std::vector<std::string> ancestorFolderURLs(std::string_view url);

} // namespace tarvello
