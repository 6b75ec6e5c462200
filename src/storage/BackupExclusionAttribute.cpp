#include "storage/BackupExclusionAttribute.h"

#include "platform/fs/ExtendedAttributes.h"
#include "storage/SystemErrorText.h"

#include <cerrno>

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
        if (!platform::setExtendedAttribute(path, attributeName, excludedValue)) {
            return systemErrorText(errno);
        }
        return std::nullopt;
    }
    if (!platform::removeExtendedAttribute(path, attributeName) && errno != ENODATA) {
        return systemErrorText(errno);
    }
    return std::nullopt;
}

BackupExclusionAttribute::Reading ExtendedAttributeBackupExclusion::read(const std::string& path) {
    auto value = platform::extendedAttribute(path, attributeName, 16);
    if (!value) {
        if (errno == ENODATA) {
            return {false, {}};
        }
        if (errno != ERANGE) {
            return {std::nullopt, systemErrorText(errno)};
        }
        return {false, {}}; // a longer value is not "false"
    }
    return {*value == excludedValue, {}};
}

} // namespace tarvello
