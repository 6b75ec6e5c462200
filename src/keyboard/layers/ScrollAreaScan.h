#pragma once

#include "keyboard/layers/ScrollModeScrollAreaSnapshot.h"
#include "keyboard/layers/ScrollModeTokens.h"

#include <cstdint>
#include <optional>

namespace tarvello {

// Walks the focused window of an application breadth first for the regions that scroll. Blocks
// on the application: call it off the main thread. None when cancelled, or when the
// application has no focused or main window or its frame cannot be read.
std::optional<ScrollModeScrollAreaSnapshot>
scanScrollAreas(std::int32_t processIdentifier, bool usesFocusedElement,
                const ScrollModeActivationScanToken* token);

} // namespace tarvello
