#include "bar/model/WindowOrder.h"

#include <algorithm>

namespace tarvello {

// A bar may list thousands of windows at every rebuild: the look-ups below use one sorted copy
// of the numbers, not a tree node per number.
std::vector<std::uint32_t> uniqueWindowIDs(const std::vector<std::uint32_t>& windowIDs) {
    std::vector<std::uint32_t> sorted(windowIDs);
    // The bar's lists come mostly in creation order, which is mostly by number, and without
    // repeats: such a list costs one look at each number.
    if (!std::is_sorted(sorted.begin(), sorted.end())) {
        std::sort(sorted.begin(), sorted.end());
    }
    if (std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end()) {
        return windowIDs;
    }
    std::vector<bool> placed(sorted.size());
    std::vector<std::uint32_t> unique;
    unique.reserve(windowIDs.size());
    for (auto id : windowIDs) {
        auto at = std::lower_bound(sorted.begin(), sorted.end(), id) - sorted.begin();
        if (!placed[static_cast<std::size_t>(at)]) {
            placed[static_cast<std::size_t>(at)] = true;
            unique.push_back(id);
        }
    }
    return unique;
}

std::vector<std::uint32_t> orderByRememberedOrder(const std::vector<std::uint32_t>& present,
                                                  const std::vector<std::uint32_t>& sortedPresent,
                                                  const std::vector<std::uint32_t>& order) {
    if (order.empty()) {
        return present;
    }
    auto isPresent = [&](std::uint32_t id) {
        return std::binary_search(sortedPresent.begin(), sortedPresent.end(), id);
    };
    std::vector<std::uint32_t> result;
    for (auto id : uniqueWindowIDs(order)) {
        if (isPresent(id)) {
            result.push_back(id);
        }
    }
    std::vector<std::uint32_t> known(order);
    if (!std::is_sorted(known.begin(), known.end())) {
        std::sort(known.begin(), known.end());
    }
    for (auto id : present) {
        if (!std::binary_search(known.begin(), known.end(), id)) {
            result.push_back(id);
        }
    }
    return result;
}

WindowIDOrdering orderWindowIDs(const std::vector<std::uint32_t>& newWindowIDs,
                                const std::vector<std::uint32_t>& rememberedOrder,
                                const std::vector<std::uint32_t>& previouslyVisible,
                                std::optional<std::uint32_t> previouslyFocused,
                                std::optional<std::uint32_t> replacement) {
    auto present = uniqueWindowIDs(newWindowIDs);
    std::vector<std::uint32_t> sortedPresent(present);
    if (!std::is_sorted(sortedPresent.begin(), sortedPresent.end())) {
        std::sort(sortedPresent.begin(), sortedPresent.end());
    }
    auto isPresent = [&](std::uint32_t id) {
        return std::binary_search(sortedPresent.begin(), sortedPresent.end(), id);
    };
    WindowIDOrdering result{orderByRememberedOrder(present, sortedPresent, rememberedOrder), {}};
    if (!previouslyFocused || !replacement || *previouslyFocused == *replacement ||
        isPresent(*previouslyFocused) || !isPresent(*replacement)) {
        return result;
    }
    auto known = rememberedOrder;
    known.insert(known.end(), previouslyVisible.begin(), previouslyVisible.end());
    known = uniqueWindowIDs(known);
    auto contains = [&](std::uint32_t id) {
        return std::find(known.begin(), known.end(), id) != known.end();
    };
    if (!contains(*previouslyFocused) || contains(*replacement)) {
        return result;
    }
    auto merged = known;
    merged.insert(merged.end(), present.begin(), present.end());
    merged = uniqueWindowIDs(merged);
    std::erase(merged, *replacement);
    *std::find(merged.begin(), merged.end(), *previouslyFocused) = *replacement;
    result.displayOrder = orderByRememberedOrder(present, sortedPresent, merged);
    result.rememberedOrder = std::move(merged);
    return result;
}

} // namespace tarvello
