#pragma once

#include "platform/core/Date.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <set>
#include <string>

namespace tarvello {

// Learned usage of one application, keyed by its canonical path where it is handed around.
struct LauncherApplicationUsageRecord {
    std::int64_t usageCount = 0;
    std::optional<platform::Date> lastUsedAt{};

    bool operator==(const LauncherApplicationUsageRecord&) const = default;
};

// One application's usage over the rows of its keys: the counts added (a negative one as none)
// and the latest use; none when nothing was learned. `keys` holds each key once; `rows` maps a
// key to a row with `usageCount` and `lastUsedAt`, as the settings store loads them or ranking
// keeps them.
template <class Keys, class Rows>
std::optional<LauncherApplicationUsageRecord> combinedLauncherApplicationUsage(const Keys& keys,
                                                                               const Rows& rows) {
    LauncherApplicationUsageRecord combined;
    for (const auto& key : keys) {
        auto row = rows.find(key);
        if (row == rows.end()) {
            continue;
        }
        combined.usageCount += std::max<std::int64_t>(row->second.usageCount, 0);
        if (row->second.lastUsedAt &&
            (!combined.lastUsedAt || *combined.lastUsedAt < *row->second.lastUsedAt)) {
            combined.lastUsedAt = row->second.lastUsedAt;
        }
    }
    if (combined.usageCount >= 1 || combined.lastUsedAt) {
        return combined;
    }
    return std::nullopt;
}

} // namespace tarvello
