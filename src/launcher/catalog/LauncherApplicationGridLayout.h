#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tarvello {

// How the Launcher grid arranges its entries when no search text is typed: switchable running
// applications first, then the rest, with no empty cell between the two sections.
struct LauncherApplicationGridLayout {
    int columns = 1;
    std::vector<int> orderedSourceIndices;
    std::vector<std::optional<int>> slotSourceIndices;
    std::optional<int> separatorSlotIndex;
    std::optional<int> lastRunningSlotIndex;

    // `firstSection` holds one flag per source entry, in source order.
    static LauncherApplicationGridLayout make(const std::vector<bool>& firstSection, int columns);

    // Keyboard selection prefers a selectable cell inside the page (`groupLength` cells) of the
    // wanted cell, then the next one after it, then the nearest one before it.
    static std::optional<int>
    nearestSelectableSlotIndex(int slotIndex, const std::vector<bool>& selectable, int groupLength);

    bool operator==(const LauncherApplicationGridLayout&) const = default;
};

// A vertical section mark placed after the item at `afterItem`.
struct LauncherApplicationGridSectionMarker {
    enum class Kind { vertical };

    Kind kind = Kind::vertical;
    int afterItem = 0;

    static LauncherApplicationGridSectionMarker vertical(int afterItem) {
        return {Kind::vertical, afterItem};
    }

    bool operator==(const LauncherApplicationGridSectionMarker&) const = default;
};

// The keys of `keys` that occur in `reference` first, then the others, each key once; either
// list empty leaves `keys` as it is.
std::vector<std::string> prioritizedKeyOrder(const std::vector<std::string>& reference,
                                             const std::vector<std::string>& keys);

// The key to select after the entries changed: the same key while it is still shown, otherwise
// the key that now stands at its former place (or the last one).
std::optional<std::string> preservedSelectionKey(const std::optional<std::string>& selectedKey,
                                                 const std::vector<std::string>& previousKeys,
                                                 const std::vector<std::string>& newKeys);

} // namespace tarvello
