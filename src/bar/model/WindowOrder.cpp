#include "bar/model/WindowOrder.h"

#include <algorithm>

namespace tarvello {

namespace {

// The numbers without repeats, each at its first place, and the same in ascending order.
struct UniqueWindowIDs {
    std::vector<std::uint32_t> inOrder;
    std::vector<std::uint32_t> sorted;
};

// A bar may list thousands of windows at every rebuild: the look-ups below use one sorted copy
// of the numbers, not a tree node per number, and it is sorted once.
// Numbers given close together (as a desktop mostly gives them) are sorted by marking each in a
// table spanning them, without comparing any two; false when they lie too far apart or repeat.
bool sortDenseWindowIDs(const std::vector<std::uint32_t>& windowIDs,
                        std::vector<std::uint32_t>& sorted) {
    const auto* ids = windowIDs.data();
    auto count = windowIDs.size();
    std::uint32_t lowest = ids[0];
    std::uint32_t highest = ids[0];
    for (std::size_t index = 1; index < count; ++index) {
        lowest = ids[index] < lowest ? ids[index] : lowest;
        highest = ids[index] > highest ? ids[index] : highest;
    }
    std::uint64_t span = std::uint64_t{highest} - lowest + 1;
    if (span > 4 * std::uint64_t{count} + 64) {
        return false;
    }
    std::vector<unsigned char> marks(static_cast<std::size_t>(span));
    auto* marked = marks.data();
    for (std::size_t index = 0; index < count; ++index) {
        if (marked[ids[index] - lowest]++) {
            return false;
        }
    }
    sorted.resize(count);
    auto* out = sorted.data();
    for (std::size_t offset = 0; offset < marks.size(); ++offset) {
        if (marked[offset]) {
            *out++ = lowest + static_cast<std::uint32_t>(offset);
        }
    }
    return true;
}

UniqueWindowIDs uniqueAndSortedWindowIDs(const std::vector<std::uint32_t>& windowIDs) {
    std::vector<std::uint32_t> sorted;
    if (!windowIDs.empty() && sortDenseWindowIDs(windowIDs, sorted)) {
        return {windowIDs, std::move(sorted)};
    }
    sorted = windowIDs;
    // The bar's lists come mostly in creation order, which is mostly by number, and without
    // repeats: such a list costs one look at each number.
    if (!std::is_sorted(sorted.begin(), sorted.end())) {
        std::sort(sorted.begin(), sorted.end());
    }
    if (std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end()) {
        return {windowIDs, std::move(sorted)};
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
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    return {std::move(unique), std::move(sorted)};
}

} // namespace

std::vector<std::uint32_t> uniqueWindowIDs(const std::vector<std::uint32_t>& windowIDs) {
    return uniqueAndSortedWindowIDs(windowIDs).inOrder;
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
    auto unique = uniqueAndSortedWindowIDs(newWindowIDs);
    const auto& present = unique.inOrder;
    const auto& sortedPresent = unique.sorted;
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
