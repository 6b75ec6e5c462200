#pragma once

#include "launcher/catalog/LauncherFileServices.h"

namespace tarvello {

// The file side's answers, as the catalog and the panel reach them.
class LauncherFileServicesImplementation final : public LauncherFileServices {
public:
    std::vector<std::string> protectedDefaultFolders() override;
    LauncherAccessibleFolders accessibleFolders() override;
    std::vector<std::string> fileSearchScopes(const LauncherAccessibleFolders& folders) override;
    std::vector<std::string> unauthorizedDefaultFolders() override;
    bool isFileAccessDenied() override;
    bool isURLWithinAccessibleFolders(const std::string& url,
                                      const LauncherAccessibleFolders& folders) override;
    FolderAccesses beginSecurityScopedAccess(const std::vector<std::string>& folders) override;
    void endSecurityScopedAccess(const FolderAccesses& accesses) override;
    std::vector<platform::PropertyDictionary>
    runMetadataQuery(const std::string& query, const std::vector<std::string>& scopes,
                     bool sortByLastUse, std::size_t limit) override;
    bool isInsideDeveloperBuildFolder(const std::string& url,
                                      std::map<std::string, bool, std::less<>>& verdicts) override;
    std::unordered_set<std::string> exclusionNames() override;
};

} // namespace tarvello
