#include "platform/sim/SimulatedEventMonitors.h"
#include "platform/desktop/EventTypes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace tarvello::platform;

namespace {

constexpr EventMask moves = eventMaskBit(EventType::mouseMoved);
constexpr EventMask clicks =
    eventMaskBit(EventType::leftMouseDown) | eventMaskBit(EventType::leftMouseUp);

TEST(SimulatedEventMonitorsTest, LocalMonitorsSeeTheirTypesAndMaySwallow) {
    SimulatedEventMonitors monitors;
    std::vector<std::string> seen;
    auto moving = monitors.addLocalMonitor(moves, [&](const MonitoredEvent& event) {
        seen.push_back("moves");
        return std::optional(event);
    });
    auto swallowing = monitors.addLocalMonitor(clicks, [&](const MonitoredEvent&) {
        seen.push_back("clicks");
        return std::optional<MonitoredEvent>();
    });
    auto later = monitors.addLocalMonitor(clicks, [&](const MonitoredEvent& event) {
        seen.push_back("later");
        return std::optional(event);
    });
    MonitoredEvent move{EventType::mouseMoved, 3, {10, 20}};
    EXPECT_EQ(monitors.postLocalEvent(move), move);
    EXPECT_EQ(monitors.mouseLocation(), (ScreenPoint{10, 20}));
    EXPECT_EQ(monitors.postLocalEvent({EventType::leftMouseDown, 3, {1, 1}}), std::nullopt);
    // A type nobody watches passes untouched.
    EXPECT_TRUE(monitors.postLocalEvent({EventType::rightMouseDown, 3, {1, 1}}));
    EXPECT_EQ(seen, (std::vector<std::string>{"moves", "clicks"}));

    swallowing.reset();
    EXPECT_TRUE(monitors.postLocalEvent({EventType::leftMouseUp, 3, {1, 1}}));
    EXPECT_EQ(seen.back(), "later");
}

TEST(SimulatedEventMonitorsTest, GlobalMonitorsObserveOnTheChosenThreadWithoutAWindow) {
    SimulatedEventMonitors monitors;
    EXPECT_FALSE(monitors.hasGlobalMonitors());
    std::atomic<bool> offMain = false;
    std::optional<MonitoredEvent> received;
    auto main = std::this_thread::get_id();
    auto token = monitors.addGlobalMonitor(moves, [&](const MonitoredEvent& event) {
        offMain = std::this_thread::get_id() != main;
        received = event;
    });
    EXPECT_TRUE(monitors.hasGlobalMonitors());
    monitors.postGlobalEvent({EventType::mouseMoved, 9, {5, 6}},
                             SimulatedEventMonitors::DeliveryThread::background);
    EXPECT_TRUE(offMain);
    EXPECT_EQ(received, (MonitoredEvent{EventType::mouseMoved, std::nullopt, {5, 6}}));
    token.reset();
    EXPECT_FALSE(monitors.hasGlobalMonitors());
}

TEST(SimulatedEventMonitorsTest, ATokenMayOutliveItsMonitors) {
    EventMonitorHandle token;
    {
        SimulatedEventMonitors monitors;
        token = monitors.addGlobalMonitor(moves, [](const MonitoredEvent&) {});
    }
    token.reset(); // nothing left to remove from, and no crash
}

} // namespace
