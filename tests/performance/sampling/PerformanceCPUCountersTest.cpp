#include "performance/sampling/PerformanceCPUCounters.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

using namespace tarvello;
using namespace tarvello::PerformanceCPUCounters;
using Kind = PerformanceCPUCoreKind;

namespace {

RegistryValue text(const char* value) {
    return RegistryValue(std::string(value));
}

RegistryValue data(std::initializer_list<std::uint8_t> bytes) {
    return RegistryValue(RegistryData(bytes));
}

TEST(PerformanceCPUCounters, ClusterKindFromTextOrData) {
    const std::pair<std::optional<RegistryValue>, Kind> cases[] = {
        {data({'P', 0}), Kind::performance},
        {data({0, 'E', 0, 0}), Kind::efficiency},
        {text("  e \n"), Kind::efficiency},
        {text("Performance"), Kind::performance},
        {text("M"), Kind::unknown},
        {text(""), Kind::unknown},
        {data({}), Kind::unknown},
        // NULs are trimmed after blanks, so a blank inside them stays and decides.
        {data({0, ' ', 'P'}), Kind::unknown},
        {data({0xff, 'P'}), Kind::unknown},
        {RegistryValue(std::int64_t{1}), Kind::unknown},
        {std::nullopt, Kind::unknown},
    };
    for (const auto& [value, kind] : cases) {
        EXPECT_EQ(registryCoreClusterKind(value), kind);
    }
}

TEST(PerformanceCPUCounters, CoreKindsByLogicalIdentifier) {
    std::vector<PlatformDevice> devices = {
        {data({1, 0, 0, 0}), text("P")},
        {RegistryValue(std::int64_t{0}), text("E")},
        {RegistryValue(std::int64_t{3}), text("P")}, // equal to the core count: ignored
        {RegistryValue(std::int64_t{-1}), text("P")},
        {std::nullopt, text("P")},
        {RegistryValue(std::int64_t{0}), text("P")}, // a later device overrides
    };
    EXPECT_EQ(cpuCoreKindsFromPlatformDevices(3, devices),
              (std::vector<Kind>{Kind::performance, Kind::performance, Kind::unknown}));
    EXPECT_TRUE(cpuCoreKindsFromPlatformDevices(0, devices).empty());
    EXPECT_TRUE(cpuCoreKindsFromPlatformDevices(-2, devices).empty());
}

TEST(PerformanceCPUCounters, LoadAveragesAreAllOrNothing) {
    auto load = loadAverageFromSamples({0.5, -0.0, 2});
    ASSERT_TRUE(load);
    EXPECT_EQ(load->fifteenMinute, 2);

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (const auto& samples :
         std::vector<std::vector<double>>{{0.5, -0.1, 2}, {0.5, nan, 2}, {inf, 1, 2}, {1, 2}, {}}) {
        EXPECT_FALSE(loadAverageFromSamples(samples));
    }
}

TEST(PerformanceCPUCounters, UptimeFromTheBootTime) {
    auto now = platform::Date::fromUnixTime(1'000'100.25);
    EXPECT_EQ(uptimeFromBootTime(1'000'000, now), 100.25);
    EXPECT_FALSE(uptimeFromBootTime(1'000'200, now));
    EXPECT_FALSE(uptimeFromBootTime(0, now));
    EXPECT_FALSE(uptimeFromBootTime(std::nullopt, now));
}

} // namespace
