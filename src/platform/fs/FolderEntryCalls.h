#pragma once

#include "platform/fs/FileDescriptor.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace tarvello::platform {

// Calls on the entries of an already verified open folder, by single names, so that no link on
// the way can redirect them. Failures leave the system's reason in errno.

// A folder by absolute path with no symbolic link followed anywhere on the way.
FileDescriptor openFolderWithoutLinks(const std::string& path);
// `name` in `folder` for reading: a link is refused and a pipe never blocks the open.
FileDescriptor openChildWithoutBlocking(const FileDescriptor& folder, const std::string& name);
// The folder `name` directly in `folder`; a link is refused.
FileDescriptor openChildFolder(const FileDescriptor& folder, const std::string& name);
// False with EEXIST when something is there already.
bool createChildFolder(const FileDescriptor& folder, const std::string& name, mode_t permissions);
// A new file for writing; never opens an existing one (EEXIST).
FileDescriptor createExclusiveChild(const FileDescriptor& folder, const std::string& name,
                                    mode_t permissions);
// Never replaces: an existing destination fails with EEXIST.
bool renameChildWithoutReplacing(const FileDescriptor& folder, const std::string& from,
                                 const std::string& to);
bool removeChild(const FileDescriptor& folder, const std::string& name);

// Reads from the current position in blocks of at most `blockSize` until the end or until
// more than `maximumBytes` are held; none on a read error.
std::optional<std::string> readAtMost(const FileDescriptor& file, std::size_t maximumBytes,
                                      std::size_t blockSize);
// Writes every byte, repeating interrupted writes.
bool writeAll(const FileDescriptor& file, std::string_view bytes);

namespace detail {
// The walk used where the kernel cannot refuse links during a lookup: one component at a time.
FileDescriptor openFolderByComponents(const std::string& path);
} // namespace detail

} // namespace tarvello::platform
