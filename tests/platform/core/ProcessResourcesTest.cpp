#include "platform/core/ProcessResources.h"

#include "platform/core/ProcessInfo.h"

#include <gtest/gtest.h>

using namespace tarvello::platform;

namespace {

TEST(ProcessResourcesTest, TheKernelsFiguresOfThisProcessAreRead) {
    EXPECT_EQ(currentProcessIdentifier(), SystemProcessInfo().processIdentifier());
    auto limit = openDescriptorLimit();
    ASSERT_TRUE(limit.has_value());
    EXPECT_GT(*limit, 2u);
    EXPECT_GT(physicalMemoryBytes(), 0u);
    EXPECT_GE(processCPUMilliseconds(), 0.0);
    auto before = bootClockMilliseconds();
    auto after = bootClockMilliseconds();
    ASSERT_TRUE(before && after);
    EXPECT_GT(*before, 0.0);
    EXPECT_GE(*after, *before);
}

} // namespace
