#pragma once

#include "launcher/catalog/LauncherApplicationItem.h"
#include "launcher/catalog/LauncherRecentItem.h"
#include "launcher/catalog/LauncherRunningApplication.h"

#include <vector>

namespace tarvello {

// The installed part of an assembled list: Wine entries dropped, the others not running, with
// normalized bundle identifiers. Keeps the order.
std::vector<LauncherApplicationItem>
installedApplicationBaseline(const std::vector<LauncherApplicationItem>& applications);

// One entry per application: installed sources join by canonical path, then by bundle
// identifier; Wine processes only by runtime key. The first source keeps its name and URL; the
// better running state and the later added date win. Sorted for the list.
std::vector<LauncherApplicationItem>
mergeLauncherApplications(const std::vector<LauncherApplicationItem>& applications,
                          const std::vector<LauncherRunningApplication>& runningApplications);

// The list order: by shown presence, then by name (localized, case-insensitive), then by
// selection key.
bool isOrderedBeforeInApplicationList(const LauncherApplicationItem& lhs,
                                      const LauncherApplicationItem& rhs);

// The candidates that hold none of the contents strictly inside them, in their order.
std::vector<LauncherRecentItem>
excludingFoldersContaining(const std::vector<LauncherRecentItem>& candidates,
                           const std::vector<LauncherRecentItem>& contents);

} // namespace tarvello
