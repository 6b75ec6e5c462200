#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace tarvello::platform;
using tarvello::testing::TestEnvironment;

namespace {

TEST(NotificationCenterTest, PostReachesObserversSynchronouslyOrOnTheirQueue) {
    TestEnvironment env;
    auto& center = NotificationCenter::defaultCenter();
    std::vector<std::string> seen;
    auto direct = center.addObserver("tarvelloRunModeDidChange",
                                     [&](const Notification&) { seen.push_back("direct"); });
    auto queued = center.addObserver(
        "tarvelloRunModeDidChange", nullptr, DispatchQueue::main(), [&](const Notification& note) {
            seen.push_back("queued " + std::any_cast<std::string>(note.userInfo.at("mode")));
        });

    center.post("tarvelloRunModeDidChange", nullptr, {{"mode", std::string("bar")}});
    EXPECT_EQ(seen, (std::vector<std::string>{"direct"}));
    env.scheduler().runUntilIdle();
    EXPECT_EQ(seen, (std::vector<std::string>{"direct", "queued bar"}));
}

TEST(NotificationCenterTest, ObjectFilterAndTokenRemoval) {
    NotificationCenter center;
    int a = 0;
    int b = 0;
    int calls = 0;
    auto token =
        center.addObserver("Changed", &a, std::nullopt, [&](const Notification&) { ++calls; });
    center.post("Changed", &b);
    center.post("Changed", &a);
    EXPECT_EQ(calls, 1);
    token.reset();
    center.post("Changed", &a);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(center.observerCount("Changed"), 0u);
}

TEST(NotificationCenterTest, ObserverRemovedDuringAPostIsNotCalled) {
    NotificationCenter center;
    ObserverToken second;
    int secondCalls = 0;
    auto first = center.addObserver("Changed", [&](const Notification&) { second.reset(); });
    second = center.addObserver("Changed", [&](const Notification&) { ++secondCalls; });
    center.post("Changed");
    EXPECT_EQ(secondCalls, 0);
}

TEST(NotificationCenterTest, QueuedDeliveryIsDroppedOnceTheTokenIsGone) {
    TestEnvironment env;
    int calls = 0;
    auto token = NotificationCenter::defaultCenter().addObserver(
        "Changed", nullptr, DispatchQueue::main(), [&](const Notification&) { ++calls; });
    NotificationCenter::defaultCenter().post("Changed");
    token.reset();
    env.scheduler().runUntilIdle();
    EXPECT_EQ(calls, 0);
}

} // namespace
