#include "platform/core/MainThreadCheck.h"

#include "platform/core/DispatchQueue.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <thread>

using namespace tarvello::platform;

namespace {

#ifndef NDEBUG
void mainThreadOnly() {
    TARVELLO_CHECK_MAIN_THREAD();
}

TEST(MainThreadCheckDeathTest, TheMainQueuePassesAndEveryOtherThreadStops) {
    tarvello::testing::TestEnvironment env;
    mainThreadOnly();
    bool ranOnMain = false;
    MainQueue::async([&] {
        mainThreadOnly();
        ranOnMain = true;
    });
    env.scheduler().runUntilIdle();
    EXPECT_TRUE(ranOnMain);

    EXPECT_DEATH(
        {
            DispatchQueue("co.morvane.Tarvello.test-background").async([] { mainThreadOnly(); });
            env.scheduler().runUntilIdle();
        },
        "mainThreadOnly runs off the main thread");
    EXPECT_DEATH(std::thread([] { mainThreadOnly(); }).join(),
                 "mainThreadOnly runs off the main thread");
}
#endif

} // namespace
