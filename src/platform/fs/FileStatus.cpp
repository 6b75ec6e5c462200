#include "platform/fs/FileStatus.h"

#include "platform/fs/FileSystemCalls.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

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

} // namespace

std::optional<FileStatus> fileStatus(const std::string& path, LinkHandling links) {
    if (path.empty()) {
        return std::nullopt;
    }
    struct statx record {};
    detail::countFileSystemCall();
    int flags = links == LinkHandling::noFollow ? AT_SYMLINK_NOFOLLOW : 0;
    if (::statx(AT_FDCWD, path.c_str(), flags, STATX_BASIC_STATS | STATX_BTIME, &record) != 0) {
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
    if (record.stx_mask & STATX_BTIME) {
        status.creationDate = dateOf(record.stx_btime);
    }
    return status;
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
