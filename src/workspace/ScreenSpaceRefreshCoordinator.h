#pragma once

#include <cstdint>
#include <optional>

namespace tarvello {

struct ScreenSpaceRefreshQuery {
    std::uint64_t generation = 0;
};

// At most one Space snapshot query of a display in flight; requests meanwhile collapse into one
// follow-up with the latest generation.
struct ScreenSpaceRefreshCoordinator {
    std::uint64_t generation = 0; // wraps
    std::optional<ScreenSpaceRefreshQuery> inFlightQuery;
    bool isRefreshPending = false;

    struct Outcome {
        std::optional<ScreenSpaceRefreshQuery> restart; // set: start this query, drop the result
        bool shouldApply = false;
    };

    Outcome finishQuery(std::uint64_t queryGeneration) {
        if (!inFlightQuery || inFlightQuery->generation != queryGeneration) {
            return {};
        }
        inFlightQuery.reset();
        if (isRefreshPending) {
            isRefreshPending = false;
            inFlightQuery = ScreenSpaceRefreshQuery{generation};
            return {inFlightQuery, false};
        }
        return {std::nullopt, queryGeneration == generation};
    }
};

} // namespace tarvello
