#pragma once

#include "foundation/TarvelloSettingsInterfaceStyle.h"

#include <optional>

namespace tarvello {

// The interface style demo mode forces: the first "--tarvello-demo-appearance=" argument, else
// TARVELLO_DEMO_APPEARANCE, else follow the system; "light" and "dark" force those, any other
// value follows the system. None outside demo mode. Read afresh on every call.
std::optional<TarvelloSettings::InterfaceStyle> demoAppearanceOverride();

} // namespace tarvello
