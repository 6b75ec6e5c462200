#include "runtime/DemoReferenceDate.h"

#include <gtest/gtest.h>

using namespace tarvello;
using platform::Date;

namespace {

TEST(DemoReferenceDateTest, IsTheMorningOfTheTwentyFirstInTheCurrentZone) {
    EXPECT_EQ(demoReferenceDateInTimeZone("UTC"), Date{798457260});
    EXPECT_EQ(demoReferenceDateInTimeZone("Europe/Berlin"), Date{798450060});
    EXPECT_EQ(demoReferenceDateInTimeZone("America/New_York"), Date{798471660});
    EXPECT_EQ(initDemoReferenceDate(), initDemoReferenceDate());
}

} // namespace
