#pragma once

#include "platform/core/ServiceSlot.h"

#include <memory>
#include <optional>
#include <string>

namespace tarvello {

// Whether an item is kept out of backups: set, and read back fresh from the file system.
// Replaceable so that tests can stand for a volume that refuses or forgets the flag.
class BackupExclusionAttribute {
public:
    struct Reading {
        std::optional<bool> excluded; // none when it could not be read
        std::string errorDescription;
    };

    virtual ~BackupExclusionAttribute() = default;

    // None on success, else the error's description. Never follows a symbolic link.
    virtual std::optional<std::string> setExcluded(const std::string& path, bool excluded) = 0;
    virtual Reading read(const std::string& path) = 0;

    static BackupExclusionAttribute& current();
    static platform::ServiceSlot<BackupExclusionAttribute>& serviceSlot();
};

// Linux has no system-wide flag; backup tools honour the shared extended attribute
// "user.xdg.robots.backup" set to "false". Clearing the flag removes the attribute.
class ExtendedAttributeBackupExclusion final : public BackupExclusionAttribute {
public:
    static constexpr const char* attributeName = "user.xdg.robots.backup";
    static constexpr const char* excludedValue = "false";

    std::optional<std::string> setExcluded(const std::string& path, bool excluded) override;
    Reading read(const std::string& path) override;
};

} // namespace tarvello
