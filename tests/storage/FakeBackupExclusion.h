#pragma once

#include "storage/BackupExclusionAttribute.h"

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace tarvello::testing {

// Backup flags kept in memory, on a volume that can be told to refuse the flag, forget it, or
// fail to read it back. Put in place with ScopedServiceOverride<BackupExclusionAttribute>.
class FakeBackupExclusion final : public BackupExclusionAttribute {
public:
    enum class Mode { normal, refuses, doesNotPersist, readFails };

    void setMode(Mode mode) { mode_ = mode; }
    // Only this path misbehaves.
    void setMode(const std::string& path, Mode mode) { pathModes_[path] = mode; }

    std::optional<std::string> setExcluded(const std::string& path, bool excluded) override {
        if (modeOf(path) == Mode::refuses) {
            return "The volume does not support the backup flag";
        }
        flags_[path] = excluded;
        return std::nullopt;
    }
    Reading read(const std::string& path) override {
        switch (modeOf(path)) {
        case Mode::readFails:
            return {std::nullopt, "The backup flag could not be read"};
        case Mode::doesNotPersist:
            return {false, {}};
        default:
            return {isExcluded(path), {}};
        }
    }

    bool isExcluded(const std::string& path) const {
        auto flag = flags_.find(path);
        return flag != flags_.end() && flag->second;
    }

private:
    Mode modeOf(const std::string& path) const {
        auto mode = pathModes_.find(path);
        return mode != pathModes_.end() ? mode->second : mode_;
    }

    Mode mode_ = Mode::normal;
    std::map<std::string, Mode> pathModes_;
    std::map<std::string, bool> flags_;
};

} // namespace tarvello::testing
