#pragma once

#include "launcher/catalog/StringViewHash.h"
#include "platform/fs/FileDescriptor.h"

#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace tarvello {

// Canonical paths (platform::canonicalPath) of many applications at one moment. Folders already
// resolved in the same pass are not walked again, so an application costs one look at its own
// bundle; once many applications of one folder were asked for, that look becomes one reading of
// the folder's listing, which resolvers on other threads may share. Keep one only for the length
// of one operation: links may change between operations.
class CanonicalPathResolver final {
public:
    // Links in folder listings that the resolvers of one pass, on several threads, read once
    // between them. Any thread.
    class SharedListings final {
    public:
        struct Listing {
            std::unordered_set<std::string> links;
            std::unordered_set<std::string> unknownKinds; // the listing could not tell
        };
        // None when the folder cannot be read. The first to ask reads it; the others wait.
        std::shared_ptr<const Listing> listing(const std::string& resolvedFolder);

    private:
        std::mutex mutex_;
        std::unordered_map<std::string, std::shared_future<std::shared_ptr<const Listing>>>
            listings_;
    };

    // `listings`, when given, outlives the resolver.
    explicit CanonicalPathResolver(SharedListings* listings = nullptr)
        : sharedListings_(listings) {}
    ~CanonicalPathResolver();
    CanonicalPathResolver(const CanonicalPathResolver&) = delete;
    CanonicalPathResolver& operator=(const CanonicalPathResolver&) = delete;

    std::string canonicalPath(std::string_view path);
    // Whether `relativePath` inside the item at `canonicalPath` (an answer of this resolver) is
    // a folder, links followed; looked up from the folder holding the item, whose path was
    // walked once for all its applications.
    bool isDirectoryInside(std::string_view canonicalPath, std::string_view relativePath);

private:
    // What one resolved folder holds, as far as links go.
    struct Folder {
        std::string resolved;
        int lookups = 0;
        bool listingAsked = false;
        std::shared_ptr<const SharedListings::Listing> listing; // none until read, or unreadable
        // Open once the folder is looked in twice, while the resolvers' share of descriptors
        // lasts: a look inside it then walks no path from the root.
        platform::FileDescriptor descriptor;
    };

    Folder& resolvedFolder(const std::string& standardizedFolder);
    bool isSymbolicLink(Folder& folder, const std::string& name, const std::string& path);
    void open(Folder& folder);
    static std::shared_ptr<const SharedListings::Listing> read(const std::string& folder);

    SharedListings* sharedListings_ = nullptr;

    std::unordered_map<std::string, Folder> folders_;
    // The open folders by their resolved paths.
    std::unordered_map<std::string, const Folder*, StringViewHash, std::equal_to<>> openFolders_;
};

} // namespace tarvello
