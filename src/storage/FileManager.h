#pragma once

#include "platform/fs/FileStatus.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarvello {

// A failed file-manager call: what was attempted, on which path, and the system's error.
struct FileManagerError {
    std::string operation; // "create directory", "list directory", "move item"
    std::string path;
    std::string destinationPath; // moves only
    int code = 0;                // errno

    // The system's text for the error alone.
    std::string localizedDescription() const;
    // The operation, the paths and the error, for logs.
    std::string description() const;

    bool operator==(const FileManagerError&) const = default;
};

struct DirectoryContents {
    std::vector<std::string> paths; // full paths of the children
    std::optional<FileManagerError> error;
};

// Walks a folder's tree in pre-order, each folder's entries by name; hidden entries and the
// insides of application bundles are left out.
class DirectoryEnumerator {
public:
    virtual ~DirectoryEnumerator() = default;
    // The next path below the folder, none at the end.
    virtual std::optional<std::string> nextObject() = 0;
    // Leaves out what lies below the path last returned.
    virtual void skipDescendants() = 0;
};

// The folder and file actions the settings database and its folder policy take by path.
// Replaceable so that tests can make one of them fail.
class FileManager {
public:
    virtual ~FileManager() = default;

    static std::shared_ptr<FileManager> defaultManager();

    // The user's Application Support folder; none when no home folder can be found.
    virtual std::optional<std::string> applicationSupportDirectory() const;
    virtual std::string temporaryDirectory() const;
    // The user's caches folder; none when no home folder can be found.
    virtual std::optional<std::string> cachesDirectory() const;

    // Creates the folder and any missing folder above it, each with `mode`. An existing folder
    // is no error.
    virtual std::optional<FileManagerError> createDirectory(const std::string& path,
                                                            mode_t mode) const;
    // Every child, hidden ones included, in the order the file system lists them.
    virtual DirectoryContents contentsOfDirectory(const std::string& path) const;
    // Looks at the item itself: a dangling symbolic link exists.
    virtual bool fileExists(const std::string& path) const;
    // Follows links: a dangling one does not exist. Tells whether the item is a folder.
    virtual bool fileExistsFollowingLinks(const std::string& path,
                                          bool* isDirectory = nullptr) const;
    // The name shown for the item: its file name, with an application's ".app" hidden.
    virtual std::string displayName(const std::string& path) const;
    // None when the folder cannot be read.
    virtual std::unique_ptr<DirectoryEnumerator> enumerator(const std::string& path) const;
    // Renames within one file system and never replaces: an existing destination fails.
    virtual std::optional<FileManagerError> moveItem(const std::string& source,
                                                     const std::string& destination) const;
};

} // namespace tarvello
