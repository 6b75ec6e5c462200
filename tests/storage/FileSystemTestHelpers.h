#pragma once

#include <cstdint>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace tarvello::testing {

inline void writeFile(const std::string& path, const std::string& content = "data",
                      mode_t mode = 0644) {
    int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (descriptor >= 0) {
        [[maybe_unused]] auto written = ::write(descriptor, content.data(), content.size());
        ::close(descriptor);
    }
    ::chmod(path.c_str(), mode); // the umask may have narrowed it
}

inline mode_t permissionBits(const std::string& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 ? (status.st_mode & 07777) : 0;
}

inline std::uint64_t inodeOf(const std::string& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 ? status.st_ino : 0;
}

// An access-control list with one named-user entry (user 1000 may read), written the way the
// kernel stores it. False when the file system keeps no such lists.
inline bool addAccessControlEntry(const std::string& path,
                                  const char* attribute = "system.posix_acl_access") {
    struct Entry {
        std::uint16_t tag;
        std::uint16_t permissions;
        std::uint32_t identifier;
    };
    struct {
        std::uint32_t version = 2;
        Entry entries[5] = {
            {0x01, 6, ~0u}, {0x02, 4, 1000}, {0x04, 4, ~0u}, {0x10, 4, ~0u}, {0x20, 4, ~0u}};
    } list;
    return ::setxattr(path.c_str(), attribute, &list, sizeof list, 0) == 0;
}

inline bool hasAttribute(const std::string& path, const char* attribute) {
    return ::lgetxattr(path.c_str(), attribute, nullptr, 0) >= 0;
}

inline bool hasAccessControlEntries(const std::string& path) {
    return hasAttribute(path, "system.posix_acl_access") ||
           hasAttribute(path, "system.posix_acl_default");
}

} // namespace tarvello::testing
