#include "launcher/files/LauncherFileServicesImplementation.h"

#include "launcher/files/LauncherFileSearchExclusions.h"
#include "launcher/files/LauncherFolderConfiguration.h"
#include "launcher/files/LauncherMetadataQuery.h"
#include "launcher/files/LauncherUserFolders.h"

namespace tarvello {

std::vector<std::string> LauncherFileServicesImplementation::protectedDefaultFolders() {
    return protectedLauncherFolderURLs();
}

LauncherAccessibleFolders LauncherFileServicesImplementation::accessibleFolders() {
    return launcherAccessibleFolderURLs();
}

std::vector<std::string>
LauncherFileServicesImplementation::fileSearchScopes(const LauncherAccessibleFolders& folders) {
    return launcherFileSearchScopeURLs(folders.authorized, folders.user);
}

std::vector<std::string> LauncherFileServicesImplementation::unauthorizedDefaultFolders() {
    return launcherUnauthorizedDefaultFolderURLs();
}

bool LauncherFileServicesImplementation::isFileAccessDenied() {
    return isLauncherFileAccessDenied();
}

bool LauncherFileServicesImplementation::isURLWithinAccessibleFolders(
    const std::string& url, const LauncherAccessibleFolders& folders) {
    return isURLWithinAccessibleLauncherFolders(url, folders.authorized, folders.user);
}

LauncherFileServices::FolderAccesses LauncherFileServicesImplementation::beginSecurityScopedAccess(
    const std::vector<std::string>& folders) {
    return LauncherSecurityScopedAccess::beginAccessing(folders).accesses;
}

void LauncherFileServicesImplementation::endSecurityScopedAccess(const FolderAccesses& accesses) {
    LauncherSecurityScopedAccess::endAccessing({accesses});
}

std::vector<platform::PropertyDictionary>
LauncherFileServicesImplementation::runMetadataQuery(const std::string& query,
                                                     const std::vector<std::string>& scopes,
                                                     bool sortByLastUse, std::size_t limit) {
    return runLauncherMetadataQuery(query, scopes, sortByLastUse, limit);
}

bool LauncherFileServicesImplementation::isInsideDeveloperBuildFolder(
    const std::string& url, std::map<std::string, bool, std::less<>>& verdicts) {
    return tarvello::isInsideDeveloperBuildFolder(url, verdicts);
}

std::unordered_set<std::string> LauncherFileServicesImplementation::exclusionNames() {
    return launcherExclusionNameSet();
}

} // namespace tarvello
