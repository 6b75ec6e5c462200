#include "workspace/core/WindowQuery.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace tarvello;
using namespace tarvello::platform;
using tarvello::testing::TestEnvironment;

namespace {

TEST(WindowQueryTest, TwoConcurrentUserInitiatedQueuesMadeOnce) {
    const auto& ax = makeAXQueryQueue();
    const auto& space = makeSpaceQueryQueue();
    EXPECT_EQ(ax.label(), "co.morvane.Tarvello.ax-query");
    EXPECT_EQ(space.label(), "co.morvane.Tarvello.space-query");
    for (const auto* queue : {&ax, &space}) {
        EXPECT_TRUE(queue->isConcurrent());
        EXPECT_EQ(queue->descriptor().qos, QualityOfService::userInitiated);
    }
    EXPECT_EQ(&makeAXQueryQueue(), &ax);
    EXPECT_FALSE(ax == space);
}

TEST(WindowQueryTest, QueryRunsOffTheMainThreadAndHandsItsResultBack) {
    TestEnvironment env;
    std::vector<std::string> steps;
    performWindowQuery(makeAXQueryQueue(), [&] {
        steps.push_back(MainQueue::isMainThread() ? "query on main" : "query");
        MainQueue::async([&] { steps.push_back("result on main"); });
    });
    EXPECT_TRUE(steps.empty());
    EXPECT_EQ(env.scheduler().pendingTaskCount(makeAXQueryQueue()), 1u);
    env.scheduler().runUntilIdle();
    EXPECT_EQ(steps, (std::vector<std::string>{"query", "result on main"}));
}

} // namespace
