#include "platform/fs/AccessControlLists.h"

#include "platform/fs/ExtendedAttributes.h"

#include <cerrno>
#include <span>

namespace tarvello::platform {

namespace {

constexpr const char* itemLists[] = {"system.posix_acl_access"};
constexpr const char* folderLists[] = {"system.posix_acl_access", "system.posix_acl_default"};

std::span<const char* const> listsOf(const FileDescriptor& item) {
    auto status = item.status();
    if (status && status->isDirectory()) {
        return folderLists;
    }
    return itemLists;
}

bool hasAny(const FileDescriptor& item, std::span<const char* const> names) {
    for (const char* name : names) {
        errno = 0;
        if (hasExtendedAttribute(item, name) || !isMissingAttributeError(errno)) {
            return true;
        }
    }
    return false;
}

} // namespace

bool removeAccessControlLists(const FileDescriptor& item) {
    auto names = listsOf(item);
    for (const char* name : names) {
        if (!removeExtendedAttribute(item, name) && !isMissingAttributeError(errno)) {
            return false;
        }
    }
    return !hasAny(item, names);
}

bool hasAccessControlLists(const FileDescriptor& item) {
    return hasAny(item, listsOf(item));
}

} // namespace tarvello::platform
