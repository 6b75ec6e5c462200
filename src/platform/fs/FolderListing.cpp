#include "platform/fs/FolderListing.h"

#include "platform/fs/FileSystemCalls.h"

#include "platform/fs/Paths.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <memory>

namespace tarvello::platform {

namespace {

struct FolderCloser {
    void operator()(DIR* folder) const { ::closedir(folder); }
};

std::optional<FileType> typeFromEntry(unsigned char type) {
    switch (type) {
    case DT_REG:
        return FileType::regular;
    case DT_DIR:
        return FileType::directory;
    case DT_LNK:
        return FileType::symbolicLink;
    case DT_UNKNOWN:
        return std::nullopt;
    default:
        return FileType::other;
    }
}

} // namespace

FolderRead readFolder(const std::string& path) {
    detail::countFileSystemCall();
    std::unique_ptr<DIR, FolderCloser> folder(path.empty() ? nullptr : ::opendir(path.c_str()));
    if (!folder) {
        return {{}, path.empty() ? ENOENT : errno};
    }
    FolderRead read;
    errno = 0;
    while (const dirent* entry = ::readdir(folder.get())) {
        std::string name = entry->d_name;
        if (name != "." && name != "..") {
            read.entries.push_back({std::move(name), typeFromEntry(entry->d_type)});
        }
    }
    read.error = errno;
    return read;
}

std::optional<std::vector<FolderEntry>> contentsOfFolder(const std::string& path,
                                                         FolderListingOptions options) {
    auto listing = readFolder(path);
    if (listing.error != 0) {
        return std::nullopt;
    }
    std::vector<FolderEntry> entries;
    for (auto& entry : listing.entries) {
        const auto& name = entry.name;
        if (options.skipsHiddenFiles && name.front() == '.') {
            continue;
        }
        FolderEntry item{name, appendingPathComponent(path, name), FileType::other};
        if (entry.type) {
            item.type = *entry.type;
        } else if (auto status = fileStatus(item.path, LinkHandling::noFollow)) {
            item.type = status->type; // some file systems leave the type out of the entry
        }
        entries.push_back(std::move(item));
    }
    std::sort(
        entries.begin(), entries.end(),
        [](const FolderEntry& left, const FolderEntry& right) { return left.name < right.name; });
    return entries;
}

} // namespace tarvello::platform
