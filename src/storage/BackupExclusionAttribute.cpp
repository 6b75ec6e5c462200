#include "storage/BackupExclusionAttribute.h"

#include "storage/SystemErrorText.h"

#include <cerrno>
#include <cstring>
#include <sys/xattr.h>

namespace tarvello {

BackupExclusionAttribute& BackupExclusionAttribute::current() {
    return serviceSlot().get();
}

platform::ServiceSlot<BackupExclusionAttribute>& BackupExclusionAttribute::serviceSlot() {
    static platform::ServiceSlot<BackupExclusionAttribute> instance(
        [] { return std::make_shared<ExtendedAttributeBackupExclusion>(); });
    return instance;
}

std::optional<std::string> ExtendedAttributeBackupExclusion::setExcluded(const std::string& path,
                                                                         bool excluded) {
    if (excluded) {
        if (::lsetxattr(path.c_str(), attributeName, excludedValue, std::strlen(excludedValue),
                        0) != 0) {
            return systemErrorText(errno);
        }
        return std::nullopt;
    }
    if (::lremovexattr(path.c_str(), attributeName) != 0 && errno != ENODATA) {
        return systemErrorText(errno);
    }
    return std::nullopt;
}

BackupExclusionAttribute::Reading ExtendedAttributeBackupExclusion::read(const std::string& path) {
    char value[16];
    auto size = ::lgetxattr(path.c_str(), attributeName, value, sizeof value);
    if (size < 0) {
        if (errno == ENODATA) {
            return {false, {}};
        }
        if (errno != ERANGE) {
            return {std::nullopt, systemErrorText(errno)};
        }
        return {false, {}}; // a longer value is not "false"
    }
    return {std::string_view(value, static_cast<std::size_t>(size)) == excludedValue, {}};
}

} // namespace tarvello
