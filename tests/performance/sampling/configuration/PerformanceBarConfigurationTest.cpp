#include "performance/sampling/configuration/PerformanceBarConfiguration.h"
#include "platform/fs/AtomicFile.h"
#include "support/TestPaths.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using namespace tarvello;

namespace {

using M = PerformanceBarMetric;
using Layout = PerformanceBarLayout;

TEST(PerformanceBarConfiguration, LenientDecoding) {
    struct Case {
        const char* stored;
        std::optional<PerformanceBarConfiguration> expected;
    };
    const auto defaults =
        std::vector<M>{M::cpuUsage, M::memoryUsage, M::networkUpload, M::networkDownload};
    const Case cases[] = {
        {"{}", PerformanceBarConfiguration{Layout::twoColumns, defaults}},
        {R"({"layout":null,"metrics":null})",
         PerformanceBarConfiguration{Layout::twoColumns, defaults}},
        {R"({"layout":"one_column"})", PerformanceBarConfiguration{Layout::oneColumn, defaults}},
        {R"({"layout":"One_Column"})", PerformanceBarConfiguration{Layout::twoColumns, defaults}},
        {R"({"layout":"three_columns"})",
         PerformanceBarConfiguration{Layout::twoColumns, defaults}},
        {R"({"metrics":["uptime","uptime","uptime","uptime","cpu_usage"]})",
         PerformanceBarConfiguration{Layout::twoColumns,
                                     {M::uptime, M::cpuUsage, M::memoryUsage, M::networkUpload}}},
        {R"({"metrics":["not_a_metric","gpu_usage"]})",
         PerformanceBarConfiguration{Layout::twoColumns,
                                     {M::cpuUsage, M::gpuUsage, M::memoryUsage, M::networkUpload}}},
        {R"({"metrics":["network_download","network_upload","memory_usage","cpu_usage"],"x":1})",
         PerformanceBarConfiguration{
             Layout::twoColumns,
             {M::networkDownload, M::networkUpload, M::memoryUsage, M::cpuUsage}}},
        {R"({"metrics":["CPU_USAGE","cpu_usage"]})",
         PerformanceBarConfiguration{
             Layout::twoColumns,
             {M::memoryUsage, M::cpuUsage, M::networkUpload, M::networkDownload}}},
        {R"({"layout":1})", std::nullopt},
        {R"({"metrics":"cpu_usage"})", std::nullopt},
        {R"({"metrics":["cpu_usage",3]})", std::nullopt},
        {R"({"metrics":[null]})", std::nullopt},
        {R"(["one_column"])", std::nullopt},
        {"null", std::nullopt},
        {"{\"layout\":", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PerformanceBarConfiguration::decode(std::string_view(c.stored)), c.expected)
            << c.stored;
    }
}

TEST(PerformanceBarConfiguration, StoredFormRoundTrips) {
    auto stored = platform::readFile(
        tarvello::testing::fixturePath("performance/default-bar-configuration.json"));
    ASSERT_TRUE(stored);
    const auto& defaults = PerformanceBarConfiguration::makeDefault();
    EXPECT_EQ(PerformanceBarConfiguration::decode(*stored), defaults);
    EXPECT_EQ(nlohmann::json::parse(defaults.encode()), nlohmann::json::parse(*stored));

    PerformanceBarConfiguration custom{Layout::oneColumn,
                                       {M::fanSpeed, M::uptime, M::diskRead, M::batteryTime}};
    EXPECT_EQ(PerformanceBarConfiguration::decode(custom.encodedData()), custom);
    EXPECT_EQ(std::hash<PerformanceBarConfiguration>{}(custom),
              std::hash<PerformanceBarConfiguration>{}(
                  *PerformanceBarConfiguration::decode(custom.encode())));
}

TEST(PerformanceBarConfiguration, ReplaceMetricSwapsOrReplaces) {
    const auto& defaults = PerformanceBarConfiguration::makeDefault();
    struct Case {
        M metric;
        std::int64_t slot;
        std::vector<M> expected;
    };
    const Case cases[] = {
        {M::cpuUsage, 3, {M::networkDownload, M::memoryUsage, M::networkUpload, M::cpuUsage}},
        {M::gpuUsage, 1, {M::cpuUsage, M::gpuUsage, M::networkUpload, M::networkDownload}},
        {M::memoryUsage, 1, defaults.metrics},
        {M::gpuUsage, 4, defaults.metrics},
        {M::gpuUsage, -1, defaults.metrics},
    };
    for (const auto& c : cases) {
        auto replaced = PerformanceBarConfiguration::replaceMetric(c.metric, c.slot, defaults);
        EXPECT_EQ(replaced.metrics, c.expected) << c.slot;
        EXPECT_EQ(replaced.layout, defaults.layout);
    }
}

TEST(PerformanceBarConfiguration, SamplingRequestCoversVisibleSlotsOnly) {
    PerformanceBarConfiguration configuration{Layout::oneColumn,
                                              {M::cpuUsage, M::fanSpeed, M::gpuUsage, M::uptime}};
    EXPECT_EQ(configuration.samplingOptions(), PerformanceSamplingOptions::thermal);
    configuration.layout = Layout::twoColumns;
    EXPECT_EQ(configuration.samplingOptions(),
              (PerformanceSamplingOptions{PerformanceSamplingOptions::thermal,
                                          PerformanceSamplingOptions::gpu,
                                          PerformanceSamplingOptions::uptime}));
    EXPECT_TRUE(PerformanceBarConfiguration::makeDefault().samplingOptions().isEmpty());
}

TEST(PerformanceBarMetric, RawValuesAreExactAndComplete) {
    auto all = allPerformanceBarMetrics();
    ASSERT_EQ(all.size(), 50u);
    EXPECT_EQ(all.front(), M::cpuUsage);
    EXPECT_EQ(all.back(), M::uptime);
    for (auto metric : all) {
        EXPECT_EQ(performanceBarMetricFromRawValue(rawValue(metric)), metric) << rawValue(metric);
    }
    EXPECT_EQ(rawValue(M::networkDownloadPackets), "network_download_packets");
    EXPECT_EQ(displayName(M::loadOneMinute), "Load Average (1 min)");
    EXPECT_EQ(barLabel(M::diskWrite), "D↑");
    EXPECT_EQ(performanceBarMetricFromRawValue("Uptime"), std::nullopt);
    EXPECT_EQ(performanceBarMetricFromRawValue(""), std::nullopt);
}

} // namespace
