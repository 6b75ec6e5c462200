#pragma once

#include <cstdint>
#include <optional>

namespace tarvello {

// What the workspace asks of subsystems that sit above it or come later: the Launcher panel,
// the detail panel host and the application model (the keyboard layers are reached through
// their own services). Every call does nothing
// until its owner implements it; tests record them.
class WorkspaceNeighbours {
public:
    enum class DetailContent { performance, clock, stash };

    virtual ~WorkspaceNeighbours() = default;

    // Launcher panel.
    virtual void dismissLauncher(bool /*restoreFocus*/) {}
    virtual void repositionLauncherForDisplayChange() {}
    virtual void dismissLauncherIfDisplayRemoved(std::uint32_t /*displayID*/) {}
    virtual void rebuildLauncherForAppearanceChange() {}
    // The display the visible Launcher panel is presented on, if it is visible.
    virtual std::optional<std::uint32_t> launcherPresentedDisplayID() { return std::nullopt; }

    // Detail panel host.
    virtual void dismissDetailPanel(bool /*restoreFocus*/) {}
    // The bar whose detail panel shows the content, if it shows it.
    virtual std::optional<std::uint32_t> detailPresentedDisplayID(DetailContent /*content*/) {
        return std::nullopt;
    }
    virtual void rebuildDetailPanel(DetailContent /*content*/,
                                    std::optional<std::uint32_t> /*barDisplayID*/) {}

    // Application model.
    virtual void refreshAllWindows() {}
    virtual void scheduleSpaceReconciliation() {}
    virtual void refreshFocusedApplication() {}
    virtual void scheduleQuickStaleWindowCleanup() {}
    virtual void scheduleDisplayConfigurationOverlapChecks() {}
    virtual void cancelPendingRefreshes() {}
};

} // namespace tarvello
