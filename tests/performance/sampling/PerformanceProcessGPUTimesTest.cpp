#include "performance/sampling/PerformanceProcessGPUTimes.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace tarvello {
namespace {

using namespace PerformanceProcessGPUTimes;
using nlohmann::json;

TEST(PerformanceProcessGPUTimes, CreatorTexts) {
    struct Case {
        json creator;
        std::optional<std::int32_t> pid;
    };
    for (const auto& [creator, pid] : std::vector<Case>{{"pid 812, WindowServer", 812},
                                                        {"pid 77,x", 77},
                                                        {"pid 9", 9},
                                                        {"pid ,, 12 ,x", 12},
                                                        {"pid  +5 ", 5},
                                                        {"pid -3, odd", -3},
                                                        {"PID 1", std::nullopt},
                                                        {"pid1", std::nullopt},
                                                        {"pid 2147483648, big", std::nullopt},
                                                        {"pid 12a, x", std::nullopt},
                                                        {"pid +-1", std::nullopt},
                                                        {"pid ", std::nullopt},
                                                        {812, std::nullopt}}) {
        EXPECT_EQ(userClientCreatorProcessIdentifier(creator), pid) << creator.dump();
    }
}

TEST(PerformanceProcessGPUTimes, UsageTotals) {
    struct Case {
        json usage;
        std::optional<std::uint64_t> total;
    };
    for (const auto& [usage, total] : std::vector<Case>{
             {json::parse(R"([{"accumulatedGPUTime": 100}, {"accumulatedGPUTime": 2.5}])"), 103},
             {json::parse(R"([{"accumulatedGPUTime": "40"}, {"other": 1}, 7, "x"])"), 40},
             {json::parse(R"([{"accumulatedGPUTime": 0}, {"accumulatedGPUTime": -5}])"),
              std::nullopt},
             {json::parse(R"([{"accumulatedGPUTime": "soon"}])"), std::nullopt},
             {json::array(), std::nullopt},
             {json::object(), std::nullopt},
         }) {
        EXPECT_EQ(accumulatedGPUTimeTotal(usage), total) << usage.dump();
    }
}

TEST(PerformanceProcessGPUTimes, ClientsOfOneProcessAddUp) {
    auto usage = [](double time) { return json::array({{{"accumulatedGPUTime", time}}}); };
    auto totals = processGPUTimes({{"pid 10, a", usage(5)},
                                   {"pid 10, a", usage(7)},
                                   {"pid 11, b", usage(0)},
                                   {"PID 12, c", usage(9)},
                                   {"pid 13, d", json()}});
    EXPECT_EQ(totals, (std::map<std::int32_t, std::uint64_t>{{10, 12}}));
}

} // namespace
} // namespace tarvello
