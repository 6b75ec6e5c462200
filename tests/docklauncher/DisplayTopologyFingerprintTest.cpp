#include "docklauncher/DisplayTopologyFingerprint.h"
#include "platform/desktop/Displays.h"
#include "platform/sim/SimulatedDesktop.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace tarvello {
namespace {

TEST(DisplayTopologyFingerprint, IsOrderedByDisplayNumberAndSeesEveryFrameChange) {
    testing::TestEnvironment env;
    auto sim = platform::SimulatedDesktop::make();
    platform::ScopedDesktop installed{sim};
    sim->addDisplay({.id = 2, .bounds = {0, 0, 1440, 900}});
    sim->addDisplay({.id = 1, .bounds = {1440, 0, 1920, 1080}});
    ASSERT_EQ(platform::Displays::screens().front().displayID, 2u);

    const auto before = DisplayTopologyFingerprint::current();
    ASSERT_EQ(before.displays.size(), 2u);
    EXPECT_EQ(before.displays[0].displayID, 1u);
    EXPECT_EQ(before.displays[1].displayID, 2u);
    EXPECT_EQ(DisplayTopologyFingerprint::current(), before);

    sim->moveDisplay(1, {1440, 100, 1920, 1080});
    EXPECT_NE(DisplayTopologyFingerprint::current(), before);
}

} // namespace
} // namespace tarvello
