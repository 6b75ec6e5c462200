#include "app/ProgramDockTile.h"
#include "app/DemoDesktop.h"
#include "launcher/panel/LauncherDockIconResolver.h"
#include "support/TestEnvironment.h"

#include "launcher/panel/DockTestSupport.h"

#include <gtest/gtest.h>

using namespace tarvello;
using namespace tarvello::testing;
using platform::DesktopRect;

namespace {

class ProgramDockTileTest : public ::testing::Test {
protected:
    ProgramDockTileTest() {
        sim->addDisplay(platform::DisplaySetup{
            .id = 1, .bounds = {0, 0, 1512, 982}, .spaces = demo.spacesFor(1)});
    }

    std::optional<LauncherDockPanelResolution> placement() {
        std::optional<LauncherDockPanelResolution> answer;
        auto resolver = LauncherDockIconResolver::make();
        resolver->resolveDockPanelResolution(std::nullopt, std::nullopt,
                                             [&](auto resolution) { answer = resolution; });
        env.scheduler().advance(1);
        return answer;
    }
    std::optional<DesktopRect> hit(int dock, platform::DesktopPoint point) {
        std::optional<DesktopRect> frame;
        auto tracking = LauncherDockIconResolver::trackDockProcess();
        LauncherDockIconResolver::validateDockPassThrough(
            dock, env.scheduler().uptimeNanoseconds() + 1'000'000'000, point,
            [&](auto tile, std::uint64_t) { frame = tile; });
        env.scheduler().runUntilIdle();
        return frame;
    }

    TestEnvironment env;
    DemoDesktop demo;
    DockFixture dock{env.process()};
    std::shared_ptr<platform::SimulatedDesktop>& sim = dock.sim;
};

TEST_F(ProgramDockTileTest, TheDemoDockEndsWithTheProgramsTile) {
    std::string error;
    ASSERT_TRUE(sim->loadScenario(demo.scenario(sim->windowServer().displays()), &error)) << error;
    ASSERT_TRUE(addProgramDockTile(*sim, dock.ownPath));
    // An external display shows Preview, Mail and Calendar: three tiles and the program's,
    // centred on the 1512-point display.
    const double rowStart = 756 - 4 * ProgramDockRow::tilePitch / 2;
    const auto expected = ProgramDockRow::tileFrame(rowStart + 3 * ProgramDockRow::tilePitch,
                                                    DesktopRect{0, 0, 1512, 982});
    auto answer = placement();
    ASSERT_TRUE(answer);
    EXPECT_FALSE(answer->anchor.isFallback);
    EXPECT_EQ(answer->anchor.frame.x, expected.x);
    EXPECT_EQ(answer->anchor.frame.y, 982 - expected.maxY());
}

TEST_F(ProgramDockTileTest, ADockWithoutTilesGetsARowForTheProgram) {
    EXPECT_FALSE(addProgramDockTile(*sim, dock.ownPath)) << "no Dock runs";
    auto pid = sim->launchApplication({.bundleIdentifier = "com.apple.dock"});
    ASSERT_TRUE(addProgramDockTile(*sim, dock.ownPath));
    const auto expected = ProgramDockRow::tileFrame(756 - ProgramDockRow::tilePitch / 2,
                                                    DesktopRect{0, 0, 1512, 982});
    EXPECT_EQ(hit(pid, expected.center()), expected) << "the key-event tap finds it too";
    auto answer = placement();
    ASSERT_TRUE(answer);
    EXPECT_FALSE(answer->anchor.isFallback);
}

} // namespace
