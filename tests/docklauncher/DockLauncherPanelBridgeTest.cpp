#include "docklauncher/DockLauncherPanelBridge.h"
#include "DockLauncherPassThroughFixture.h"
#include "platform/core/Clock.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <vector>

namespace tarvello {
namespace {

using namespace docklauncher_testing;
using LauncherKind = LauncherGlobalMouseResolution::Kind;

struct RecordingInterceptor final : KeyboardLayerServices::DockInterceptor {
    std::vector<DockLauncherResolvedDockEvent> events;
    void handleResolvedDockEvent(const DockLauncherResolvedDockEvent& event) override {
        events.push_back(event);
    }
};

class DockLauncherPanelBridgeTest : public ::testing::Test {
protected:
    testing::TestEnvironment env;
    std::shared_ptr<KeyboardLayerServices> services = std::make_shared<KeyboardLayerServices>();
    platform::ScopedServiceOverride<KeyboardLayerServices> installed{services};
    std::shared_ptr<RecordingInterceptor> interceptor = std::make_shared<RecordingInterceptor>();
    std::shared_ptr<Registry> registry = std::make_shared<Registry>();
    std::shared_ptr<DockLauncherPanelBridge> bridge =
        std::make_shared<DockLauncherPanelBridge>(registry);
    const std::uint64_t start = platform::Clock::current().uptimeNanoseconds();

    void SetUp() override { services->dockInterceptor = interceptor; }
};

TEST_F(DockLauncherPanelBridgeTest, TheLaunchersDeferredCheckReachesTheRegistryWithTheFullToken) {
    const auto request = openPassThrough(*registry, start);
    registry->advancePassThroughCycle(mouse(down, start + 100 * millisecond, true)); // unproven
    const auto resolution = bridge->resolveGlobalMouseEvent(4, start + 150 * millisecond, down);
    ASSERT_EQ(resolution.kind, LauncherKind::defer);
    const LauncherDockClickIdentity identity{request.cycleIdentifier,
                                             request.eventTapLifecycleGeneration,
                                             request.requiredVisibleLauncherToggleGeneration};
    EXPECT_EQ(resolution.deferral.identity, identity);
    EXPECT_EQ(resolution.deferral.deadlineUptimeNanoseconds, start + 350 * millisecond);
    EXPECT_TRUE(bridge->isVisibleCloseCurrent(identity));

    // A check the bridge never scheduled does nothing.
    auto unknown = resolution.deferral;
    unknown.identity.physicalMouseDownSequence += 1;
    bridge->resolveDeferredOutsideDismissal(unknown);
    EXPECT_TRUE(interceptor->events.empty());

    env.scheduler().advance(0.35);
    bridge->resolveDeferredOutsideDismissal(resolution.deferral);
    ASSERT_EQ(interceptor->events.size(), 1u);
    const auto& event = interceptor->events[0];
    ASSERT_EQ(event.kind, DockLauncherResolvedDockEvent::Kind::dismissVisibleLauncher);
    EXPECT_EQ(event.dismissal->cycleIdentifier, request.cycleIdentifier);
    // Each scheduled check runs once.
    bridge->resolveDeferredOutsideDismissal(resolution.deferral);
    EXPECT_EQ(interceptor->events.size(), 1u);
}

TEST_F(DockLauncherPanelBridgeTest, ARejectedClickPastItsDeadlineClosesOnlyWhileItIsTheLatest) {
    const auto request = openPassThrough(*registry, start);
    registry->advancePassThroughCycle(mouse(down, start + 100 * millisecond, true));
    const auto resolution = bridge->resolveGlobalMouseEvent(0, start + 400 * millisecond, down);
    ASSERT_EQ(resolution.kind, LauncherKind::close);
    EXPECT_EQ(resolution.closing.physicalMouseDownSequence, request.cycleIdentifier);
    EXPECT_TRUE(bridge->isVisibleCloseCurrent(resolution.closing));
    registry->claimMouseDown(mouse({10, 10}, start + 500 * millisecond, false));
    EXPECT_FALSE(bridge->isVisibleCloseCurrent(resolution.closing));
}

} // namespace
} // namespace tarvello
