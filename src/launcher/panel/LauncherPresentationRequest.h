#pragma once

#include "launcher/catalog/LauncherDockIconAnchor.h"
#include "platform/desktop/Geometry.h"

#include <cstdint>
#include <optional>

namespace tarvello {

// Who asked for the Launcher.
enum class LauncherPresentationSource { barOrKeyboard, dock, automation };

// Where the panel goes on its display: beside a Dock tile, or the fixed lower-left frame.
struct LauncherPresentationAnchor {
    std::optional<LauncherDockIconAnchor> dockIcon{}; // none: the screen default

    static LauncherPresentationAnchor screenDefault() { return {}; }
    static LauncherPresentationAnchor atDockIcon(LauncherDockIconAnchor anchor) {
        return {std::move(anchor)};
    }
    bool isScreenDefault() const { return !dockIcon; }

    bool operator==(const LauncherPresentationAnchor&) const = default;
};

// The application, and its window when known, that had the keyboard before the Launcher.
struct LauncherOriginFocusContext {
    std::int32_t processIdentifier = 0;
    std::optional<std::uint32_t> windowID{};

    bool operator==(const LauncherOriginFocusContext&) const = default;
};

// One presentation of the Launcher panel. Requests compare field by field, so a late answer can
// tell whether the presentation that asked for it is still the visible one.
struct LauncherPresentationRequest {
    LauncherPresentationSource source = LauncherPresentationSource::barOrKeyboard;
    std::optional<std::uint32_t> preferredDisplayID{};
    LauncherPresentationAnchor anchor{};
    // The Dock tile whose clicks toggle the visible panel.
    std::optional<LauncherDockIconAnchor> dockInteractionAnchor{};
    // The focus to give back; none: captured while presenting.
    std::optional<LauncherOriginFocusContext> originFocusContext{};
    // Shown without activating the program or handing activation back to the origin.
    bool bypassesDockActivationHandoff = false;

    // The same request beside `tile`, whose clicks then toggle the panel.
    LauncherPresentationRequest atDockTile(const LauncherDockIconAnchor& tile) const {
        auto request = *this;
        request.preferredDisplayID = tile.displayID;
        request.anchor = LauncherPresentationAnchor::atDockIcon(tile);
        request.dockInteractionAnchor = tile;
        return request;
    }

    bool operator==(const LauncherPresentationRequest&) const = default;
};

// The panel's frame on a screen without a Dock anchor: 548 x 600 points at the lower left,
// 6 points in and above the 42-point bar, on whole points (halves away from zero).
platform::ScreenRect launcherScreenDefaultFrame(const platform::ScreenRect& screenFrame);

} // namespace tarvello
