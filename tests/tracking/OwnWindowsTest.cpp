#include "tracking/OwnWindows.h"

#include "platform/sim/SimulatedDesktop.h"
#include "support/TestEnvironment.h"
#include "tracking/ApplicationWindowFetch.h"

#include <gtest/gtest.h>

using namespace tarvello;
using namespace tarvello::platform;
using tarvello::testing::TestEnvironment;

namespace {

constexpr std::uint64_t settingsHandle = 1;
constexpr std::uint64_t barHandle = 2;
constexpr std::uint64_t sheetHandle = 3;

class OwnWindowsTest : public ::testing::Test {
protected:
    OwnWindowsTest() {
        registry->setWindow(OwnWindow{.handle = barHandle,
                                      .windowNumber = 6,
                                      .identifier = "TarvelloBar",
                                      .isVisible = true});
        registry->setWindow(OwnWindow{.handle = settingsHandle,
                                      .windowNumber = 5,
                                      .identifier = makeSettingsWindowIdentifier(),
                                      .isVisible = true});
    }

    void change(std::uint64_t handle, const std::function<void(OwnWindow&)>& edit) {
        auto window = *registry->window(handle);
        edit(window);
        registry->setWindow(window);
    }

    void makeKey(std::uint64_t handle) {
        change(handle, [](OwnWindow& window) { window.isKeyWindow = true; });
        registry->setKeyWindow(handle);
    }

    RunningApplication application(int pid, std::optional<std::string> bundleIdentifier) {
        RunningApplicationState state;
        state.processIdentifier = pid;
        state.bundleIdentifier = std::move(bundleIdentifier);
        return RunningApplication(state);
    }

    TestEnvironment env;
    std::shared_ptr<OwnWindowRegistry> registry = std::make_shared<OwnWindowRegistry>();
    platform::ScopedServiceOverride<OwnWindowRegistry> installedRegistry{registry};
};

TEST_F(OwnWindowsTest, OnlyTheSettingsWindowIsFound) {
    EXPECT_EQ(makeSettingsWindowIdentifier(), "TarvelloSettingsWindow");
    EXPECT_EQ(findOwnWindow(5)->handle, settingsHandle);
    EXPECT_FALSE(findOwnWindow(6)); // a bar panel
    EXPECT_FALSE(findOwnWindow(7));
    // A window not yet on screen has no usable number.
    change(settingsHandle, [](OwnWindow& window) { window.windowNumber = 0; });
    EXPECT_FALSE(findOwnWindow(0));
}

TEST_F(OwnWindowsTest, VisibleNumbersLeaveOutClosedAndMiniaturisedSettingsWindows) {
    EXPECT_EQ(ownVisibleWindowNumbers(), (std::set<std::uint32_t>{5}));
    change(settingsHandle, [](OwnWindow& window) { window.isMiniaturized = true; });
    EXPECT_TRUE(ownVisibleWindowNumbers().empty());
    change(settingsHandle, [](OwnWindow& window) {
        window.isMiniaturized = false;
        window.isVisible = false;
    });
    EXPECT_TRUE(ownVisibleWindowNumbers().empty());
}

TEST_F(OwnWindowsTest, KeyWindowThroughASheet) {
    EXPECT_FALSE(isOwnKeyWindow(5));
    EXPECT_FALSE(isOwnSettingsWindowKey());
    makeKey(settingsHandle);
    EXPECT_TRUE(isOwnKeyWindow(5));
    EXPECT_TRUE(isOwnSettingsWindowKey());

    registry->setWindow(OwnWindow{.handle = sheetHandle,
                                  .windowNumber = 8,
                                  .isVisible = true,
                                  .sheetParent = settingsHandle});
    change(settingsHandle, [](OwnWindow& window) { window.isKeyWindow = false; });
    makeKey(sheetHandle);
    EXPECT_TRUE(isOwnSettingsWindowKey());
    EXPECT_FALSE(isOwnKeyWindow(5));

    change(settingsHandle, [](OwnWindow& window) { window.isMiniaturized = true; });
    EXPECT_FALSE(isOwnSettingsWindowKey());
    makeKey(settingsHandle);
    EXPECT_FALSE(isOwnKeyWindow(5));
    EXPECT_FALSE(isOwnSettingsWindowKey());

    makeKey(barHandle);
    EXPECT_FALSE(isOwnSettingsWindowKey());
    // Sheets that name each other end the walk instead of looping.
    change(barHandle, [](OwnWindow& window) { window.sheetParent = sheetHandle; });
    change(sheetHandle, [](OwnWindow& window) { window.sheetParent = barHandle; });
    EXPECT_FALSE(isOwnSettingsWindowKey());
}

TEST_F(OwnWindowsTest, OwnAndUniversalControlApplications) {
    auto ownPid = env.process().processIdentifier();
    EXPECT_TRUE(isOwnApplication(application(ownPid, std::nullopt)));
    EXPECT_TRUE(isOwnApplication(application(ownPid + 1, "co.morvane.Tarvello")));
    EXPECT_FALSE(isOwnApplication(application(ownPid + 1, "co.morvane.tarvello")));
    EXPECT_FALSE(isOwnApplication(application(ownPid + 1, std::nullopt)));
    registry->setMainBundleIdentifier(std::nullopt);
    EXPECT_FALSE(isOwnApplication(application(ownPid + 1, "co.morvane.Tarvello")));
    EXPECT_TRUE(isOwnApplication(application(ownPid, "co.morvane.Tarvello")));

    EXPECT_TRUE(isUniversalControlApplication(application(9, "com.apple.universalcontrol")));
    EXPECT_FALSE(isUniversalControlApplication(application(9, "com.apple.dock")));
    EXPECT_FALSE(isUniversalControlApplication(application(9, std::nullopt)));
}

TEST_F(OwnWindowsTest, FetchOfTheOwnProcessKeepsOnlyTheVisibleSettingsWindow) {
    auto sim = SimulatedDesktop::make();
    ScopedDesktop installed(sim);
    sim->addDisplay(DisplaySetup{.id = 1, .bounds = {0, 0, 1440, 900}});
    ApplicationSetup own;
    own.processIdentifier = env.process().processIdentifier();
    own.windows = {WindowSetup{.number = 5, .title = "Settings"},
                   WindowSetup{.number = 6, .frame = {0, 860, 1440, 40}}};
    sim->launchApplication(own);
    auto element = sim->applicationElement(own.processIdentifier);

    auto fetch = [&] {
        return fetchApplicationWindowSnapshots(element, own.processIdentifier, {5, 6},
                                               ownVisibleWindowNumbers());
    };
    ASSERT_EQ(fetch()->snapshots.size(), 1u);
    EXPECT_EQ(fetch()->snapshots[0].id, 5u);
    change(settingsHandle, [](OwnWindow& window) { window.isVisible = false; });
    EXPECT_TRUE(fetch()->snapshots.empty());
}

} // namespace
