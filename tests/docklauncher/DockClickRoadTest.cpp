#include "DockLauncherActivationFixture.h"
#include "docklauncher/DockLauncherClickInterceptor.h"
#include "keyboard/GlobalKeyEventMonitor.h"
#include "platform/desktop/AXNames.h"
#include "platform/desktop/EventTypes.h"
#include "platform/sim/SimulatedEventTaps.h"

#include <gtest/gtest.h>

#include <thread>

namespace tarvello {
namespace {

using namespace docklauncher_testing;
namespace EventType = platform::EventType;

// A click on the program's Dock tile from the simulated input stream through the keyboard
// layers' real tap, the registry, the interceptor and the activation controller.
class DockClickRoadTest : public ActivationFixture {
protected:
    std::shared_ptr<DockLauncherClickInterceptor> interceptor =
        DockLauncherClickInterceptor::make(environment, registry, controller);
    std::shared_ptr<GlobalKeyEventMonitor> monitor = GlobalKeyEventMonitor::make();
    platform::ScopedServiceOverride<GlobalKeyEventMonitor> installedMonitor{monitor};
    int dock = sim->launchApplication({.bundleIdentifier = "com.apple.dock"});
    platform::AXElement dockElement = sim->applicationElement(dock);
    platform::AXElement list =
        sim->addElement(dockElement, {.role = platform::AXRole::list,
                                      .frame = platform::DesktopRect{600, 828, 240, 72}});
    const platform::DesktopRect tileFrame{692, 836, 56, 56};
    const platform::DesktopPoint onTile{720, 864};

    DockClickRoadTest() {
        bridge->setInterceptor(interceptor);
        keyboard->dockRegistry = registry;
        keyboard->dockInterceptor = interceptor;
    }
    void SetUp() override {
        ActivationFixture::SetUp();
        interceptor->start();
        monitor->start();
        ASSERT_TRUE(sim->simulatedEvents().waitUntilTapEnabled(
            platform::EventTapLocation::annotatedSession, 60));
        settle();
        // Found at the same place twice: a settled static Dock.
        for (int read = 0; read < 2; ++read) {
            ASSERT_FALSE(environment->iconLookups.empty());
            environment->iconLookups.back()(LauncherDockClickInterceptionResolution{
                tileFrame, tile(), dock, {}, {dockElement, list}});
            env.scheduler().advance(0.08);
        }
        ASSERT_TRUE(registry->snapshot());
    }
    void TearDown() override {
        monitor->stop(0, true);
        for (int turn = 0; turn < 10000 && monitor->hasEventTap(); ++turn) {
            settle();
            std::this_thread::yield();
        }
        interceptor->stop();
        ActivationFixture::TearDown();
    }
    platform::EventFate click(std::uint32_t type) {
        return platform::pumpUntilSettled(*sim->postMouseEvent(type, onTile), env.scheduler(), 60);
    }
};

TEST_F(DockClickRoadTest, TileClicksOpenAndCloseTheLauncherWithNoDesktopCallsOnTheTapThread) {
    sim->clearAccessibilityCalls();
    EXPECT_EQ(click(EventType::leftMouseDown).kind,
              platform::EventFate::Kind::swallowedByAnnotatedTap);
    EXPECT_EQ(click(EventType::leftMouseUp).kind,
              platform::EventFate::Kind::swallowedByAnnotatedTap);
    settle();
    EXPECT_TRUE(env.log().contains("[DockLauncher] opened from Dock click"));
    EXPECT_TRUE(isPanelVisible()) << "the Launcher opens at the tile";

    click(EventType::leftMouseDown);
    click(EventType::leftMouseUp);
    settle();
    EXPECT_TRUE(env.log().contains("[DockLauncher] closed from Dock click"));
    EXPECT_FALSE(isPanelVisible()) << "a second click closes it";

    const auto tapThreads = sim->simulatedEvents().tapCallbackThreads();
    ASSERT_FALSE(tapThreads.empty());
    for (const auto& thread : tapThreads) {
        EXPECT_NE(thread, std::this_thread::get_id()) << "the tap runs on a thread of its own";
        EXPECT_EQ(sim->callCountOnThread(thread), 0u)
            << "no accessibility or window-list call on the tap's thread";
    }
    // The count is live: a call made here is counted on this thread.
    const auto before = sim->callCountOnThread(std::this_thread::get_id());
    sim->accessibility().copyAttributeValue(dockElement, platform::AXAttribute::role);
    sim->windowServer().copyWindowList({});
    EXPECT_EQ(sim->callCountOnThread(std::this_thread::get_id()), before + 2);
}

} // namespace
} // namespace tarvello
