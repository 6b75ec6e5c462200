#pragma once

#include "storage/TarvelloLauncherApplicationUsageRecord.h"
#include "storage/TarvelloLauncherMenuCommandUsageRecord.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

namespace tarvello {

// Everything the Launcher has learned, in plain text: the "launcherLearning" member of an
// export archive.
struct TarvelloLauncherLearningData {
    std::vector<TarvelloLauncherApplicationUsageRecord> applicationUsage;
    std::vector<TarvelloLauncherMenuCommandUsageRecord> menuCommandUsage;

    // Keys "applicationUsage" and "menuCommandUsage", both required; one record that fails
    // fails the whole value.
    nlohmann::json toJson() const;
    static std::optional<TarvelloLauncherLearningData> fromJson(const nlohmann::json& json,
                                                                std::string* error = nullptr);

    // The order of an export, the way the file browser sorts names (digit runs by value,
    // letter case ignored) under the current locale, or under `locale`. Stable.
    void sortForExport();
    void sortForExport(const std::string& locale);

    bool operator==(const TarvelloLauncherLearningData&) const = default;
};

} // namespace tarvello

template <>
struct std::hash<tarvello::TarvelloLauncherLearningData> {
    std::size_t operator()(const tarvello::TarvelloLauncherLearningData& data) const;
};
