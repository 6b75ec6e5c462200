#pragma once

#include "platform/fs/FileDescriptor.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tarvello::platform {

// Extended attributes by full name ("user.xdg.robots.backup"). By path they belong to the entry
// itself: a link's own attributes, never its target's. Failures leave the reason in errno:
// ENODATA when the attribute is absent, ENOTSUP where the file system keeps none.

bool setExtendedAttribute(const std::string& path, const char* name, std::string_view value);
bool removeExtendedAttribute(const std::string& path, const char* name);
// None with ERANGE when the value is longer than `maximumSize`.
std::optional<std::string> extendedAttribute(const std::string& path, const char* name,
                                             std::size_t maximumSize);

// The same on an open folder or item.
bool removeExtendedAttribute(const FileDescriptor& item, const char* name);
bool hasExtendedAttribute(const FileDescriptor& item, const char* name);

// Whether a failed attribute call only says the attribute is not there to be had.
bool isMissingAttributeError(int code);

} // namespace tarvello::platform
