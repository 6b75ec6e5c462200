#pragma once

#include "launcher/catalog/LauncherRecentItem.h"

#include <string>
#include <string_view>
#include <vector>

namespace tarvello::LauncherFileSearch {

// How well a folded name matches: 0 equal, 1 prefix of the name or of one of its words,
// 3 contained (or every term contained), 4 no match. Lower is better; nothing is folded here.
int nameMatchTier(std::string_view foldedName, std::string_view compactQuery,
                  const std::vector<std::string>& terms);

// Matches before non-matches; among matches a later last use beats a better tier. The first
// item of each standardized path is kept. A query without letters returns `items` unchanged.
std::vector<LauncherRecentItem> rankedResults(const std::vector<LauncherRecentItem>& items,
                                              std::string_view query);

} // namespace tarvello::LauncherFileSearch
