#pragma once

#include <cstdint>
#include <functional>

class QWidget;

namespace tarvello {

class BarPanel;

// What a bar asks of its neighbours: the Launcher, the detail panel host, the window context
// menu, bringing up a window, the system beep, and the event tap's registry of the scroll-mode
// indicator. Every entry may be left empty, and an empty one does nothing; the shell fills them
// from its services as those subsystems arrive. Main thread.
struct BarServices {
    std::function<void(BarPanel& bar)> toggleLauncherPanel;
    std::function<void(BarPanel& bar)> toggleClockDetail;
    std::function<void(BarPanel& bar, std::uint32_t windowID)> activateWindow;
    std::function<void(BarPanel& bar, std::uint32_t windowID, QWidget& source)> showContextMenu;
    // Dismisses the detail panel when it shows a content of this bar.
    std::function<void(BarPanel& bar)> dismissDetailOfBar;
    std::function<void()> beep;
    // Around each frame and ordering change: false before it, true after it.
    std::function<void(BarPanel& bar, bool registered)> indicatorRegistration;
};

} // namespace tarvello
