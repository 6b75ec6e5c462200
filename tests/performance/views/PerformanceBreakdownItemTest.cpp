#include "performance/views/PerformanceBreakdownItem.h"

#include <gtest/gtest.h>

#include <limits>

using namespace tarvello;

namespace {

TEST(PerformanceBreakdownItemTest, PercentOfAShare) {
    struct Case {
        std::optional<double> fraction;
        const char* text;
    };
    const Case cases[] = {
        {std::nullopt, "--"},
        {std::numeric_limits<double>::quiet_NaN(), "--"},
        {std::numeric_limits<double>::infinity(), "--"},
        {1.5, "100%"},
        {-0.2, "0%"},
        {0.004, "0%"},
        {0.005, "1%"},
        {0.126, "13%"},
        {0.5, "50%"},
        {1, "100%"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatBreakdownPercent(c.fraction), c.text) << c.fraction.value_or(-99);
    }
}

} // namespace
