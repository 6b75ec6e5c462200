#pragma once

#include "platform/core/PropertyValue.h"
#include "platform/core/ServiceSlot.h"

#include <cstddef>
#include <functional>
#include <map>

#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace tarvello {

// The folders the Launcher may read: authorised default folders and folders the user added.
struct LauncherAccessibleFolders {
    std::vector<std::string> authorized;
    std::vector<std::string> user;

    bool operator==(const LauncherAccessibleFolders&) const = default;
};

// What the catalog and the panel use of the Launcher's file side, which lies above them. The
// program installs the file side's own (launcher/files); until then, and in tests that do not
// install one, nothing is accessible and nothing is denied. Safe on any thread.
class LauncherFileServices {
public:
    // Started folder accesses: (resolved folder, whether the start succeeded).
    using FolderAccesses = std::vector<std::pair<std::string, bool>>;

    virtual ~LauncherFileServices() = default;

    virtual std::vector<std::string> protectedDefaultFolders() { return {}; }
    virtual LauncherAccessibleFolders accessibleFolders() { return {}; }
    virtual std::vector<std::string> fileSearchScopes(const LauncherAccessibleFolders&) {
        return {};
    }
    virtual std::vector<std::string> unauthorizedDefaultFolders() { return {}; }
    virtual bool isFileAccessDenied() { return false; }
    virtual bool isURLWithinAccessibleFolders(const std::string& url,
                                              const LauncherAccessibleFolders&) {
        return !url.empty(); // without the file side no folder is protected
    }
    // Every value returned is passed to endSecurityScopedAccess once.
    virtual FolderAccesses beginSecurityScopedAccess(const std::vector<std::string>&) { return {}; }
    virtual void endSecurityScopedAccess(const FolderAccesses&) {}

    // A synchronous metadata query: the six attributes of each taken item. Never on the main
    // thread.
    virtual std::vector<platform::PropertyDictionary>
    runMetadataQuery(const std::string& /*query*/, const std::vector<std::string>& /*scopes*/,
                     bool /*sortByLastUse*/, std::size_t /*limit*/) {
        return {};
    }
    // Verdicts per folder path, owned by the caller for one pass.
    virtual bool isInsideDeveloperBuildFolder(const std::string&,
                                              std::map<std::string, bool, std::less<>>&) {
        return false;
    }

    // The names Launcher file lists leave out: the user's, and the developer folders' while
    // those are excluded. Read afresh at every call.
    virtual std::unordered_set<std::string> exclusionNames() { return {}; }

    static LauncherFileServices& current();
    static platform::ServiceSlot<LauncherFileServices>& serviceSlot();
};

} // namespace tarvello
