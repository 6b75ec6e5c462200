#include "launcher/panel/LauncherPanelScreens.h"

#include <algorithm>

namespace tarvello {

std::map<std::uint32_t, platform::DisplayDescription>
launcherScreensByDisplayID(const std::vector<platform::DisplayDescription>& screens) {
    std::map<std::uint32_t, platform::DisplayDescription> byID;
    for (const auto& screen : screens) {
        if (screen.displayID) {
            byID.insert_or_assign(*screen.displayID, screen);
        }
    }
    return byID;
}

std::optional<platform::DisplayDescription>
launcherScreenForPresentationRequest(const LauncherPresentationRequest& request,
                                     const std::vector<platform::DisplayDescription>& screens,
                                     std::optional<platform::ScreenPoint> mouseLocation) {
    auto first = [&](auto&& matches) -> std::optional<platform::DisplayDescription> {
        auto found = std::find_if(screens.begin(), screens.end(), matches);
        return found == screens.end() ? std::nullopt : std::optional(*found);
    };
    if (request.preferredDisplayID) {
        if (auto screen = first([&](const auto& candidate) {
                return candidate.displayID == request.preferredDisplayID;
            })) {
            return screen;
        }
    }
    if (const auto& anchor = request.anchor.dockIcon) {
        const auto& frame = anchor->frame;
        if (auto screen = first(
                [&](const auto& candidate) { return candidate.frame.contains(frame.center()); })) {
            return screen;
        }
        if (auto screen = first([&](const auto& candidate) {
                return candidate.frame.intersectionArea(frame) > 0;
            })) {
            return screen;
        }
    }
    if (mouseLocation) {
        if (auto screen = first(
                [&](const auto& candidate) { return candidate.frame.contains(*mouseLocation); })) {
            return screen;
        }
    }
    return screens.empty() ? std::nullopt : std::optional(screens.front());
}

std::optional<platform::DesktopRect>
dockIconAnchorWindowServerRect(const LauncherDockIconAnchor& anchor,
                               const std::vector<platform::DisplayDescription>& screens) {
    if (screens.empty()) {
        return std::nullopt;
    }
    auto primary = std::find_if(screens.begin(), screens.end(), [](const auto& screen) {
        return screen.frame.x == 0 && screen.frame.y == 0;
    });
    const auto& reference = primary == screens.end() ? screens.front() : *primary;
    const auto rect = anchor.anchorRect();
    return platform::DesktopRect{rect.minX(), reference.frame.maxY() - rect.maxY(), rect.width,
                                 rect.height};
}

} // namespace tarvello
