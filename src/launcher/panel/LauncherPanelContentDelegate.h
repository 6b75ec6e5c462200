#pragma once

#include "launcher/catalog/LauncherApplicationItem.h"
#include "launcher/catalog/LauncherRecentItem.h"
#include "launcher/panel/LauncherItemCommand.h"

namespace tarvello {

// Where the content model sends what opens or acts on an entry: the panel controller.
class LauncherPanelContentDelegate {
public:
    virtual ~LauncherPanelContentDelegate() = default;
    virtual void openApplicationItem(const LauncherApplicationItem& item) = 0;
    virtual void openRecentItem(const LauncherRecentItem& item) = 0;
    // Only open, revealInFinder, toggleVisibility and quit reach this.
    virtual void performApplicationAction(LauncherItemCommand command,
                                          const LauncherApplicationItem& item) = 0;
    // Every command but open, toggleVisibility and quit reaches this.
    virtual void performFileAction(LauncherItemCommand command, const LauncherRecentItem& item) = 0;
};

} // namespace tarvello
