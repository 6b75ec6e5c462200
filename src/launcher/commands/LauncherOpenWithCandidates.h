#pragma once

#include "launcher/catalog/LauncherApplicationItem.h"
#include "launcher/catalog/LauncherApplicationUsageRecord.h"
#include "launcher/catalog/LauncherRecentItem.h"
#include "launcher/commands/LauncherSidebarFileOpenWithItem.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tarvello {

// What orders the Open-with list, gathered once per list.
struct OpenWithOrderingContext {
    std::optional<std::string> defaultApplicationPath{};
    std::set<std::string> runningPaths{};
    // By normalized application path.
    std::map<std::string, LauncherApplicationUsageRecord> usage{};
    platform::Date now{};
};

// The applications that can open the selected file or folder, the default first, then by use.
// Main thread: it asks the system's handlers, reads bundle names and the stored usage.
std::vector<LauncherSidebarFileOpenWithItem>
launcherOpenWithCandidates(const LauncherRecentItem& item,
                           const std::vector<LauncherApplicationItem>& applications);

// Fixed well-known applications of the demo catalog.
std::vector<LauncherSidebarFileOpenWithItem>
demoOpenWithCandidates(const LauncherRecentItem& item,
                       const std::vector<LauncherApplicationItem>& applications);

bool openWithCandidatePrecedes(const LauncherSidebarFileOpenWithItem& a,
                               const LauncherSidebarFileOpenWithItem& b,
                               const OpenWithOrderingContext& context);
// Running, how often and how lately it was used.
double openWithUsageScore(const std::optional<LauncherApplicationUsageRecord>& usage,
                          bool isRunning, platform::Date now);

} // namespace tarvello
