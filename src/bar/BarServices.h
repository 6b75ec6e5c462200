#pragma once

#include "bar/model/WindowItemFocus.h"
#include "workspace/WorkspaceNeighbours.h"

#include <cstdint>
#include <functional>
#include <optional>

class QWidget;

namespace tarvello {

class BarPanel;

// What a bar asks of its neighbours: the Launcher, the detail panel host, the window context
// menu, the window actions, the settings window, the application and the workspace's badge
// mode. Every entry may be left empty, and an empty one does nothing;
// the program fills them from its services. Main thread.
struct BarServices {
    using DetailContent = WorkspaceNeighbours::DetailContent;

    std::function<void(BarPanel& bar)> toggleLauncherPanel;
    // The detail panel host: shows or closes the content above this bar.
    std::function<void(BarPanel& bar, DetailContent content)> toggleDetail;
    // Dismisses the detail panel when it shows this content (any content: none) from this bar.
    std::function<void(BarPanel& bar, std::optional<DetailContent> content)> dismissDetailOfBar;
    // Dismisses the Stash detail when it shows from this bar and is not locked, without giving
    // the focus back.
    std::function<void(BarPanel& bar)> dismissStashDetailIfUnlocked;
    // Dismisses the detail panel whatever it shows; false: the focus stays where it is.
    std::function<void(bool restoreFocus)> dismissDetailPanel;
    // Brings the system monitor forward.
    std::function<void()> openActivityMonitor;
    WindowFocusActions windowFocus;
    std::function<void(BarPanel& bar, std::uint32_t windowID, QWidget& source)> showContextMenu;
    std::function<void()> openSettingsWindow;
    // Opens the program's own settings where they set the Dock's position (the simulated Dock's);
    // unset, the Dock Position button opens the desktop's Dock settings.
    std::function<void()> openDockPositionSettings;
    std::function<void()> terminateApplication;
    std::function<void()> beep;
    // Ends the workspace's badge mode when it is on.
    std::function<void()> endBadgeMode;
};

} // namespace tarvello
