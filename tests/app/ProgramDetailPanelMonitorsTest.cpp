#include "app/ProgramDetailPanelMonitors.h"
#include "platform/desktop/EventTypes.h"
#include "platform/sim/SimulatedEventMonitors.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace tarvello;
using platform::MonitoredEvent;
using platform::SimulatedEventMonitors;

namespace {

struct Seen {
    std::uint32_t type;
    platform::ScreenPoint point;
};

TEST(ProgramDetailPanelMonitorsTest, ClicksHereAndElsewhereArriveOnTheMainQueueWhileInstalled) {
    tarvello::testing::TestEnvironment env;
    auto monitors = std::make_shared<SimulatedEventMonitors>();
    platform::ScopedServiceOverride<platform::EventMonitors> installed{monitors};
    std::vector<Seen> seen;
    auto token =
        installDetailPanelMouseMonitors([&](std::uint32_t type, bool, platform::ScreenPoint point) {
            seen.push_back({type, point});
        });

    // Our own window's click goes on to the window unchanged.
    MonitoredEvent own{platform::EventType::leftMouseDown, 7, {10, 20}};
    EXPECT_EQ(monitors->postLocalEvent(own), own);
    monitors->postGlobalEvent({platform::EventType::rightMouseUp, std::nullopt, {30, 40}},
                              SimulatedEventMonitors::DeliveryThread::background);
    monitors->postGlobalEvent({platform::EventType::mouseMoved, std::nullopt, {1, 1}});
    ASSERT_EQ(seen.size(), 1u);
    env.scheduler().runUntilIdle();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].type, platform::EventType::leftMouseDown);
    EXPECT_EQ(seen[1].type, platform::EventType::rightMouseUp);
    EXPECT_EQ(seen[1].point, (platform::ScreenPoint{30, 40}));

    token.reset();
    EXPECT_FALSE(monitors->hasLocalMonitors());
    EXPECT_FALSE(monitors->hasGlobalMonitors());
}

} // namespace
