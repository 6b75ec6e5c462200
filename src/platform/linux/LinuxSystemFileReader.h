#pragma once

#include "platform/fs/FolderListing.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvello::platform {

// The kernel files one reader reads, under the folder that stands for "/". Files read on every
// sample keep their descriptor and are read again from the start; attributes that live as long
// as their device are read once while the device's folder stays the same. Counts every open,
// folder listings included. Not safe for concurrent use.
class LinuxSystemFileReader final {
public:
    explicit LinuxSystemFileReader(std::string root = "/");
    ~LinuxSystemFileReader();
    LinuxSystemFileReader(const LinuxSystemFileReader&) = delete;
    LinuxSystemFileReader& operator=(const LinuxSystemFileReader&) = delete;

    const std::string& root() const { return root_; }
    // The root joined with an absolute system path ("/proc/stat").
    std::string path(std::string_view absolutePath) const;

    // Opened, read whole and closed.
    std::optional<std::string> read(const std::string& path);
    std::optional<std::string> readText(const std::string& path);
    std::optional<std::uint64_t> readUnsigned(const std::string& path);

    // Read from the start on a descriptor kept open between calls; reopened once when the read
    // fails.
    std::optional<std::string> readKept(const std::string& path);

    // The trimmed text, kept while `folder` is the same folder (by device and inode) as when it
    // was read: a device that goes and comes back under the same name is read anew.
    std::optional<std::string> readUnchanging(const std::string& folder, const std::string& path);

    std::optional<std::vector<FolderEntry>> list(const std::string& path);

    std::uint64_t openCount() const { return openCount_; }

private:
    struct Kept {
        int descriptor = -1;
    };
    struct FolderIdentity {
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        std::int64_t changeSeconds = 0;
        std::int64_t changeNanoseconds = 0;

        bool operator==(const FolderIdentity&) const = default;
    };
    struct Unchanging {
        FolderIdentity folder;
        std::optional<std::string> text;
    };

    std::optional<std::string> readDescriptor(int descriptor);
    int open(const std::string& path);

    std::string root_;
    std::map<std::string, Kept, std::less<>> kept_;
    std::map<std::string, Unchanging, std::less<>> unchanging_;
    std::vector<char> buffer_;
    std::uint64_t openCount_ = 0;
};

} // namespace tarvello::platform
