#include "bar/model/WindowItemFocus.h"

#include "platform/core/MainThreadCheck.h"
#include "runtime/LaunchSwitches.h"
#include "tracking/Applications.h"
#include "tracking/Windows.h"
#include "workspace/core/Spaces.h"

namespace tarvello {

void focusWindowItem(std::uint32_t windowID, const WindowFocusActions& actions) {
    TARVELLO_CHECK_MAIN_THREAD();
    if (isDemoModeEnabled()) {
        return;
    }
    if (auto window = Windows::lookupWindow(windowID)) {
        if (actions.focus) {
            actions.focus(*window);
        }
        return;
    }
    if (actions.activateThroughWindowServer && actions.activateThroughWindowServer(windowID)) {
        auto& applications = Applications::shared();
        applications.refreshAllWindows();
        applications.refreshFocusedApplication();
        return;
    }
    Spaces::shared().clearLastAccessedWindows({windowID});
}

} // namespace tarvello
