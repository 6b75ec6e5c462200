#pragma once

#include "launcher/catalog/LauncherApplicationItem.h"
#include "launcher/catalog/LauncherApplicationUsageProvider.h"
#include "launcher/catalog/LauncherSnapshot.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tarvello {

// The fixed Launcher snapshot of demo mode: 24 system applications dated against the demo
// reference date, and twelve recent items inside the run's demo content folder when there is
// one (none otherwise).
LauncherSnapshot makeDemoApplicationFixtures(const std::optional<std::string>& demoContentFolder);

// Usage that stands in for learned usage in demo mode: the item at position p of n items gets
// n - p uses (at least 1), the last one p * 6 hours before `reference`.
LauncherApplicationUsageRecord demoLauncherUsageRecord(std::int64_t position, std::int64_t count,
                                                       platform::Date reference);

// The demo usage of every item, against the demo reference date. Keyed by canonical path; a
// later item with the same key replaces the earlier record.
LauncherApplicationUsageTable
makeDemoLauncherUsageRecords(const std::vector<LauncherApplicationItem>& items);

} // namespace tarvello
