#pragma once

#include "platform/core/PropertyValue.h"
#include "platform/desktop/Geometry.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tarvello::platform {

// One entry of the window list. Each slot holds what the window server handed over, which for
// a foreign window may be missing or of an unexpected kind, so readers check every value.
struct WindowListEntry {
    std::optional<PropertyValue> number{};
    std::optional<PropertyValue> ownerProcessIdentifier{};
    std::optional<PropertyValue> ownerName{};
    std::optional<PropertyValue> layer{};
    std::optional<PropertyValue> bounds{}; // a dictionary with "X", "Y", "Width", "Height"
    std::optional<PropertyValue> name{};
    std::optional<PropertyValue> isOnScreen{};
};

struct WindowListQuery {
    bool onScreenOnly = false;
    bool excludeDesktopElements = false;
    std::optional<std::uint32_t> includingWindow{}; // only this window, on screen or not

    static WindowListQuery onScreenExcludingDesktop() { return {true, true, std::nullopt}; }
    static WindowListQuery singleWindow(std::uint32_t window) { return {false, false, window}; }
};

// The rectangle dictionary of a window's bounds, and back (all four values must be numbers).
PropertyValue boundsDictionary(const DesktopRect& rect);
std::optional<DesktopRect> rectFromBoundsDictionary(const PropertyValue& value);

struct DisplayDescription {
    std::optional<std::uint32_t> displayID{}; // absent for a screen that reports no number
    std::optional<std::string> uuid{};        // absent when the lookup fails
    DesktopRect bounds;      // origin at the top left of the primary display, y down
    ScreenRect frame;        // origin at the bottom left of the primary display, y up
    ScreenRect visibleFrame; // as `frame`, without the menu bar and the Dock
    double backingScaleFactor = 2;
    bool isBuiltIn = false;
};

using ConnectionID = std::int32_t;
using WindowServerError = std::int32_t;
inline constexpr WindowServerError windowServerSuccess = 0;
inline constexpr WindowServerError windowServerFailure = 1000;

struct ProcessSerialNumber {
    std::uint32_t high = 0;
    std::uint32_t low = 0;
    bool operator==(const ProcessSerialNumber&) const = default;
};

struct WindowOwnerResult {
    WindowServerError error = windowServerSuccess;
    ConnectionID owner = 0;
};

struct ProcessSerialNumberResult {
    WindowServerError error = windowServerSuccess;
    ProcessSerialNumber serialNumber;
};

using EventRecord = std::array<std::uint8_t, 248>;

namespace SpaceTypes {
inline constexpr int user = 0;
inline constexpr int system = 2;
inline constexpr int fullScreen = 4;
} // namespace SpaceTypes

// The window server: windows, displays, Spaces, and the calls that bring a process forward.
// Every call may block briefly and is safe on any thread.
class WindowServer {
public:
    virtual ~WindowServer() = default;

    // Front to back; absent when the call fails.
    virtual std::optional<std::vector<WindowListEntry>>
    copyWindowList(const WindowListQuery& query) = 0;

    // In the order of the screens list; the first is the primary display.
    virtual std::vector<DisplayDescription> displays() = 0;
    virtual std::optional<DesktopRect> displayBounds(std::uint32_t displayID) = 0;

    virtual ConnectionID mainConnectionID() = 0;
    // Space identifiers of the windows, as the window server lists them (numbers, normally).
    virtual std::optional<PropertyArray>
    copySpacesForWindows(ConnectionID connection, int mask,
                         const std::vector<std::uint32_t>& windows) = 0;
    virtual int spaceType(ConnectionID connection, std::uint64_t space) = 0;
    // One dictionary per display: "Display Identifier", "Spaces" and "Current Space", each
    // Space a dictionary of "id64" and "uuid".
    virtual std::optional<PropertyArray> copyManagedDisplaySpaces(ConnectionID connection) = 0;
    virtual std::uint64_t activeSpace(ConnectionID connection) = 0;
    // The display's UUID as the managed-display calls name it; none when the lookup fails.
    virtual std::optional<std::string> displayUUIDString(std::uint32_t displayID) = 0;
    virtual std::uint64_t currentSpaceForDisplay(ConnectionID connection,
                                                 const std::string& displayIdentifier) = 0;

    virtual WindowOwnerResult windowOwner(ConnectionID connection, std::uint32_t window) = 0;
    virtual ProcessSerialNumberResult connectionPSN(ConnectionID connection) = 0;
    virtual WindowServerError setFrontProcessWithOptions(const ProcessSerialNumber& process,
                                                         std::uint32_t window,
                                                         std::uint32_t options) = 0;
    virtual WindowServerError postEventRecordTo(const ProcessSerialNumber& process,
                                                const EventRecord& record) = 0;

    // The mouse buttons held down now, one bit per button; bit 0 is the primary button.
    virtual std::uint32_t pressedMouseButtons() = 0;

    static WindowServer& current();
};

} // namespace tarvello::platform
