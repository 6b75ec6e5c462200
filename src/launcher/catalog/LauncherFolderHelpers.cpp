#include "launcher/catalog/LauncherFolderHelpers.h"

#include "platform/fs/Paths.h"

#include <algorithm>
#include <deque>

namespace tarvello {

namespace {

bool isInsideAny(const std::string& path, const std::vector<std::string>& folders) {
    return std::any_of(folders.begin(), folders.end(), [&](const std::string& folder) {
        return platform::isPathInside(path, platform::standardizedPath(folder));
    });
}

} // namespace

std::vector<std::string> defaultUserFolderURLs(std::string_view home) {
    const auto base = platform::standardizedPath(home);
    std::vector<std::string> folders;
    for (const char* name : {"Desktop", "Documents", "Downloads"}) {
        folders.push_back(platform::standardizedPath(base + "/" + name));
    }
    return folders;
}

bool isInsideDefaultUserFolder(std::string_view url, std::string_view home) {
    return isInsideAny(platform::standardizedPath(url), defaultUserFolderURLs(home));
}

bool isAllowedByFolderAccess(std::string_view url, const std::vector<std::string>& guardedFolders,
                             const std::vector<std::string>& grantedFolders,
                             const std::vector<std::string>& userFolders) {
    const auto path = platform::standardizedPath(url);
    if (!isInsideAny(path, guardedFolders)) {
        return true;
    }
    return isInsideAny(path, grantedFolders) || isInsideAny(path, userFolders);
}

std::vector<std::string> ancestorFolderURLs(std::string_view url) {
    std::deque<std::string> chain;
    auto current = platform::standardizedPath(url);
    while (!current.empty() && current != "/") {
        chain.push_front(current);
        auto parent = platform::standardizedPath(platform::deletingLastPathComponent(current));
        if (parent == current) {
            return {chain.begin(), chain.end()};
        }
        current = std::move(parent);
    }
    chain.push_front("/");
    return {chain.begin(), chain.end()};
}

} // namespace tarvello
