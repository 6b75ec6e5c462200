#include "platform/fs/FileDescriptor.h"

#include "platform/fs/Paths.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace tarvello::platform {

FileDescriptor::FileDescriptor(FileDescriptor&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)), itemHandle_(other.itemHandle_) {}

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
    if (this != &other) {
        FileDescriptor closing(std::move(*this));
        descriptor_ = std::exchange(other.descriptor_, -1);
        itemHandle_ = other.itemHandle_;
    }
    return *this;
}

FileDescriptor::~FileDescriptor() {
    if (descriptor_ >= 0) {
        ::close(descriptor_);
    }
}

FileDescriptor FileDescriptor::openFolder(const std::string& path) {
    return FileDescriptor(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

FileDescriptor FileDescriptor::openItem(const std::string& path) {
    return {::open(path.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC), true};
}

FileDescriptor FileDescriptor::openChildForReading(const std::string& name) const {
    return FileDescriptor(::openat(descriptor_, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
}

FileDescriptor FileDescriptor::openFolderBeneath(const std::string& relativePath) const {
    FileDescriptor folder(::fcntl(descriptor_, F_DUPFD_CLOEXEC, 0));
    for (const auto& component : pathComponents(relativePath)) {
        if (component == "/" || component == "..") {
            errno = EXDEV;
            return {};
        }
        if (component == "." || !folder.isOpen()) {
            continue;
        }
        folder = FileDescriptor(::openat(folder.get(), component.c_str(),
                                         O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    }
    return folder;
}

std::optional<FileStatus> FileDescriptor::status() const {
    return detail::fileStatusAt(descriptor_, "");
}

std::optional<FileStatus> FileDescriptor::childStatus(const std::string& name) const {
    return detail::fileStatusAt(descriptor_, name);
}

bool FileDescriptor::setPermissions(mode_t permissions) const {
    // An item handle takes no fchmod; its /proc path reaches the item itself.
    return itemHandle_ ? ::chmod(procPath().c_str(), permissions) == 0
                       : ::fchmod(descriptor_, permissions) == 0;
}

bool FileDescriptor::synchronize() const {
    return ::fsync(descriptor_) == 0;
}

std::string FileDescriptor::procPath() const {
    return "/proc/self/fd/" + std::to_string(descriptor_);
}

} // namespace tarvello::platform
