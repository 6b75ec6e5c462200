#pragma once

#include "workspace/core/SpaceType.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tarvello {

// One reading of a display's Spaces. Only a stable one is applied; an unstable one has no
// current Space, no kind and no identifiers.
struct ScreenSpaceSnapshot {
    std::optional<std::uint64_t> currentSpaceID;
    std::vector<std::uint64_t> spaceIDs; // Mission Control order
    std::optional<SLSSpaceType> currentSpaceType;
    std::map<std::uint64_t, std::string> stableSpaceIdentifiers; // the current Space's, if any
    bool isStable = false;

    bool operator==(const ScreenSpaceSnapshot&) const = default;
};

// Seconds before the n-th retry of an unstable snapshot in a row; the next one is discarded.
inline constexpr std::array<double, 6> spaceSnapshotRetryDelays{0.12, 0.25, 0.5, 1, 2, 4};

// Blocking; runs on the space-query queue. Stable only when two readings of the current Space
// around the Space list agree and the list holds it (and, once identifiers were seen, it has
// one).
ScreenSpaceSnapshot readScreenSpaceSnapshot(std::uint32_t displayID,
                                            bool hasObservedStableSpaceIdentifiers);

} // namespace tarvello
