#pragma once

#include "platform/desktop/AXValue.h"
#include "platform/sim/SimulatedWorld.h"

#include <string_view>

namespace tarvello::platform {

// The value an attribute of a node reads as: an explicitly set value first, then what the
// node's kind derives from the world. The world's lock must be held.
AXAttributeResult readSimulatedAttribute(SimulatedWorld& world, const SimulatedWorld::Node& node,
                                         std::string_view attribute);

} // namespace tarvello::platform
