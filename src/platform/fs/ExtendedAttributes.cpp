#include "platform/fs/ExtendedAttributes.h"

#include <cerrno>
#include <sys/xattr.h>

namespace tarvello::platform {

bool setExtendedAttribute(const std::string& path, const char* name, std::string_view value) {
    return ::lsetxattr(path.c_str(), name, value.data(), value.size(), 0) == 0;
}

bool removeExtendedAttribute(const std::string& path, const char* name) {
    return ::lremovexattr(path.c_str(), name) == 0;
}

std::optional<std::string> extendedAttribute(const std::string& path, const char* name,
                                             std::size_t maximumSize) {
    std::string value(maximumSize, '\0');
    auto size = ::lgetxattr(path.c_str(), name, value.data(), value.size());
    if (size < 0) {
        return std::nullopt;
    }
    value.resize(static_cast<std::size_t>(size));
    return value;
}

// An item handle takes no f*xattr call; its /proc path reaches the item itself.
bool removeExtendedAttribute(const FileDescriptor& item, const char* name) {
    if (item.isItemHandle()) {
        return ::removexattr(item.procPath().c_str(), name) == 0;
    }
    return ::fremovexattr(item.get(), name) == 0;
}

bool hasExtendedAttribute(const FileDescriptor& item, const char* name) {
    if (item.isItemHandle()) {
        return ::getxattr(item.procPath().c_str(), name, nullptr, 0) >= 0;
    }
    return ::fgetxattr(item.get(), name, nullptr, 0) >= 0;
}

bool isMissingAttributeError(int code) {
    return code == ENODATA || code == ENOTSUP || code == EOPNOTSUPP;
}

} // namespace tarvello::platform
