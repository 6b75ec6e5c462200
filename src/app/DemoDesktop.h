#pragma once

#include "platform/desktop/WindowServer.h"
#include "platform/sim/DesktopSetup.h"
#include "platform/sim/Scenario.h"

#include <cstdint>
#include <map>
#include <vector>

namespace tarvello {

// The desktop of demo mode: on every display three Spaces and the demo applications' windows,
// numbered as the bar's demo items are (Space 8001 + 10 b, window 900001 + 20 b, where b is the
// display identifier modulo 1000), so the bar shows the same desktop on every run.
class DemoDesktop final {
public:
    // The Spaces of a display as it is mirrored: current Space first.
    std::vector<platform::SpaceSetup> spacesFor(std::uint32_t displayID);

    // The running applications with their windows on the given displays, the Dock among them.
    platform::Scenario scenario(const std::vector<platform::DisplayDescription>& displays);

private:
    std::uint32_t offsetOf(std::uint32_t displayID);

    std::map<std::uint32_t, std::uint32_t> offsets_; // b of each display, unique
};

} // namespace tarvello
