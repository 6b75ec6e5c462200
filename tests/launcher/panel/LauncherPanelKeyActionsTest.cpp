#include "launcher/panel/LauncherPanelControllerKeyTarget.h"
#include "platform/sim/SimulatedDesktop.h"
#include "support/TestEnvironment.h"

#include "PanelControllerDoubles.h"

#include <gtest/gtest.h>

using namespace tarvello;
using namespace tarvello::testing;

namespace {

class ShortcutBar final : public LauncherPanelWorkspace {
public:
    bool performBarShortcut(std::optional<std::uint32_t>, std::uint16_t keyCode,
                            std::uint64_t) override {
        offered.push_back(keyCode);
        return handles;
    }
    bool handles = true;
    std::vector<std::uint16_t> offered;
};

class SettingsApplication final : public LauncherPanelApplication {
public:
    void openSettingsWindow() override { ++settingsOpened; }
    int settingsOpened = 0;
};

// The panel's own keys as the controller answers them.
class LauncherPanelKeyActionsTest : public ::testing::Test {
protected:
    LauncherPanelKeyActionsTest() {
        sim->addDisplay(platform::DisplaySetup{.id = 1, .bounds = {0, 0, 1440, 900}});
        LauncherPanelServices services;
        services.catalog = std::make_shared<SilentCatalog>();
        services.workspace = bar;
        services.application = application;
        controller = LauncherPanelController::make(services, [this] {
            panel = std::make_shared<FramePanel>();
            return panel;
        });
    }

    TestEnvironment env;
    std::shared_ptr<platform::SimulatedDesktop> sim = platform::SimulatedDesktop::make();
    platform::ScopedDesktop desktop{sim};
    std::shared_ptr<ShortcutBar> bar = std::make_shared<ShortcutBar>();
    std::shared_ptr<SettingsApplication> application = std::make_shared<SettingsApplication>();
    std::shared_ptr<FramePanel> panel;
    std::shared_ptr<LauncherPanelController> controller;
};

TEST_F(LauncherPanelKeyActionsTest, SettingsAndBarShortcutsActOnlyOnAShownPanelAndCloseIt) {
    LauncherPanelControllerKeyTarget keys(*controller);
    LauncherKeyEvent commandQ;
    commandQ.keyCode = platform::KeyCode::q;
    commandQ.modifierFlags = platform::ModifierFlag::command;
    EXPECT_FALSE(keys.openSettings()) << "no panel shown";
    EXPECT_FALSE(keys.forwardShortcutToBar(commandQ));
    EXPECT_TRUE(bar->offered.empty());

    controller->present({}, false, false);
    ASSERT_TRUE(controller->isPanelVisible());
    bar->handles = false;
    EXPECT_FALSE(keys.forwardShortcutToBar(commandQ));
    EXPECT_TRUE(controller->isPanelVisible()) << "the bar declined";
    bar->handles = true;
    EXPECT_TRUE(keys.forwardShortcutToBar(commandQ));
    EXPECT_FALSE(controller->isPanelVisible());
    EXPECT_EQ(bar->offered,
              (std::vector<std::uint16_t>{platform::KeyCode::q, platform::KeyCode::q}));

    controller->present({}, false, false);
    EXPECT_TRUE(keys.openSettings());
    EXPECT_FALSE(controller->isPanelVisible());
    EXPECT_EQ(application->settingsOpened, 1);
    EXPECT_FALSE(keys.moveToNextDisplay()) << "one display";
}

} // namespace
