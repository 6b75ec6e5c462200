#pragma once

#include "platform/desktop/WindowServer.h"
#include "platform/sim/SimulatedWorld.h"

#include <memory>
#include <string_view>

namespace tarvello::platform {

class SimulatedWindowServer final : public WindowServer {
public:
    explicit SimulatedWindowServer(std::shared_ptr<SimulatedWorld> world)
        : world_(std::move(world)) {}

    std::optional<std::vector<WindowListEntry>>
    copyWindowList(const WindowListQuery& query) override;
    std::vector<DisplayDescription> displays() override;
    std::optional<DesktopRect> displayBounds(std::uint32_t displayID) override;
    ConnectionID mainConnectionID() override { return SimulatedWorld::mainConnection; }
    std::optional<PropertyArray>
    copySpacesForWindows(ConnectionID connection, int mask,
                         const std::vector<std::uint32_t>& windows) override;
    int spaceType(ConnectionID connection, std::uint64_t space) override;
    std::optional<PropertyArray> copyManagedDisplaySpaces(ConnectionID connection) override;
    std::uint64_t activeSpace(ConnectionID connection) override;
    std::optional<std::string> displayUUIDString(std::uint32_t displayID) override;
    std::uint64_t currentSpaceForDisplay(ConnectionID connection,
                                         const std::string& displayIdentifier) override;
    WindowOwnerResult windowOwner(ConnectionID connection, std::uint32_t window) override;
    ProcessSerialNumberResult connectionPSN(ConnectionID connection) override;
    WindowServerError setFrontProcessWithOptions(const ProcessSerialNumber& process,
                                                 std::uint32_t window,
                                                 std::uint32_t options) override;
    WindowServerError postEventRecordTo(const ProcessSerialNumber& process,
                                        const EventRecord& record) override;
    std::uint32_t pressedMouseButtons() override;

private:
    void countLocked(std::string_view call);
    std::uint64_t liveActiveSpaceLocked() const;
    PropertyArray liveManagedDisplaySpacesLocked() const;

    std::shared_ptr<SimulatedWorld> world_;
};

} // namespace tarvello::platform
