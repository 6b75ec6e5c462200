#include "bar/model/WindowOrder.h"

#include <algorithm>

namespace tarvello {

std::vector<std::uint32_t> uniqueWindowIDs(const std::vector<std::uint32_t>& windowIDs) {
    std::vector<std::uint32_t> unique;
    std::set<std::uint32_t> seen;
    for (auto id : windowIDs) {
        if (seen.insert(id).second) {
            unique.push_back(id);
        }
    }
    return unique;
}

std::vector<std::uint32_t> orderByRememberedOrder(const std::vector<std::uint32_t>& present,
                                                  const std::set<std::uint32_t>& presentSet,
                                                  const std::vector<std::uint32_t>& order) {
    if (order.empty()) {
        return present;
    }
    std::vector<std::uint32_t> result;
    std::set<std::uint32_t> placed;
    for (auto id : order) {
        if (presentSet.count(id) && placed.insert(id).second) {
            result.push_back(id);
        }
    }
    std::set<std::uint32_t> known(order.begin(), order.end());
    for (auto id : present) {
        if (!known.count(id)) {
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
    std::set<std::uint32_t> presentSet(present.begin(), present.end());
    WindowIDOrdering result{orderByRememberedOrder(present, presentSet, rememberedOrder), {}};
    if (!previouslyFocused || !replacement || *previouslyFocused == *replacement ||
        presentSet.count(*previouslyFocused) || !presentSet.count(*replacement)) {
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
    result.displayOrder = orderByRememberedOrder(present, presentSet, merged);
    result.rememberedOrder = std::move(merged);
    return result;
}

} // namespace tarvello
