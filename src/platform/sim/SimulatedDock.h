#pragma once

#include "platform/desktop/DockService.h"
#include "platform/sim/SimulatedWorld.h"

#include <memory>

namespace tarvello::platform {

// The Dock's settings as its process reports them: without a Dock process the orientation
// reads as unknown.
class SimulatedDock final : public DockService {
public:
    explicit SimulatedDock(std::shared_ptr<SimulatedWorld> world) : world_(std::move(world)) {}

    DockOrientationAndPinning orientationAndPinning() override;
    void setOrientationAndPinning(DockOrientationAndPinning value) override;
    bool isAutoHideEnabled() override;
    void setAutoHideEnabled(bool enabled) override;
    void sendNotification(const std::string& name) override;
    std::optional<int> dockProcessIdentifier() override;

private:
    std::optional<int> dockProcessIdentifierLocked() const;

    std::shared_ptr<SimulatedWorld> world_;
};

} // namespace tarvello::platform
