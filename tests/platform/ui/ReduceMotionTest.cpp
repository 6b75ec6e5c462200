#include "platform/ui/ReduceMotion.h"

#include <gtest/gtest.h>

using namespace tarvello::platform;

namespace {

TEST(ReduceMotionTest, OffUntilSetAndScopedInTests) {
    EXPECT_FALSE(accessibilityDisplayShouldReduceMotion());
    {
        ScopedReduceMotion reduced(true);
        EXPECT_TRUE(accessibilityDisplayShouldReduceMotion());
        {
            ScopedReduceMotion restored(false);
            EXPECT_FALSE(accessibilityDisplayShouldReduceMotion());
        }
        EXPECT_TRUE(accessibilityDisplayShouldReduceMotion());
    }
    EXPECT_FALSE(accessibilityDisplayShouldReduceMotion());
}

} // namespace
