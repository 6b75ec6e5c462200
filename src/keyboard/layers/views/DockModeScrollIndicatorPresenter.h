#pragma once

#include "foundation/DockModeScrollIndicatorResolution.h"
#include "platform/ui/StatusItem.h"

#include <memory>

namespace tarvello {

// The menu-bar status item that shows the scroll layer in Dock Launcher Only mode, where no
// bar carries the indicator. A click ends scroll mode. Main thread, except `setPresentation`.
class DockModeScrollIndicatorPresenter final
    : public std::enable_shared_from_this<DockModeScrollIndicatorPresenter> {
public:
    static constexpr const char* autosaveName = "TarvelloDockModeScrollIndicator";

    // Any thread; applies on the main thread.
    void setPresentation(const DockModeScrollIndicatorResolution& resolution);
    // Creates the item when missing and refreshes it; also after an appearance change.
    void updateStatusItem(ScrollModeIndicatorPresentation presentation);
    void removeStatusItem();
    void dismissScrollModeFromStatusItem();

    const DockModeScrollIndicatorResolution& resolution() const { return resolution_; }
    bool hasStatusItem() const { return statusItem_ != nullptr; }

private:
    void apply(const DockModeScrollIndicatorResolution& resolution);

    DockModeScrollIndicatorResolution resolution_;
    std::unique_ptr<platform::StatusItem> statusItem_;
};

} // namespace tarvello
