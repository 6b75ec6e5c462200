#include "platform/fs/FileSystemAccess.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace tarvello::platform {

ServiceSlot<FileSystemAccess>& FileSystemAccess::serviceSlot() {
    static ServiceSlot<FileSystemAccess> slot(
        [] { return std::make_shared<SystemFileSystemAccess>(); });
    return slot;
}

FileSystemAccess& FileSystemAccess::current() {
    return serviceSlot().get();
}

FileSystemAccess::Listing SystemFileSystemAccess::listFolder(const std::string& path) {
    errno = 0;
    auto entries = contentsOfFolder(path);
    if (!entries) {
        return {{}, errno != 0 ? errno : EIO};
    }
    return {std::move(*entries), 0};
}

int SystemFileSystemAccess::openForAccessProbe(const std::string& path) {
    if (path.empty()) {
        return EINVAL;
    }
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        return errno;
    }
    ::close(descriptor);
    return 0;
}

std::optional<FileStatus> SystemFileSystemAccess::linkStatus(const std::string& path) {
    return fileStatus(path, LinkHandling::noFollow);
}

} // namespace tarvello::platform
