#include "foundation/BudgetSelection.h"

#include <algorithm>

namespace tarvello {

std::vector<std::size_t> selectNewestItemsWithinBudget(const std::vector<std::int64_t>& sizes,
                                                       int maximumCount, std::int64_t budget) {
    budget = std::max<std::int64_t>(budget, 0);
    std::int64_t used = 0;
    std::vector<std::size_t> selected;
    for (std::size_t index = 0; index < sizes.size(); ++index) {
        if (static_cast<std::int64_t>(selected.size()) >= maximumCount) {
            break;
        }
        auto size = std::max<std::int64_t>(sizes[index], 0);
        if (size > budget - used) {
            continue;
        }
        selected.push_back(index);
        used += size;
    }
    return selected;
}

std::vector<std::size_t> selectTrailingItemsWithinBudget(const std::vector<std::int64_t>& sizes,
                                                         int maximumCount, std::int64_t budget) {
    budget = std::max<std::int64_t>(budget, 0);
    std::int64_t used = 0;
    std::vector<std::size_t> selected;
    for (std::size_t index = sizes.size(); index-- > 0;) {
        if (static_cast<std::int64_t>(selected.size()) >= maximumCount) {
            break;
        }
        auto size = std::max<std::int64_t>(sizes[index], 0);
        if (size > budget && selected.empty()) {
            continue;
        }
        if (size > budget - used) {
            break;
        }
        selected.push_back(index);
        used += size;
    }
    std::reverse(selected.begin(), selected.end());
    return selected;
}

} // namespace tarvello
