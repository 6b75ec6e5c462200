#pragma once

#include <cstdint>
#include <vector>

namespace tarvello {

// The Space identifiers of one window as the window server lists them, for every kind of Space.
// Blocking; entries that are not numbers are skipped, and a failed read gives an empty list.
std::vector<std::uint64_t> copySpaceIDsForWindow(std::uint32_t windowID);

} // namespace tarvello
