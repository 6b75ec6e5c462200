#pragma once

#include <cstdint>
#include <optional>

namespace tarvello {

// The way to the clock detail by display rather than by bar: for the launch switch and the
// workspace's appearance refresh. Reads everything from the detail panel host when called.
// Main thread.
class ClockDetailPanelController final {
public:
    ClockDetailPanelController() = delete;

    // Shows the clock detail above the bar of that display (the main screen's when none),
    // else above the first visible bar, else the first bar. Presents again when it already
    // shows; never closes. Nothing while the clock is switched off.
    static void presentPanel(std::optional<std::uint32_t> displayID);
    // The display of the bar the clock detail shows above; none when it does not show.
    static std::optional<std::uint32_t> presentedDisplayID();
};

} // namespace tarvello
