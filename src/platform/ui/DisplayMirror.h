#pragma once

#include "platform/desktop/DisplayMirrorTarget.h"
#include "platform/desktop/Geometry.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarvello::platform {

// A rectangle in the window toolkit's global coordinates: origin at the top left of the virtual
// screen, which need not be the primary screen's corner.
struct ToolkitRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    bool operator==(const ToolkitRect&) const = default;
};

// One real screen as the window toolkit reports it.
struct ScreenDescription {
    std::string name; // "HDMI-1"
    std::string manufacturer;
    std::string model;
    std::string serialNumber;
    ToolkitRect geometry;
    ToolkitRect availableGeometry;
    double devicePixelRatio = 1;
    bool isPrimary = false;
    // Screens of different virtual desktops (the separate screens of one X server) each count
    // from their own origin.
    int virtualDesktop = 0;
};

// Keeps the installed desktop's displays equal to the real screens. A screen's display
// identifier and UUID come from what identifies the screen (name, maker, model, serial number),
// so they stay the same from one run to the next; screens that nothing tells apart (alike
// monitors without serials, the screens of one virtual machine or X server) are numbered by
// their place among the toolkit's screens.
class DisplayMirror final {
public:
    explicit DisplayMirror(std::shared_ptr<DisplayMirrorTarget> desktop);

    // Adds, moves and removes displays until the desktop holds exactly these screens, the
    // primary one first, and logs each change. The first screen counts as primary when none is.
    // A screen the desktop refuses is logged and left out.
    void update(const std::vector<ScreenDescription>& screens);

    // The display of `screens[index]`, once an update has mirrored it.
    std::optional<std::uint32_t> displayID(const std::vector<ScreenDescription>& screens,
                                           std::size_t index) const;

    // Built-in panels are named after their connector on Linux.
    static bool isBuiltIn(const ScreenDescription& screen);
    static std::string identityOf(const ScreenDescription& screen);
    // Moves the screens of every virtual desktop but the primary screen's to stand right of
    // those before them, tops aligned, so that no two screens overlap.
    static void arrangeVirtualDesktops(std::vector<ScreenDescription>& screens);
    // One identity per screen: the second of two alike screens gets "#2" added, the third "#3".
    static std::vector<std::string> identitiesOf(const std::vector<ScreenDescription>& screens);
    static std::string uuidFor(const std::string& identity);

private:
    std::uint32_t assignID(const std::string& identity);
    MirroredDisplay displayFor(const ScreenDescription& screen, const std::string& identity,
                               std::uint32_t id, const ToolkitRect& primary) const;
    bool add(const MirroredDisplay& display, const std::string& description);

    std::shared_ptr<DisplayMirrorTarget> desktop_;
    std::map<std::string, std::uint32_t> ids_;       // every screen seen, by identity
    std::map<std::uint32_t, MirroredDisplay> shown_; // the displays mirrored now
};

// Global window-toolkit coordinates against the desktop's: both have y growing down and differ
// by the primary screen's top left corner.
DesktopRect desktopRect(const ToolkitRect& rect, const ToolkitRect& primaryScreen);
ToolkitRect toolkitRect(const DesktopRect& rect, const ToolkitRect& primaryScreen);

} // namespace tarvello::platform
