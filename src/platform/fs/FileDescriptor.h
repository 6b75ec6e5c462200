#pragma once

#include "platform/fs/FileStatus.h"

#include <optional>
#include <string>

namespace tarvello::platform {

// One open file, folder or item handle, closed with the object. Calls that fail return false,
// a closed descriptor or none, and leave the system's reason in errno for the caller's report.
class FileDescriptor final {
public:
    FileDescriptor() = default;
    // Takes ownership of an open descriptor (negative: none).
    explicit FileDescriptor(int descriptor) : descriptor_(descriptor) {}
    FileDescriptor(FileDescriptor&& other) noexcept;
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;
    ~FileDescriptor();
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    // A folder, for listing and for walking into; a link at the end is refused.
    static FileDescriptor openFolder(const std::string& path);
    // The item itself, without opening its contents; a link at the end is opened as the link.
    // Closing such a handle never drops the locks another descriptor of this process holds on
    // the file, as closing an ordinary one would.
    static FileDescriptor openItem(const std::string& path);

    // `name` directly inside this folder, read-only; a link is refused.
    FileDescriptor openChildForReading(const std::string& name) const;
    // The folder at `relativePath` below this one, one component at a time, so that no link
    // anywhere on the way is followed and no ".." leaves this folder.
    FileDescriptor openFolderBeneath(const std::string& relativePath) const;

    int get() const { return descriptor_; }
    bool isOpen() const { return descriptor_ >= 0; }
    // Opened by `openItem`: calls on the contents need `procPath()`.
    bool isItemHandle() const { return itemHandle_; }

    std::optional<FileStatus> status() const;
    // The entry `name` directly inside this folder, itself (a link is not followed).
    std::optional<FileStatus> childStatus(const std::string& name) const;
    // The low twelve mode bits.
    bool setPermissions(mode_t permissions) const;
    // Flushes what was written, or a folder's entries, to the disk.
    bool synchronize() const;
    // The path that reaches the open item itself, for calls that take no item handle.
    std::string procPath() const;

private:
    FileDescriptor(int descriptor, bool itemHandle)
        : descriptor_(descriptor), itemHandle_(itemHandle) {}

    int descriptor_ = -1;
    bool itemHandle_ = false;
};

} // namespace tarvello::platform
