#pragma once

#include "launcher/catalog/LauncherApplicationScore.h"
#include "launcher/catalog/LauncherApplicationSearch.h"

namespace tarvello {

// A matched entry with the figures its place in the order depends on.
struct LauncherApplicationSearch::Candidate {
    std::uint32_t entry = 0;
    std::uint32_t position = 0; // among all matches, in list order (or any order keeping it)
    LauncherNameMatcher::Match match;
    // The match whose metrics this one takes: itself unless a later match shares its path.
    std::uint32_t sourceEntry = 0;
    std::uint32_t sourcePosition = 0;
    bool running = false;
    double score = 0;
    double lastUsed = 0;
    std::int64_t usageCount = 0;
    std::int64_t runningStatePriority = 4;
    double added = launcherDistantPastSeconds;
};

} // namespace tarvello
