#include "tracking/BusyDesktop.h"
#include "platform/desktop/Workspace.h"
#include "support/TestEnvironment.h"
#include "tracking/TrackingTestSupport.h"

#include <gtest/gtest.h>

using namespace tarvello;
using namespace tarvello::platform;
using tarvello::testing::addApplication;
using tarvello::testing::BusyDesktop;
using tarvello::testing::ScopedTrackingModel;
using tarvello::testing::TestEnvironment;

namespace {

class BusyDesktopTest : public ::testing::Test {
protected:
    TestEnvironment env;
    ScopedTrackingModel model;
    BusyDesktop fixture;
    ScopedDesktop installed{fixture.desktop};
    platform::ScopedServiceOverride<OwnWindowRegistry> installedRegistry{
        fixture.ownWindowRegistry()};
};

TEST_F(BusyDesktopTest, TheApplicationsAndWindowsFollowTheTimelineToEveryCheckpoint) {
    ASSERT_TRUE(fixture.desktop) << fixture.error;
    // Every process, as the running-application set adds them.
    std::vector<ApplicationPtr> applications;
    for (const auto& running : Workspace::current().runningApplications()) {
        applications.push_back(addApplication(running->processIdentifier()));
    }
    env.scheduler().runUntilIdle();
    auto start = env.scheduler().uptime();
    fixture.desktop->startTimeline();
    for (const auto& checkpoint : fixture.checkpoints) {
        env.scheduler().advance(start + checkpoint.at - env.scheduler().uptime());
        auto difference = BusyDesktop::firstDifference(checkpoint);
        ASSERT_FALSE(difference) << *difference;
        difference = BusyDesktop::firstApplicationDifference(checkpoint, applications);
        ASSERT_FALSE(difference) << *difference;
    }
    EXPECT_TRUE(fixture.desktop->timelineFailures().empty());
}

} // namespace
