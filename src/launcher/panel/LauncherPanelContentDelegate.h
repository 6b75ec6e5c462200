#pragma once

#include "launcher/catalog/LauncherApplicationItem.h"
#include "launcher/catalog/LauncherRecentItem.h"
#include "launcher/commands/LauncherAXMenu.h"
#include "launcher/commands/LauncherGlobalSidebarAction.h"
#include "launcher/commands/LauncherSidebarActions.h"

#include <cstdint>

#include <string>

namespace tarvello {

// Where the content model sends what opens or acts on an entry: the panel controller.
class LauncherPanelContentDelegate {
public:
    virtual ~LauncherPanelContentDelegate() = default;
    virtual void openApplicationItem(const LauncherApplicationItem& item) = 0;
    virtual void openRecentItem(const LauncherRecentItem& item) = 0;
    virtual void performApplicationAction(LauncherSidebarApplicationAction action,
                                          const LauncherApplicationItem& item) = 0;
    virtual void performFileAction(LauncherSidebarFileAction action,
                                   const LauncherRecentItem& item) = 0;
    // An application offered under "Open with" (its URL), or one whose recent document it is.
    virtual void openFileWithApplication(const LauncherRecentItem& /*item*/,
                                         const std::string& /*applicationURL*/) {}
    // A segment of the file path bar: the shown item itself is revealed, a folder opened.
    virtual void openOrRevealPathBarURL(const std::string& /*url*/, bool /*reveal*/) {}
    // The sidebar's global entries, window rows, menu commands and folder removal.
    virtual void performGlobalSidebarAction(const LauncherGlobalSidebarAction& /*action*/) {}
    virtual void focusSidebarWindow(std::uint32_t /*windowID*/) {}
    virtual void performMenuCommand(const LauncherAXMenuCommandItem& /*command*/,
                                    const LauncherApplicationItem& /*item*/) {}
    virtual void removeUserFolder(const LauncherGlobalSidebarAction& /*action*/) {}
};

} // namespace tarvello
