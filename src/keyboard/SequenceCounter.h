#pragma once

#include <cstdint>
#include <limits>

namespace tarvello {

// Generations and sequence numbers: 0 means none, so a counter goes from 0 or from its largest
// value to 1.
inline std::uint64_t nextSequence(std::uint64_t value) {
    return value == 0 || value == std::numeric_limits<std::uint64_t>::max() ? 1 : value + 1;
}

} // namespace tarvello
