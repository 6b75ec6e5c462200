#pragma once

#include <optional>
#include <string>
#include <sys/types.h>

namespace tarvello::platform {

// Folder making and moving by path. Failures leave the system's reason in errno.

// Makes one folder with `permissions`; false when it exists already or cannot be made.
bool createFolder(const std::string& path, mode_t permissions);
// A new folder private to the user, named `pathPrefix` followed by six random characters;
// none when it cannot be made.
std::optional<std::string> createUniqueFolder(const std::string& pathPrefix);
// Renames within one file system and never replaces: an existing destination fails with EEXIST.
bool moveItemWithoutReplacing(const std::string& source, const std::string& destination);
// Sets the low twelve mode bits of what `path` names, following a link.
bool setPermissions(const std::string& path, mode_t permissions);
// Whether this process's user may run `path` (or enter it, for a folder), following a link.
bool isExecutableByCurrentUser(const std::string& path);

} // namespace tarvello::platform
