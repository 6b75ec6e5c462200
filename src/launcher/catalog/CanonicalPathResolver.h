#pragma once

#include "platform/fs/FileDescriptor.h"

#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace tarvello {

// Canonical paths (platform::canonicalPath) of many applications at one moment. Folders already
// resolved in the same pass are not walked again, so an application costs one look at its own
// bundle; once many applications of one folder were asked for, that look becomes one reading of
// the folder's listing. Keep one only for the length of one operation: links may change between
// operations.
class CanonicalPathResolver final {
public:
    CanonicalPathResolver() = default;
    ~CanonicalPathResolver();
    CanonicalPathResolver(const CanonicalPathResolver&) = delete;
    CanonicalPathResolver& operator=(const CanonicalPathResolver&) = delete;

    std::string canonicalPath(std::string_view path);
    // Whether `relativePath` inside the item at `canonicalPath` (an answer of this resolver) is
    // a folder, links followed; looked up from the folder holding the item, whose path was
    // walked once for all its applications.
    bool isDirectoryInside(const std::string& canonicalPath, std::string_view relativePath);

private:
    // What one resolved folder holds, as far as links go.
    struct Folder {
        std::string resolved;
        int lookups = 0;
        enum class Listing { notRead, read, unreadable } listing = Listing::notRead;
        std::unordered_set<std::string> links;
        std::unordered_set<std::string> unknownKinds; // the listing could not tell
        // Open once the folder is looked in twice, while the resolvers' share of descriptors
        // lasts: a look inside it then walks no path from the root.
        platform::FileDescriptor descriptor;
    };

    Folder& resolvedFolder(const std::string& standardizedFolder);
    bool isSymbolicLink(Folder& folder, const std::string& name, const std::string& path);
    void open(Folder& folder);
    static void list(Folder& folder);

    std::unordered_map<std::string, Folder> folders_;
    // The open folders by their resolved paths.
    std::unordered_map<std::string, const Folder*> openFolders_;
};

} // namespace tarvello
