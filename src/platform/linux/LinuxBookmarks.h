#pragma once

#include "platform/desktop/Bookmarks.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tarvello::platform {

// What a bookmark holds on Linux: the folder's path and the identity it had when the bookmark
// was made. Stored as a binary property list {path, device, inode}.
struct LinuxBookmarkRecord {
    std::string path;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;

    bool operator==(const LinuxBookmarkRecord&) const = default;
};

std::string encodeLinuxBookmark(const LinuxBookmarkRecord& record);
// None unless the bytes are a property list dictionary with an absolute path text and two
// non-negative integers.
std::optional<LinuxBookmarkRecord> decodeLinuxBookmark(std::string_view bytes);

// Linux has no sandbox extensions to hand out: a bookmark finds its folder by path, a folder now
// at the path with another identity is stale but used, and starting and stopping access are
// no-ops that succeed.
class LinuxBookmarks final : public Bookmarks {
public:
    Creation create(const std::string& folderPath) override;
    Resolution resolve(const PropertyData& data) override;
    bool startAccessing(const std::string&) override { return true; }
    void stopAccessing(const std::string&) override {}
};

} // namespace tarvello::platform
