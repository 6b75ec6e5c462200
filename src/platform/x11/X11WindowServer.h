#pragma once

#include "platform/desktop/WindowServer.h"

#include <memory>

namespace tarvello::platform {

class X11DesktopState;
class X11Displays;
class X11WindowActions;

// The window server of the X11 desktop: the managed windows front to back (_NET_CLIENT_LIST_
// STACKING), numbered by their client window, with their owner's process (_NET_WM_PID), a
// layer by their type, their visible frame in desktop points, title and whether they are on
// screen; the window manager's desktops as one set of Spaces that every display shares (Space
// n+1 is desktop n, the current Space of every display is the current desktop); bringing a
// process forward activates its window. A connection stands for a process: its identifier.
class X11WindowServer final : public WindowServer {
public:
    X11WindowServer(std::shared_ptr<X11DesktopState> state, std::shared_ptr<X11Displays> displays,
                    std::shared_ptr<X11WindowActions> actions);

    std::optional<std::vector<WindowListEntry>>
    copyWindowList(const WindowListQuery& query) override;
    std::vector<DisplayDescription> displays() override;
    std::optional<DesktopRect> displayBounds(std::uint32_t displayID) override;
    ConnectionID mainConnectionID() override { return mainConnection; }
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

    static constexpr ConnectionID mainConnection = 0x7FFFFFFF;
    // Layers by window type, as the window list reports them.
    static constexpr std::int64_t desktopLayer = -2147483623;
    static constexpr std::int64_t dockLayer = 20;
    static constexpr std::int64_t popUpLayer = 101;
    // The stable identifier of the Space of a desktop.
    static std::string spaceUUID(std::uint64_t space);

private:
    std::shared_ptr<X11DesktopState> state_;
    std::shared_ptr<X11Displays> displays_;
    std::shared_ptr<X11WindowActions> actions_;
};

} // namespace tarvello::platform
