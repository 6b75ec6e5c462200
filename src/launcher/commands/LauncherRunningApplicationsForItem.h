#pragma once

#include "launcher/catalog/LauncherApplicationItem.h"
#include "platform/desktop/RunningApplication.h"

#include <vector>

namespace tarvello {

// The processes that belong to a Launcher application, the one to act on first: for a Wine item
// its own process; otherwise Steam's client and helpers (for Steam), then the copies running
// from the item's bundle, then those with its bundle identifier. One entry per process; possibly
// empty. Main thread: it reads the workspace's list and resolves links on each call.
std::vector<platform::RunningApplicationPtr>
runningApplicationsForLauncherItem(const LauncherApplicationItem& item);

// Steam's client before any other process, then by process identifier.
bool steamApplicationPrecedes(const platform::RunningApplication& first,
                              const platform::RunningApplication& second);
void sortSteamApplications(std::vector<platform::RunningApplicationPtr>& applications);
// The first entry of each process, in order.
std::vector<platform::RunningApplicationPtr>
uniqueRunningApplicationsByProcessIdentifier(std::vector<platform::RunningApplicationPtr> list);

} // namespace tarvello
