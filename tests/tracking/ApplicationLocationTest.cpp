#include "tracking/ApplicationLocation.h"
#include "platform/sim/SimulatedDesktop.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace tarvello;
using namespace tarvello::platform;
using tarvello::testing::TestEnvironment;

namespace {

TEST(ApplicationLocationTest, InstalledThenRunningThenTheFallback) {
    TestEnvironment env;
    auto sim = SimulatedDesktop::make();
    ScopedDesktop installed(sim);
    const auto fallback = URL::fileURL("/System/Applications/System Settings.app", true);
    EXPECT_EQ(resolveApplicationURL("com.apple.systempreferences", fallback), fallback);

    sim->launchApplication(ApplicationSetup{.bundleIdentifier = "com.apple.systempreferences",
                                            .bundlePath = "/Volumes/Old/System Settings.app"});
    EXPECT_EQ(resolveApplicationURL("com.apple.systempreferences", fallback).path(),
              "/Volumes/Old/System Settings.app");
    sim->setInstalledApplication("com.apple.systempreferences",
                                 "/System/Applications/System Settings.app");
    EXPECT_EQ(resolveApplicationURL("com.apple.systempreferences", fallback), fallback);
}

} // namespace
