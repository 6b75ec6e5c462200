#pragma once

#include <cstdint>
#include <optional>
#include <set>

namespace tarvello {

// One reading of every Space from the window server.
struct SpacesSnapshot {
    std::optional<std::uint64_t> activeSpaceID; // the Space to treat as current
    std::set<std::uint64_t> currentSpaceIDs;    // shown on some display now
    std::set<std::uint64_t> allSpaceIDs;        // every Space; holds the current ones

    bool operator==(const SpacesSnapshot&) const = default;
};

// Blocking; runs on the space-query queue.
SpacesSnapshot readSpacesSnapshot();

} // namespace tarvello
