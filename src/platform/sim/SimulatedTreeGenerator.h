#pragma once

#include "platform/sim/DesktopSetup.h"

#include <cstddef>

namespace tarvello::platform {

// A large page for load tests and benchmarks: `count` pressable buttons laid out in a grid
// inside `area` (global top-left coordinates), ten to a group, under one group that fills the
// area.
ElementSetup makeLargeElementTree(std::size_t count, const DesktopRect& area);

} // namespace tarvello::platform
