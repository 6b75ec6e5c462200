#include "launcher/catalog/CanonicalPathResolver.h"

#include "platform/fs/Paths.h"

#include <sys/stat.h>

namespace tarvello {

namespace {

bool isSymbolicLink(const std::string& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode);
}

} // namespace

std::string CanonicalPathResolver::canonicalPath(std::string_view path) {
    auto standardized = platform::standardizedPath(platform::absolutePath(path));
    if (!standardized.starts_with('/')) {
        return platform::canonicalPath(path); // no working folder to start from
    }
    if (standardized == "/") {
        return standardized;
    }
    const auto& folder = resolvedFolder(platform::deletingLastPathComponent(standardized));
    auto resolved =
        (folder == "/" ? std::string() : folder) + "/" + platform::lastPathComponent(standardized);
    // The folder holds no link any more; a link at the end is walked as usual.
    return isSymbolicLink(resolved) ? platform::canonicalPath(resolved) : resolved;
}

const std::string& CanonicalPathResolver::resolvedFolder(const std::string& standardizedFolder) {
    if (auto found = folders_.find(standardizedFolder); found != folders_.end()) {
        return found->second;
    }
    auto resolved = canonicalPath(standardizedFolder);
    return folders_.emplace(standardizedFolder, std::move(resolved)).first->second;
}

} // namespace tarvello
