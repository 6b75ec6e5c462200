#pragma once

#include "platform/core/PropertyValue.h"
#include "platform/desktop/WindowServer.h"

#include <cstdint>
#include <optional>

namespace tarvello {

// Window-server reads of Spaces. Blocking and safe on any thread; callers run them on the
// space-query queue.

// The window server's main connection, read once per process; every Space and window call of
// the window model passes it.
platform::ConnectionID makeSkyLightConnectionID();

// Whether one set of Spaces spans all displays, read once per process (false when unset).
bool readSpansDisplaysEnabled();

// The "id64" of a Space dictionary: an unsigned number, native or as a number object.
std::optional<std::uint64_t> spaceIDFromValue(const platform::PropertyValue& value);

// The active Space when the window server names one, else the current Space of the first display
// entry that has one.
std::optional<std::uint64_t>
activeSpaceIDFromManagedDisplays(const platform::PropertyArray& displays,
                                 platform::ConnectionID connection);

// The Space shown on one display now; none when the display or its Space cannot be read.
std::optional<std::uint64_t> currentSpaceIDOfDisplay(std::uint32_t displayID);

} // namespace tarvello
