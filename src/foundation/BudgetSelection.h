#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tarvello {

// Choose list items under a count and a byte budget; indices come back in ascending order.
// Negative sizes count as 0 and a negative budget as 0.

// First fit from the front: an item that does not fit is skipped and the walk goes on. The
// caller orders its list newest first, so newer items win.
std::vector<std::size_t> selectNewestItemsWithinBudget(const std::vector<std::int64_t>& sizes,
                                                       int maximumCount, std::int64_t budget);

// From the back, stopping at the first item that does not fit, except that items larger than
// the whole budget are skipped while nothing is selected yet.
std::vector<std::size_t> selectTrailingItemsWithinBudget(const std::vector<std::int64_t>& sizes,
                                                         int maximumCount, std::int64_t budget);

} // namespace tarvello
