#include "platform/fs/FileOperations.h"

#include "platform/fs/FileStatus.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarvello::platform {

bool createFolder(const std::string& path, mode_t permissions) {
    return ::mkdir(path.c_str(), permissions) == 0;
}

std::optional<std::string> createUniqueFolder(const std::string& pathPrefix) {
    auto pattern = pathPrefix + "XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        return std::nullopt;
    }
    return pattern;
}

bool moveItemWithoutReplacing(const std::string& source, const std::string& destination) {
    if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, destination.c_str(), RENAME_NOREPLACE) ==
        0) {
        return true;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return false;
    }
    // A file system without exclusive renames: check first, accepting the small race.
    if (fileExists(destination, LinkHandling::noFollow)) {
        errno = EEXIST;
        return false;
    }
    return ::rename(source.c_str(), destination.c_str()) == 0;
}

bool setPermissions(const std::string& path, mode_t permissions) {
    return ::chmod(path.c_str(), permissions) == 0;
}

bool isExecutableByCurrentUser(const std::string& path) {
    return ::access(path.c_str(), X_OK) == 0;
}

} // namespace tarvello::platform
