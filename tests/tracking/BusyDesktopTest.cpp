#include "tracking/BusyDesktop.h"
#include "platform/desktop/Workspace.h"
#include "support/TestEnvironment.h"
#include "tracking/TrackingTestSupport.h"

#include <gtest/gtest.h>

using namespace tarvello;
using namespace tarvello::platform;
using tarvello::testing::BusyDesktop;
using tarvello::testing::ScopedTrackingModel;
using tarvello::testing::TestEnvironment;

namespace {

class BusyDesktopTest : public ::testing::Test {
protected:
    ~BusyDesktopTest() override { applications->coreRuntimeDidStop(); }

    TestEnvironment env;
    ScopedTrackingModel model;
    BusyDesktop fixture;
    ScopedDesktop installed{fixture.desktop};
    platform::ScopedServiceOverride<OwnWindowRegistry> installedRegistry{
        fixture.ownWindowRegistry()};
    std::shared_ptr<Applications> applications = std::make_shared<Applications>();
    ScopedServiceOverride<Applications> installedApplications{applications};
};

TEST_F(BusyDesktopTest, TheApplicationsAndWindowsFollowTheTimelineToEveryCheckpoint) {
    ASSERT_TRUE(fixture.desktop) << fixture.error;
    // Started as the shell starts it, with the permission.
    applications->hasAccessibilityPermission = true;
    applications->usageRecorder = {[](const RunningApplication&) {},
                                   [](const RunningApplication&) {}};
    applications->coreRuntimeDidStart();
    env.scheduler().runUntilIdle();
    auto start = env.scheduler().uptime();
    fixture.desktop->startTimeline();
    for (const auto& checkpoint : fixture.checkpoints) {
        env.scheduler().advance(start + checkpoint.at - env.scheduler().uptime());
        auto difference = BusyDesktop::firstDifference(checkpoint);
        ASSERT_FALSE(difference) << *difference;
        difference = BusyDesktop::firstApplicationDifference(checkpoint, *applications);
        ASSERT_FALSE(difference) << *difference;
    }
    EXPECT_TRUE(fixture.desktop->timelineFailures().empty());
}

} // namespace
