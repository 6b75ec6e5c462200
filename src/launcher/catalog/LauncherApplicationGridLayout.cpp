#include "launcher/catalog/LauncherApplicationGridLayout.h"

#include <cstdint>

#include <algorithm>
#include <unordered_set>

namespace tarvello {

LauncherApplicationGridLayout
LauncherApplicationGridLayout::make(const std::vector<bool>& firstSection, int columns) {
    LauncherApplicationGridLayout layout;
    std::vector<int> rest;
    for (int index = 0; index < static_cast<int>(firstSection.size()); ++index) {
        (firstSection[index] ? layout.orderedSourceIndices : rest).push_back(index);
    }
    const auto firstCount = static_cast<int>(layout.orderedSourceIndices.size());
    if (firstCount > 0 && !rest.empty()) {
        layout.separatorSlotIndex = firstCount;
        layout.lastRunningSlotIndex = firstCount - 1;
    }
    layout.orderedSourceIndices.insert(layout.orderedSourceIndices.end(), rest.begin(), rest.end());
    layout.slotSourceIndices.assign(layout.orderedSourceIndices.begin(),
                                    layout.orderedSourceIndices.end());
    layout.columns = columns < 2 ? 1 : columns;
    return layout;
}

std::optional<int> LauncherApplicationGridLayout::nearestSelectableSlotIndex(
    int slotIndex, const std::vector<bool>& selectable, int groupLength) {
    // Wide arithmetic: a slot index near the integer limit must not wrap past it.
    using Index = std::int64_t;
    const auto count = static_cast<Index>(selectable.size());
    if (groupLength <= 0 || count == 0) {
        return std::nullopt;
    }
    const Index position = std::max<Index>(slotIndex, 0);
    const Index groupStart = groupLength * (position / groupLength);

    auto firstAfter = [&](Index end) -> std::optional<int> {
        for (Index index = position + 1; index < end; ++index) {
            if (selectable[static_cast<std::size_t>(index)]) {
                return static_cast<int>(index);
            }
        }
        return std::nullopt;
    };
    auto lastBefore = [&](Index from, Index start) -> std::optional<int> {
        for (Index index = from - 1; index >= start; --index) {
            if (selectable[static_cast<std::size_t>(index)]) {
                return static_cast<int>(index);
            }
        }
        return std::nullopt;
    };

    if (groupStart < count) {
        const Index groupEnd = std::min(groupStart + groupLength, count);
        if (position < groupEnd && selectable[static_cast<std::size_t>(position)]) {
            return static_cast<int>(position);
        }
        if (auto after = firstAfter(groupEnd)) {
            return after;
        }
        if (auto before = lastBefore(std::min(groupEnd, position), groupStart)) {
            return before;
        }
    }
    if (auto after = firstAfter(count)) {
        return after;
    }
    if (slotIndex > 0) {
        return lastBefore(std::min(count, position), 0);
    }
    return std::nullopt;
}

std::vector<std::string> prioritizedKeyOrder(const std::vector<std::string>& reference,
                                             const std::vector<std::string>& keys) {
    if (reference.empty() || keys.empty()) {
        return keys;
    }
    const std::unordered_set<std::string> preferred(reference.begin(), reference.end());
    std::unordered_set<std::string> placed;
    std::vector<std::string> ordered;
    ordered.reserve(keys.size());
    for (bool wantPreferred : {true, false}) {
        for (const auto& key : keys) {
            if (preferred.contains(key) == wantPreferred && placed.insert(key).second) {
                ordered.push_back(key);
            }
        }
    }
    return ordered;
}

std::optional<std::string> preservedSelectionKey(const std::optional<std::string>& selectedKey,
                                                 const std::vector<std::string>& previousKeys,
                                                 const std::vector<std::string>& newKeys) {
    if (!selectedKey) {
        return std::nullopt;
    }
    if (std::find(newKeys.begin(), newKeys.end(), *selectedKey) != newKeys.end()) {
        return selectedKey;
    }
    const auto previous = std::find(previousKeys.begin(), previousKeys.end(), *selectedKey);
    if (newKeys.empty() || previous == previousKeys.end()) {
        return std::nullopt;
    }
    const auto position = static_cast<std::size_t>(previous - previousKeys.begin());
    return position < newKeys.size() ? newKeys[position] : newKeys.back();
}

} // namespace tarvello
