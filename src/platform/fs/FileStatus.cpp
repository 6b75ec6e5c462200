#include "platform/fs/FileStatus.h"

#include "platform/fs/FileSystemCalls.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace tarvello::platform {

namespace {

FileType typeOf(std::uint16_t mode) {
    if (S_ISREG(mode)) {
        return FileType::regular;
    }
    if (S_ISDIR(mode)) {
        return FileType::directory;
    }
    if (S_ISLNK(mode)) {
        return FileType::symbolicLink;
    }
    return FileType::other;
}

Date dateOf(const struct statx_timestamp& stamp) {
    return Date::fromUnixTime(static_cast<double>(stamp.tv_sec) +
                              static_cast<double>(stamp.tv_nsec) / 1e9);
}

std::optional<FileStatus> statusAt(int folder, const std::string& path, int flags) {
    struct statx record {};
    detail::countFileSystemCall();
    if (::statx(folder, path.c_str(), flags, STATX_BASIC_STATS | STATX_BTIME, &record) != 0) {
        return std::nullopt;
    }
    FileStatus status;
    status.type = typeOf(record.stx_mode);
    status.permissions = record.stx_mode & 07777;
    status.owner = record.stx_uid;
    status.device = makedev(record.stx_dev_major, record.stx_dev_minor);
    status.inode = record.stx_ino;
    status.linkCount = record.stx_nlink;
    status.size = record.stx_size;
    status.modificationDate = dateOf(record.stx_mtime);
    status.accessDate = dateOf(record.stx_atime);
    if (record.stx_mask & STATX_BTIME) {
        status.creationDate = dateOf(record.stx_btime);
    }
    return status;
}

} // namespace

bool FileStatus::isOwnedByCurrentUser() const {
    return owner == ::geteuid();
}

std::optional<FileStatus> fileStatus(const std::string& path, LinkHandling links) {
    if (path.empty()) {
        errno = ENOENT;
        return std::nullopt;
    }
    return statusAt(AT_FDCWD, path, links == LinkHandling::noFollow ? AT_SYMLINK_NOFOLLOW : 0);
}

std::optional<FileStatus> detail::fileStatusAt(int folderDescriptor, const std::string& name) {
    return statusAt(folderDescriptor, name, name.empty() ? AT_EMPTY_PATH : AT_SYMLINK_NOFOLLOW);
}

std::optional<FileStatus>
detail::fileStatusBelow(int folderDescriptor, const std::string& relativePath, LinkHandling links) {
    if (relativePath.empty()) {
        errno = ENOENT;
        return std::nullopt;
    }
    return statusAt(folderDescriptor, relativePath,
                    links == LinkHandling::noFollow ? AT_SYMLINK_NOFOLLOW : 0);
}

bool fileExists(const std::string& path, LinkHandling links) {
    return fileStatus(path, links).has_value();
}

bool isDirectory(const std::string& path, LinkHandling links) {
    auto status = fileStatus(path, links);
    return status && status->isDirectory();
}

bool isRegularFile(const std::string& path, LinkHandling links) {
    auto status = fileStatus(path, links);
    return status && status->isRegularFile();
}

bool isSymbolicLink(const std::string& path) {
    auto status = fileStatus(path, LinkHandling::noFollow);
    return status && status->isSymbolicLink();
}

} // namespace tarvello::platform
