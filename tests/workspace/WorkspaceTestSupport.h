#pragma once

#include "bar/model/HeadlessBar.h"
#include "keyboard/KeyboardLayerServices.h"
#include "platform/sim/SimulatedEventMonitors.h"
#include "workspace/BarTestDesktop.h"
#include "workspace/Workspace.h"
#include "workspace/WorkspaceNeighbours.h"

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tarvello::testing {

// Neighbours that record each call by name, with the detail panel's content shown where a test
// puts it.
class RecordingNeighbours final : public WorkspaceNeighbours {
public:
    void dismissLauncher(bool) override { record("dismissLauncher"); }
    void repositionLauncherForDisplayChange() override { record("repositionLauncher"); }
    void dismissLauncherIfDisplayRemoved(std::uint32_t id) override {
        record("dismissLauncherIfDisplayRemoved " + std::to_string(id));
    }
    void rebuildLauncherForAppearanceChange() override { record("rebuildLauncher"); }
    std::optional<std::uint32_t> launcherPresentedDisplayID() override { return launcherDisplay; }
    void dismissDetailPanel(bool) override {
        record("dismissDetailPanel");
        presented.clear();
    }
    std::optional<std::uint32_t> detailPresentedDisplayID(DetailContent content) override {
        auto found = presented.find(content);
        return found == presented.end() ? std::nullopt : std::optional(found->second);
    }
    void rebuildDetailPanel(DetailContent content, std::optional<std::uint32_t> bar) override {
        static const char* names[] = {"performance", "clock", "stash"};
        record(std::string("rebuildDetailPanel ") + names[int(content)] + " " +
               (bar ? std::to_string(*bar) : "none"));
    }
    void refreshAllWindows() override { record("refreshAllWindows"); }
    void scheduleSpaceReconciliation() override { record("scheduleSpaceReconciliation"); }
    void refreshFocusedApplication() override { record("refreshFocusedApplication"); }
    void scheduleQuickStaleWindowCleanup() override { record("scheduleQuickStaleWindowCleanup"); }
    void scheduleDisplayConfigurationOverlapChecks() override {
        record("scheduleDisplayConfigurationOverlapChecks");
    }
    void cancelPendingRefreshes() override { record("cancelPendingRefreshes"); }

    std::size_t count(const std::string& call) const {
        return std::count(calls.begin(), calls.end(), call);
    }

    std::vector<std::string> calls;
    std::map<DetailContent, std::uint32_t> presented;
    std::optional<std::uint32_t> launcherDisplay;
    // Runs after each call is recorded.
    std::function<void(const std::string&)> onCall;

private:
    void record(std::string call) {
        calls.push_back(std::move(call));
        if (onCall) {
            onCall(calls.back());
        }
    }
};

// The keyboard layers as the workspace reaches them, recording each call by name.
class RecordingLayers final {
public:
    RecordingLayers();

    std::size_t count(const std::string& call) const {
        return std::count(calls->begin(), calls->end(), call);
    }
    void clear() { calls->clear(); }

    std::shared_ptr<std::vector<std::string>> calls = std::make_shared<std::vector<std::string>>();
    // What the next element-search panel and pointer indicator record into.
    HintDisplayRange hintDisplayRange = HintDisplayRange::standard;
    bool isSearchPanelPresented = false;
    std::shared_ptr<KeyboardLayerServices> services = std::make_shared<KeyboardLayerServices>();
    platform::ScopedServiceOverride<KeyboardLayerServices> installed{services};
};

// A workspace over two displays of the simulated desktop, with headless bars: display 1 at the
// left (Space 1), display 2 at its right (Spaces 11, 12 and the full-screen 13, showing 11).
class WorkspaceTestDesktop : public BarTestDesktop {
public:
    WorkspaceTestDesktop() {
        sim->addDisplay(platform::DisplaySetup{
            .id = 1, .bounds = {0, 0, 1440, 900}, .isBuiltIn = true, .spaces = {{.id = 1}}});
        plugInSecondDisplay();
    }
    ~WorkspaceTestDesktop() {
        workspace->stop();
        env.scheduler().runUntilIdle();
    }

    void plugInSecondDisplay() {
        sim->addDisplay(
            platform::DisplaySetup{.id = 2,
                                   .bounds = {1440, 0, 1920, 1080},
                                   .spaces = {{.id = 11}, {.id = 12}, {.id = 13, .type = 4}}});
    }

    std::shared_ptr<HeadlessBar> bar(std::uint32_t displayID) {
        auto found = workspace->screens.storage.find(displayID);
        if (found == workspace->screens.storage.end()) {
            return nullptr;
        }
        return std::dynamic_pointer_cast<HeadlessBar>(found->second->tarvello);
    }
    std::size_t logged(const std::string& fragment) {
        auto lines = env.log().lines();
        return std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.find(fragment) != std::string::npos;
        });
    }
    WindowOrderRecoveryBarrier& barrier() { return model.workspace().windowOrderRecoveryBarrier; }
    bool settling() { return workspace->isDisplayTopologySettling(); }
    void startInBarMode() {
        workspace->start(TarvelloRunMode::bar);
        env.scheduler().runUntilIdle();
        env.log().clear();
        neighbours->calls.clear();
        layers.clear();
    }

    std::shared_ptr<platform::SimulatedEventMonitors> monitors =
        std::make_shared<platform::SimulatedEventMonitors>();
    platform::ScopedServiceOverride<platform::EventMonitors> installedMonitors{monitors};
    RecordingLayers layers;
    std::shared_ptr<HeadlessBarFactory> bars = std::make_shared<HeadlessBarFactory>();
    std::shared_ptr<RecordingNeighbours> neighbours = std::make_shared<RecordingNeighbours>();
    std::shared_ptr<Workspace> workspace = std::make_shared<Workspace>(bars, neighbours);
};

} // namespace tarvello::testing
