#pragma once

#include "launcher/panel/LauncherPanelController.h"

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace tarvello::testing {

// A panel window that remembers every frame it was given and whether it was closed.
class FramePanel final : public LauncherPanelWindow {
public:
    bool isVisible() const override { return visible; }
    bool isKeyWindow() const override { return visible; }
    void setFrame(const platform::ScreenRect& frame) override { frames.push_back(frame); }
    void makeKeyAndOrderFront(bool) override { visible = true; }
    void orderOut() override { visible = false; }
    void resignFirstResponder() override {}
    void refreshAppearance() override { ++appearanceRefreshes; }
    std::optional<platform::ScreenRect> currentFrame() const override {
        return frames.empty() ? std::nullopt : std::optional(frames.back());
    }
    void close() override {
        visible = false;
        closed = true;
    }

    bool visible = false;
    bool closed = false;
    std::vector<platform::ScreenRect> frames;
    int appearanceRefreshes = 0;
};

// The Dock launcher's side: what its interceptor knows, and its automatic-scroll registry with
// the visible Launcher's and the waiting keyboard presentation's holds.
class DockLauncherDouble final : public LauncherPanelDockLauncher {
public:
    bool insertVisibleLauncherScrollBoundaryOwner() override { return insert(visibleOwners); }
    bool removeVisibleLauncherScrollBoundaryOwner() override { return remove(visibleOwners); }
    bool insertKeyboardDockResolutionScrollBoundaryOwner() override {
        return insert(keyboardOwners);
    }
    bool removeKeyboardDockResolutionScrollBoundaryOwner() override {
        return remove(keyboardOwners);
    }
    std::optional<LauncherDockIconAnchor> currentDockAnchor() const override { return anchor; }
    std::optional<LauncherDockPanelResolution> keyboardPresentationResolution() const override {
        return keyboardResolution;
    }
    void updateVisibleLauncherDockToggle(bool isVisible,
                                         std::optional<platform::DesktopRect> frame) override {
        toggles.emplace_back(isVisible, frame);
    }

    int visibleOwners = 0;
    int keyboardOwners = 0;
    std::optional<LauncherDockIconAnchor> anchor;
    std::optional<LauncherDockPanelResolution> keyboardResolution;
    std::vector<std::pair<bool, std::optional<platform::DesktopRect>>> toggles;

private:
    bool insert(int& owner) {
        const bool wasEmpty = visibleOwners + keyboardOwners == 0;
        return !std::exchange(owner, 1) && wasEmpty;
    }
    bool remove(int& owner) {
        return std::exchange(owner, 0) && visibleOwners + keyboardOwners == 0;
    }
};

class KeyboardDouble final : public LauncherPanelKeyboard {
public:
    void disarmAutomaticEntry() override { ++disarms; }
    void setLauncherBadgeContext() override { hasBadgeContext = true; }
    void clearLauncherBadgeContext() override { hasBadgeContext = false; }
    int disarms = 0;
    bool hasBadgeContext = false;
};

class WorkspaceDouble final : public LauncherPanelWorkspace {
public:
    bool isDockLauncherOnly() const override { return dockLauncherOnly; }
    bool isDisplayTopologySettling() const override { return settling; }
    void refreshBarVisibility() override { ++barRefreshes; }
    bool dockLauncherOnly = false;
    bool settling = false;
    int barRefreshes = 0;
};

class ContentDouble final : public LauncherPanelContent {
public:
    void refreshForPresentation() override { ++badgePresentations; }
    int badgePresentations = 0;
};

class SilentCatalog final : public LauncherPanelCatalog {
public:
    void requestSnapshot(bool, bool, std::function<void(const LauncherSnapshot&)>) override {}
};

// A controller over these doubles; every panel it makes is kept, the newest last.
struct PanelControllerDoubles {
    std::shared_ptr<LauncherPanelController> makeController() {
        LauncherPanelServices services;
        services.catalog = std::make_shared<SilentCatalog>();
        services.content = content;
        services.dockLauncher = dockLauncher;
        services.keyboard = keyboard;
        services.workspace = workspace;
        return LauncherPanelController::make(services, [this] {
            panels.push_back(std::make_shared<FramePanel>());
            return panels.back();
        });
    }
    FramePanel& panel() { return *panels.back(); }
    bool isVisible() const { return !panels.empty() && panels.back()->visible; }

    std::shared_ptr<ContentDouble> content = std::make_shared<ContentDouble>();
    std::shared_ptr<DockLauncherDouble> dockLauncher = std::make_shared<DockLauncherDouble>();
    std::shared_ptr<KeyboardDouble> keyboard = std::make_shared<KeyboardDouble>();
    std::shared_ptr<WorkspaceDouble> workspace = std::make_shared<WorkspaceDouble>();
    std::vector<std::shared_ptr<FramePanel>> panels;
};

} // namespace tarvello::testing
