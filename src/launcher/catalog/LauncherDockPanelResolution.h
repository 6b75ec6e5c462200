#pragma once

#include "launcher/catalog/LauncherDockIconAnchor.h"
#include "platform/desktop/Geometry.h"

namespace tarvello {

struct LauncherDockPanelResolution {
    static constexpr double panelWidth = 548;
    static constexpr double panelHeight = 600;
    // Between the panel and the icon, and between the panel and the visible frame's edges.
    static constexpr double gap = 6;

    LauncherDockIconAnchor anchor;
    platform::ScreenRect panelFrame;

    // The panel beside `anchorFrame` on the Dock's side, kept inside `visibleFrame` and on whole
    // points; a visible frame too small for the panel puts it at the lower-left inset corner.
    static platform::ScreenRect computePanelFrame(LauncherDockEdge edge,
                                                  const platform::ScreenRect& anchorFrame,
                                                  const platform::ScreenRect& visibleFrame);

    static LauncherDockPanelResolution make(const LauncherDockIconAnchor& anchor,
                                            const platform::ScreenRect& visibleFrame) {
        return {anchor, computePanelFrame(anchor.edge, anchor.frame, visibleFrame)};
    }

    bool operator==(const LauncherDockPanelResolution&) const = default;
};

} // namespace tarvello
