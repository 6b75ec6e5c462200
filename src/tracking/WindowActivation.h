#pragma once

#include "platform/desktop/WindowServer.h"

#include <cstdint>

namespace tarvello {

// The options with which the window's process is brought to the front.
inline constexpr std::uint32_t frontProcessWindowOptions = 0x200;

// The make-key event record of one phase (1, then 2) for a window.
platform::EventRecord makeKeyWindowEventRecord(std::uint32_t windowID, std::uint8_t phase);

// Makes the window's process frontmost through the window server and the window key. A window
// without an owner is handed to orphan cleanup on the main queue. Blocking; any thread.
bool activateWindowThroughWindowServer(std::uint32_t windowID);

// Posts both make-key records, the second even when the first fails; true when both went
// through. Blocking; any thread.
bool postMakeKeyWindowEvents(std::uint32_t windowID,
                             const platform::ProcessSerialNumber& serialNumber);

} // namespace tarvello
