#pragma once

#include "foundation/TarvelloSettingsKeys.h"
#include "keyboard/GlobalKeyEventMonitor.h"
#include "keyboard/KeyboardLayerServices.h"
#include "keyboard/layers/ScrollModeController.h"
#include "platform/core/UserDefaults.h"
#include "platform/sim/SimulatedDesktop.h"
#include "support/TestEnvironment.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tarvello::testing {

// What scroll mode asks of its neighbours, as text in order.
struct ScrollNeighbours {
    std::vector<std::string> calls;
    bool showsBadges = true;
    ScrollModeIndicatorPresentation presentation = ScrollModeIndicatorPresentation::inactive;
    bool dockOwners = false;
    bool dockLauncherMode = false;
    // Preparations answer at once (on the next turn) unless held here.
    bool holdsPreparations = false;
    std::vector<std::function<void(bool)>> heldPreparations;
    int preparations = 0;
    int beeps = 0;
    std::vector<std::string> inputLabels;
    std::vector<platform::ScreenRect> inputLabelFrames;
    std::vector<std::string> inputLabelRoles;
    std::vector<platform::ScreenRect> highlightShows;
};

KeyboardLayerServices makeScrollServices(std::shared_ptr<ScrollNeighbours> neighbours);

inline platform::ElementSetup element(std::string role, std::optional<platform::DesktopRect> frame,
                                      std::string identifier = {},
                                      std::vector<platform::ElementSetup> children = {}) {
    platform::ElementSetup setup;
    setup.role = std::move(role);
    setup.frame = frame;
    if (!identifier.empty()) {
        setup.identifier = std::move(identifier);
    }
    setup.children = std::move(children);
    return setup;
}

// A reader (pid 600, window 11 at (100, 100, 800, 600)) frontmost on one 1440 x 900 display, an
// editor (pid 601) beside it, scroll mode's controller and recording neighbours installed.
struct ScrollWorld {
    static constexpr int reader = 600;
    static constexpr int editor = 601;
    static constexpr std::uint32_t window = 11;

    TestEnvironment env;
    std::shared_ptr<platform::SimulatedDesktop> sim = platform::SimulatedDesktop::make();
    platform::ScopedDesktop installedDesktop{sim};
    std::shared_ptr<ScrollNeighbours> neighbours = std::make_shared<ScrollNeighbours>();
    platform::ScopedServiceOverride<KeyboardLayerServices> installedServices{
        std::make_shared<KeyboardLayerServices>(makeScrollServices(neighbours))};
    std::shared_ptr<GlobalKeyEventMonitor> monitorInstance = GlobalKeyEventMonitor::make();
    platform::ScopedServiceOverride<GlobalKeyEventMonitor> installedMonitor{monitorInstance};
    std::shared_ptr<ScrollModeController> controllerInstance =
        std::make_shared<ScrollModeController>();
    platform::ScopedServiceOverride<ScrollModeController> installedController{controllerInstance};
    ScrollModeController& controller = *controllerInstance;
    GlobalKeyEventMonitor& monitor = *monitorInstance;

    // `customise` changes the reader before it launches.
    explicit ScrollWorld(std::vector<platform::ElementSetup> windowChildren = {},
                         platform::DesktopRect windowFrame = {100, 100, 800, 600},
                         std::function<void(platform::ApplicationSetup&)> customise = {});
    ~ScrollWorld();

    void settle() { env.scheduler().runUntilIdle(); }
    // Enters scroll mode for the reader by Control-I and lets the activation finish.
    void enter();
    void key(std::string characters, std::uint16_t keyCode, bool shift = false,
             bool repeat = false);
    // The mouse events posted before every application.
    std::vector<platform::InputEvent> clicks() const;
    // The scroll-wheel events posted so far, one encoded line each.
    std::vector<std::string> scrollRecord() const;
    // Compares with tests/fixtures/keyboard/<name>; TARVELLO_UPDATE_GOLDEN=1 rewrites the file.
    void expectGolden(const std::string& name) const;
};

} // namespace tarvello::testing
