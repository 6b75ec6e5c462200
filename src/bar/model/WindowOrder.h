#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace tarvello {

// The pure rules of the bar's window order.

// Without repeats, each at its first place.
std::vector<std::uint32_t> uniqueWindowIDs(const std::vector<std::uint32_t>& windowIDs);

// The present windows the order knows, in its order, then the others as given; `sortedPresent`
// holds the present ones in ascending order.
std::vector<std::uint32_t> orderByRememberedOrder(const std::vector<std::uint32_t>& present,
                                                  const std::vector<std::uint32_t>& sortedPresent,
                                                  const std::vector<std::uint32_t>& order);

struct WindowIDOrdering {
    std::vector<std::uint32_t> displayOrder;
    // Set when a new window took the place of the vanished focused one.
    std::optional<std::vector<std::uint32_t>> rememberedOrder;
};

WindowIDOrdering orderWindowIDs(const std::vector<std::uint32_t>& newWindowIDs,
                                const std::vector<std::uint32_t>& rememberedOrder,
                                const std::vector<std::uint32_t>& previouslyVisible,
                                std::optional<std::uint32_t> previouslyFocused,
                                std::optional<std::uint32_t> replacement);

} // namespace tarvello
