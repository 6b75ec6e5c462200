#pragma once

#include "platform/core/Date.h"

#include <cstdint>
#include <optional>

namespace tarvello {

// Learned usage of one application, keyed by its canonical path where it is handed around.
struct LauncherApplicationUsageRecord {
    std::int64_t usageCount = 0;
    std::optional<platform::Date> lastUsedAt{};

    bool operator==(const LauncherApplicationUsageRecord&) const = default;
};

} // namespace tarvello
