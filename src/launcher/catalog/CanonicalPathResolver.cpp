#include "launcher/catalog/CanonicalPathResolver.h"

#include "platform/fs/FileStatus.h"
#include "platform/fs/FolderListing.h"
#include "platform/fs/Paths.h"

namespace tarvello {

namespace {

// Past this many look-ups in one folder, reading its listing once costs less than one status
// call per application.
constexpr int lookupsBeforeListing = 16;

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
        return platform::isSymbolicLink(path);
    }
    return folder.links.contains(name);
}

void CanonicalPathResolver::list(Folder& folder) {
    auto listing = platform::readFolder(folder.resolved);
    if (listing.error != 0) {
        folder.listing = Folder::Listing::unreadable; // each entry is asked itself
        return;
    }
    folder.listing = Folder::Listing::read;
    for (auto& entry : listing.entries) {
        if (!entry.type) {
            folder.unknownKinds.insert(std::move(entry.name));
        } else if (*entry.type == platform::FileType::symbolicLink) {
            folder.links.insert(std::move(entry.name));
        }
    }
}

} // namespace tarvello
