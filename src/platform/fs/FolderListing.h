#pragma once

#include "platform/fs/FileStatus.h"

#include <optional>
#include <string>
#include <vector>

namespace tarvello::platform {

struct FolderEntry {
    std::string name;
    std::string path;                // the folder's path as given, with the name appended
    FileType type = FileType::other; // of the entry itself: a link is a link

    bool isHidden() const { return !name.empty() && name.front() == '.'; }
    bool operator==(const FolderEntry&) const = default;
};

struct FolderListingOptions {
    bool skipsHiddenFiles = false; // names that begin with "."
};

// One entry as the folder lists it; the type is absent where the file system leaves it out.
struct ListedEntry {
    std::string name;
    std::optional<FileType> type;
};

struct FolderRead {
    std::vector<ListedEntry> entries;
    int error = 0; // errno when the folder could not be read to its end
};

// The entries directly inside a folder but "." and "..", in the order the file system lists
// them.
FolderRead readFolder(const std::string& path);

// The entries directly inside a folder (a link to a folder is listed through), sorted by name
// byte for byte so that every listing of the same folder has the same order. None when the
// folder cannot be read.
std::optional<std::vector<FolderEntry>> contentsOfFolder(const std::string& path,
                                                         FolderListingOptions options = {});

} // namespace tarvello::platform
