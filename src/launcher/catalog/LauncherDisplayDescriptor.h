#pragma once

#include "platform/desktop/Geometry.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace tarvello {

// A display as the Launcher panel chooses among them: left to right, then bottom to top.
struct LauncherDisplayDescriptor {
    std::uint32_t displayID = 0;
    platform::ScreenRect frame;

    // Edges within 1 point of each other count as aligned.
    static bool isOrderedBefore(const LauncherDisplayDescriptor& a,
                                const LauncherDisplayDescriptor& b);
    // The first descriptor of each display, in display order.
    static std::vector<LauncherDisplayDescriptor>
    orderedUnique(const std::vector<LauncherDisplayDescriptor>& displays);
    // Candidates in precedence order: last presented, holding the panel now, main display.
    static std::optional<std::uint32_t>
    preferredDisplayID(std::optional<std::uint32_t> lastPresented,
                       std::optional<std::uint32_t> current, std::optional<std::uint32_t> main,
                       const std::vector<LauncherDisplayDescriptor>& displays);
    // The display after `current`, wrapping; none with fewer than two displays.
    static std::optional<std::uint32_t>
    nextDisplayID(std::optional<std::uint32_t> current,
                  const std::vector<LauncherDisplayDescriptor>& displays);

    bool operator==(const LauncherDisplayDescriptor&) const = default;
};

} // namespace tarvello
