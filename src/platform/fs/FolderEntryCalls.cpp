#include "platform/fs/FolderEntryCalls.h"

#include "platform/fs/FileSystemCalls.h"
#include "platform/fs/Paths.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace tarvello::platform {

namespace {

constexpr int folderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

} // namespace

FileDescriptor detail::openFolderByComponents(const std::string& path) {
    if (!path.starts_with('/')) {
        errno = EINVAL;
        return {};
    }
    FileDescriptor folder(::open("/", folderFlags));
    for (const auto& component : pathComponents(path)) {
        if (component == "/" || component == "." || !folder.isOpen()) {
            continue;
        }
        folder = FileDescriptor(::openat(folder.get(), component.c_str(), folderFlags));
    }
    return folder;
}

FileDescriptor openFolderWithoutLinks(const std::string& path) {
    detail::countFileSystemCall();
    open_how how{};
    how.flags = static_cast<std::uint64_t>(folderFlags);
    how.resolve = RESOLVE_NO_SYMLINKS;
    long opened = ::syscall(SYS_openat2, AT_FDCWD, path.c_str(), &how, sizeof how);
    if (opened >= 0) {
        return FileDescriptor(static_cast<int>(opened));
    }
    if (errno != ENOSYS) {
        return {};
    }
    return detail::openFolderByComponents(path); // kernels before 5.6
}

FileDescriptor openChildWithoutBlocking(const FileDescriptor& folder, const std::string& name) {
    detail::countFileSystemCall();
    return FileDescriptor(
        ::openat(folder.get(), name.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
}

FileDescriptor openChildFolder(const FileDescriptor& folder, const std::string& name) {
    return FileDescriptor(::openat(folder.get(), name.c_str(), folderFlags));
}

bool createChildFolder(const FileDescriptor& folder, const std::string& name, mode_t permissions) {
    return ::mkdirat(folder.get(), name.c_str(), permissions) == 0;
}

FileDescriptor createExclusiveChild(const FileDescriptor& folder, const std::string& name,
                                    mode_t permissions) {
    return FileDescriptor(::openat(folder.get(), name.c_str(),
                                   O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                   permissions));
}

bool renameChildWithoutReplacing(const FileDescriptor& folder, const std::string& from,
                                 const std::string& to) {
    return ::renameat2(folder.get(), from.c_str(), folder.get(), to.c_str(), RENAME_NOREPLACE) == 0;
}

bool removeChild(const FileDescriptor& folder, const std::string& name) {
    return ::unlinkat(folder.get(), name.c_str(), 0) == 0;
}

std::optional<std::string> readAtMost(const FileDescriptor& file, std::size_t maximumBytes,
                                      std::size_t blockSize) {
    detail::countFileSystemCall();
    std::string bytes;
    while (bytes.size() <= maximumBytes) {
        auto wanted = std::min(blockSize, maximumBytes + 1 - bytes.size());
        auto held = bytes.size();
        bytes.resize(held + wanted);
        auto count = ::read(file.get(), bytes.data() + held, wanted);
        if (count < 0 && errno == EINTR) {
            bytes.resize(held);
            continue;
        }
        if (count < 0) {
            return std::nullopt;
        }
        bytes.resize(held + static_cast<std::size_t>(count));
        if (count == 0) {
            break;
        }
    }
    return bytes;
}

bool writeAll(const FileDescriptor& file, std::string_view bytes) {
    while (!bytes.empty()) {
        auto count = ::write(file.get(), bytes.data(), bytes.size());
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(count));
    }
    return true;
}

} // namespace tarvello::platform
