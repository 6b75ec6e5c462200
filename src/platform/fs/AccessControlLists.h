#pragma once

#include "platform/fs/FileDescriptor.h"

namespace tarvello::platform {

// The POSIX access-control lists Linux keeps beside the mode bits: every item's own list, and on
// a folder the list its new children inherit. A file system without them has none.

// Removes them; true once none is left.
bool removeAccessControlLists(const FileDescriptor& item);
// True also when they cannot be read, so an unknown is never taken for none.
bool hasAccessControlLists(const FileDescriptor& item);

} // namespace tarvello::platform
