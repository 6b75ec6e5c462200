#pragma once

#include "platform/desktop/DisplayMirrorTarget.h"
#include "platform/sim/DesktopSetup.h"

#include <functional>
#include <memory>
#include <vector>

namespace tarvello::platform {

class SimulatedDesktop;

// The simulated desktop as the real screens' target: each screen a display of its own with
// the Spaces the program asks for (demo mode's, or one user Space).
class SimulatedDisplayTarget final : public DisplayMirrorTarget {
public:
    // The Spaces a new display starts with; empty: one user Space.
    using SpacesForDisplay = std::function<std::vector<SpaceSetup>(std::uint32_t id, bool builtIn)>;

    explicit SimulatedDisplayTarget(std::shared_ptr<SimulatedDesktop> desktop,
                                    SpacesForDisplay spaces = nullptr);

    void addDisplay(const MirroredDisplay& display) override;
    void moveDisplay(std::uint32_t id, const DesktopRect& bounds, const DesktopRect& visibleBounds,
                     DesktopPoint toolkitOrigin) override;
    void removeDisplay(std::uint32_t id) override;
    void setPrimaryDisplay(std::uint32_t id) override;

private:
    std::shared_ptr<SimulatedDesktop> desktop_;
    SpacesForDisplay spaces_;
};

} // namespace tarvello::platform
