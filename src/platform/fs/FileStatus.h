#pragma once

#include "platform/core/Date.h"

#include <cstdint>
#include <optional>
#include <string>
#include <sys/types.h>

namespace tarvello::platform {

enum class FileType { regular, directory, symbolicLink, other };

// Whether a query looks at a symbolic link itself or at what it points to.
enum class LinkHandling { follow, noFollow };

// What the file system records of one item.
struct FileStatus {
    FileType type = FileType::other;
    mode_t permissions = 0; // the low twelve mode bits
    uid_t owner = 0;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t linkCount = 0;
    std::uint64_t size = 0;
    Date modificationDate;
    Date accessDate;                  // the Unix epoch where the file system keeps none
    std::optional<Date> creationDate; // absent where the file system keeps no birth time

    bool isDirectory() const { return type == FileType::directory; }
    bool isRegularFile() const { return type == FileType::regular; }
    bool isSymbolicLink() const { return type == FileType::symbolicLink; }
    // Owned by the effective user of this process.
    bool isOwnedByCurrentUser() const;
};

// None when nothing can be read at the path (missing, a dangling link followed, no permission),
// with the reason in errno.
std::optional<FileStatus> fileStatus(const std::string& path, LinkHandling links);

namespace detail {
// `name` inside the open folder `folderDescriptor`, not following a link; an empty name reads
// the open item itself.
std::optional<FileStatus> fileStatusAt(int folderDescriptor, const std::string& name);
// `relativePath` (not empty) from the open folder `folderDescriptor`, as `fileStatus` reads a
// path.
std::optional<FileStatus> fileStatusBelow(int folderDescriptor, const std::string& relativePath,
                                          LinkHandling links);
} // namespace detail

// These follow links unless told not to; a dangling link does not exist.
bool fileExists(const std::string& path, LinkHandling links = LinkHandling::follow);
bool isDirectory(const std::string& path, LinkHandling links = LinkHandling::follow);
bool isRegularFile(const std::string& path, LinkHandling links = LinkHandling::follow);
bool isSymbolicLink(const std::string& path);

} // namespace tarvello::platform
