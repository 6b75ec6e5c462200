#include "launcher/catalog/CanonicalPathResolver.h"

#include "platform/fs/Paths.h"

#include <dirent.h>
#include <sys/stat.h>

namespace tarvello {

namespace {

// Past this many look-ups in one folder, reading its listing once costs less than one status
// call per application.
constexpr int lookupsBeforeListing = 16;

bool hasSymbolicLinkStatus(const std::string& path) {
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
    auto& folder = resolvedFolder(platform::deletingLastPathComponent(standardized));
    auto name = platform::lastPathComponent(standardized);
    auto resolved = (folder.resolved == "/" ? std::string() : folder.resolved) + "/" + name;
    // The folder holds no link any more; a link at the end is walked as usual.
    return isSymbolicLink(folder, name, resolved) ? platform::canonicalPath(resolved) : resolved;
}

CanonicalPathResolver::Folder&
CanonicalPathResolver::resolvedFolder(const std::string& standardizedFolder) {
    if (auto found = folders_.find(standardizedFolder); found != folders_.end()) {
        return found->second;
    }
    Folder folder;
    folder.resolved = canonicalPath(standardizedFolder);
    return folders_.emplace(standardizedFolder, std::move(folder)).first->second;
}

bool CanonicalPathResolver::isSymbolicLink(Folder& folder, const std::string& name,
                                           const std::string& path) {
    if (folder.listing == Folder::Listing::notRead && ++folder.lookups > lookupsBeforeListing) {
        list(folder);
    }
    if (folder.listing != Folder::Listing::read || folder.unknownKinds.contains(name)) {
        return hasSymbolicLinkStatus(path);
    }
    return folder.links.contains(name);
}

void CanonicalPathResolver::list(Folder& folder) {
    DIR* listing = ::opendir(folder.resolved.c_str());
    if (listing == nullptr) {
        folder.listing = Folder::Listing::unreadable; // each entry is asked itself
        return;
    }
    folder.listing = Folder::Listing::read;
    while (const dirent* entry = ::readdir(listing)) {
        if (entry->d_type == DT_LNK) {
            folder.links.insert(entry->d_name);
        } else if (entry->d_type == DT_UNKNOWN) {
            folder.unknownKinds.insert(entry->d_name);
        }
    }
    ::closedir(listing);
}

} // namespace tarvello
