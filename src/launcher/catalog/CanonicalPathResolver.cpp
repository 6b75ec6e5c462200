#include "launcher/catalog/CanonicalPathResolver.h"

#include "platform/core/ProcessResources.h"
#include "platform/fs/FileStatus.h"
#include "platform/fs/FolderListing.h"
#include "platform/fs/Paths.h"

#include <algorithm>
#include <atomic>
#include <optional>

namespace tarvello {

namespace {

// Past this many look-ups in one folder, reading its listing once costs less than one status
// call per application.
constexpr int lookupsBeforeListing = 16;
// A second look in a folder is taken as the sign of more: opening it costs about one look.
constexpr int lookupsBeforeOpening = 2;

// Every resolver of the process together holds at most this many descriptors, so that resolvers
// on many threads never leave the rest of the program short of them.
int descriptorShare() {
    auto limit = platform::openDescriptorLimit();
    if (!limit) {
        return 0;
    }
    return static_cast<int>(std::min<std::uint64_t>(256, *limit / 8));
}

std::atomic<int>& descriptorsHeld() {
    static std::atomic<int> held{0};
    return held;
}

bool takeDescriptor() {
    static const int share = descriptorShare();
    auto& held = descriptorsHeld();
    if (held.fetch_add(1, std::memory_order_relaxed) < share) {
        return true;
    }
    held.fetch_sub(1, std::memory_order_relaxed);
    return false;
}

} // namespace

CanonicalPathResolver::~CanonicalPathResolver() {
    descriptorsHeld().fetch_sub(static_cast<int>(openFolders_.size()), std::memory_order_relaxed);
}

std::string CanonicalPathResolver::canonicalPath(std::string_view path) {
    // An absolute path is standardized as it is, with no copy made first.
    auto standardized = path.starts_with('/')
                            ? platform::standardizedPath(path)
                            : platform::standardizedPath(platform::absolutePath(path));
    if (!standardized.starts_with('/')) {
        return platform::canonicalPath(path); // no working folder to start from
    }
    if (standardized == "/") {
        return standardized;
    }
    auto& folder = resolvedFolder(platform::deletingLastPathComponent(standardized));
    auto name = platform::lastPathComponent(standardized);
    std::string resolved;
    resolved.reserve(folder.resolved.size() + 1 + name.size());
    resolved.append(folder.resolved == "/" ? std::string_view() : std::string_view(folder.resolved))
        .append(1, '/')
        .append(name);
    // The folder holds no link any more; a link at the end is walked as usual.
    return isSymbolicLink(folder, name, resolved) ? platform::canonicalPath(resolved) : resolved;
}

bool CanonicalPathResolver::isDirectoryInside(std::string_view canonicalPath,
                                              std::string_view relativePath) {
    const auto slash = canonicalPath.rfind('/');
    if (slash != std::string_view::npos && slash + 1 < canonicalPath.size()) {
        const auto parent =
            slash == 0 ? canonicalPath.substr(0, 1) : canonicalPath.substr(0, slash);
        auto found = openFolders_.find(parent);
        if (found == openFolders_.end()) {
            // The items' paths were resolved before: their folders, canonical, are opened here
            // as a walk opens those it resolves.
            auto& folder = folders_.try_emplace(std::string(parent)).first->second;
            if (folder.resolved.empty()) {
                folder.resolved = parent;
            }
            if (++folder.lookups == lookupsBeforeOpening) {
                open(folder);
                found = openFolders_.find(parent);
            }
        }
        if (found != openFolders_.end()) {
            std::string inside;
            inside.reserve(canonicalPath.size() - slash + relativePath.size());
            inside.append(canonicalPath.substr(slash + 1)).append(1, '/').append(relativePath);
            const auto status = platform::detail::fileStatusBelow(
                found->second->descriptor.get(), inside, platform::LinkHandling::follow);
            return status && status->isDirectory();
        }
    }
    return platform::isDirectory(platform::appendingPathComponent(canonicalPath, relativePath));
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
    ++folder.lookups;
    if (folder.lookups == lookupsBeforeOpening) {
        open(folder);
    }
    if (!folder.listingAsked && folder.lookups > lookupsBeforeListing) {
        folder.listingAsked = true;
        folder.listing =
            sharedListings_ ? sharedListings_->listing(folder.resolved) : read(folder.resolved);
    }
    // An unreadable folder's entries are each asked themselves.
    if (folder.listing && !folder.listing->unknownKinds.contains(name)) {
        return folder.listing->links.contains(name);
    }
    if (folder.descriptor.isOpen()) {
        const auto status = platform::detail::fileStatusAt(folder.descriptor.get(), name);
        return status && status->isSymbolicLink();
    }
    return platform::isSymbolicLink(path);
}

void CanonicalPathResolver::open(Folder& folder) {
    // Resolved folders of the same path may differ in how they were named, never in where.
    if (!folder.resolved.starts_with('/') || openFolders_.contains(folder.resolved) ||
        !takeDescriptor()) {
        return;
    }
    folder.descriptor = platform::FileDescriptor::openFolder(folder.resolved);
    if (!folder.descriptor.isOpen()) {
        descriptorsHeld().fetch_sub(1, std::memory_order_relaxed);
        return;
    }
    openFolders_.emplace(folder.resolved, &folder);
}

std::shared_ptr<const CanonicalPathResolver::SharedListings::Listing>
CanonicalPathResolver::read(const std::string& folder) {
    auto folderRead = platform::readFolder(folder);
    if (folderRead.error != 0) {
        return nullptr;
    }
    auto listing = std::make_shared<SharedListings::Listing>();
    for (auto& entry : folderRead.entries) {
        if (!entry.type) {
            listing->unknownKinds.insert(std::move(entry.name));
        } else if (*entry.type == platform::FileType::symbolicLink) {
            listing->links.insert(std::move(entry.name));
        }
    }
    return listing;
}

std::shared_ptr<const CanonicalPathResolver::SharedListings::Listing>
CanonicalPathResolver::SharedListings::listing(const std::string& resolvedFolder) {
    std::optional<std::promise<std::shared_ptr<const Listing>>> reading;
    std::shared_future<std::shared_ptr<const Listing>> listed;
    {
        std::lock_guard lock(mutex_);
        auto [found, isNew] = listings_.try_emplace(resolvedFolder);
        if (isNew) {
            found->second = reading.emplace().get_future().share();
        }
        listed = found->second;
    }
    if (reading) {
        try {
            reading->set_value(read(resolvedFolder));
        } catch (...) {
            reading->set_exception(std::current_exception());
        }
    }
    return listed.get();
}

} // namespace tarvello
