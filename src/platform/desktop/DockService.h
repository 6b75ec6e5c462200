#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tarvello::platform {

// Posted by the Dock on the distributed centre when its status labels (badges) are switched on
// or off.
inline constexpr const char* dockStatusLabelEnabledChangeNotification =
    "ECStatusLabelEnabledChangeNotification";

// What the bar's Show Desktop strip and Mission Control ask of the Dock.
inline constexpr const char* dockShowDesktopNotification = "com.apple.showdesktop.awake";
inline constexpr const char* dockMissionControlNotification = "com.apple.expose.awake";

// Orientation 1 top, 2 bottom, 3 left, 4 right; other values are unknown.
struct DockOrientationAndPinning {
    std::int32_t orientation = 0;
    std::int32_t pinning = 0;
};

// The Dock's own settings, reached through the Dock process.
class DockService {
public:
    virtual ~DockService() = default;

    virtual DockOrientationAndPinning orientationAndPinning() = 0;
    virtual void setOrientationAndPinning(DockOrientationAndPinning value) = 0;
    virtual bool isAutoHideEnabled() = 0;
    virtual void setAutoHideEnabled(bool enabled) = 0;
    // Asks the Dock to act, for example "com.apple.expose.awake".
    virtual void sendNotification(const std::string& name) = 0;
    // The process whose accessibility elements are the Dock's lists and tiles, whose status
    // labels are the applications' badges; none while there is no Dock.
    virtual std::optional<int> dockProcessIdentifier() = 0;
    // A desktop that never has a Dock (Linux): its absence is no news to report.
    virtual bool isAbsentByDesign() const { return false; }

    static DockService& current();
};

} // namespace tarvello::platform
