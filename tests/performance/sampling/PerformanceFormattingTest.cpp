#include "performance/sampling/PerformanceFormatting.h"

#include <cmath>
#include <limits>
#include <unicode/locid.h>

#include <gtest/gtest.h>

using namespace tarvello;

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

struct Case {
    std::string actual;
    std::string expected;
};

void expectAll(const std::vector<Case>& cases) {
    for (std::size_t index = 0; index < cases.size(); ++index) {
        EXPECT_EQ(cases[index].actual, cases[index].expected) << "case " << index;
    }
}

TEST(PerformanceFormatting, ByteLadder) {
    expectAll({
        {formatPerformanceBytes(0), "0B"},
        {formatPerformanceBytes(512), "512B"},
        {formatPerformanceBytes(1023), "1023B"},
        {formatPerformanceBytes(1024), "1.0K"},
        {formatPerformanceBytes(1536), "1.5K"},
        {formatPerformanceBytes(102348), "99.9K"},
        {formatPerformanceBytes(102349), "100K"},
        {formatPerformanceBytes(1048535), "1024K"},
        {formatPerformanceBytes(1048576), "1.0M"},
        {formatPerformanceBytes(157286400), "150M"},
        {formatPerformanceBytes(1125899906842624.0), "1024T"},
        {formatPerformanceBytes(-5), "0B"},
        {formatPerformanceBytes(nan), "--"},
        {formatPerformanceByteRate(1536), "1.5K/s"},
        {formatPerformanceByteRate(-1), "0B/s"},
        {formatPerformanceByteRate(std::nullopt), "--"},
        {formatPerformanceByteRate(infinity), "--"},
    });
}

TEST(PerformanceFormatting, CountLadder) {
    expectAll({
        {formatCompactCount(950), "950"},
        {formatCompactCount(999.96), "1000"},
        {formatCompactCount(1500), "1.5K"},
        {formatCompactCount(2500000), "2.5M"},
        {formatCompactCount(5e12), "5000B"},
        {formatCompactCount(-3), "0"},
        {formatCompactCount(nan), "--"},
        {formatCompactCountRate(1200), "1.2K/s"},
        {formatCompactCountRate(std::nullopt), "--"},
    });
}

// Exact halves round away from zero, where C's "%.0f" would round them to even.
TEST(PerformanceFormatting, HalvesRoundAwayFromZero) {
    expectAll({
        {formatPerformancePercent(12.5), "13%"},
        {formatPerformancePercent(99.5), "100%"},
        {formatPerformancePercent(0.5), "1%"},
        {formatPerformancePercent(-2.5), "-3%"},
        {formatPerformancePercent(-3.4), "-3%"},
        {formatPerformancePercent(-0.4), "0%"},
        {formatCompactPercent(2.5), "3%"},
        {formatCompactPercent(-7), "0%"},
        {formatCompactCount(2.5), "3"},
        {formatPerformanceBytes(2.5), "3B"},
        {formatPerformanceFrequency(500.5), "501 MHz"},
        {formatCompactPower(0.25), "0.3W"},
        {formatLoadAverages(PerformanceLoadAverageSnapshot{0.125, 1, 2}), "0.13 1.00 2.00"},
    });
}

TEST(PerformanceFormatting, DetailUnits) {
    expectAll({
        {formatPerformancePercent(std::nullopt), "--"},
        {formatPerformancePercent(nan), "--"},
        {formatPerformanceFrequency(0), "--"},
        {formatPerformanceFrequency(-5), "--"},
        {formatPerformanceFrequency(999.6), "1000 MHz"},
        {formatPerformanceFrequency(3228), "3.23 GHz"},
        {formatPerformancePower(3.5), "3.5 W"},
        {formatPerformancePower(12.4), "12 W"},
        {formatPerformancePower(-0.1), "--"},
        {formatPerformanceTemperature(250), "200°C"},
        {formatPerformanceTemperature(-120), "-99.9°C"},
        {formatPerformanceTemperature(99.96), "100°C"},
        {formatPerformanceTemperature(45.25), "45.3°C"},
        {formatPerformanceTemperature(-0.01), "0.0°C"},
        {formatPerformanceTemperature(infinity), "--"},
        {formatLoadAverages(PerformanceLoadAverageSnapshot{2.184, -1, 1.926}), "2.18 0.00 1.93"},
        {formatLoadAverages(PerformanceLoadAverageSnapshot{1, nan, 1}), "--"},
        {formatLoadAverages(std::nullopt), "--"},
        {formatPerformanceCount(std::nullopt), "--"},
        {formatPerformanceCount(-1), "--"},
    });
}

TEST(PerformanceFormatting, CompactUnits) {
    expectAll({
        {formatCompactPower(7.84), "7.8W"},
        {formatCompactPower(99.96), "100W"},
        {formatCompactPower(-1), "--"},
        {formatCompactFrequency(999.4), "999M"},
        {formatCompactFrequency(999.5), "1.0G"},
        {formatCompactFrequency(3220), "3.2G"},
        {formatCompactFrequency(0), "--"},
        {formatCompactLoad(2.18), "2.2"},
        {formatCompactLoad(123.4), "123"},
        {formatCompactLoad(-0.5), "--"},
    });
}

TEST(PerformanceFormatting, TimeTexts) {
    expectAll({
        {formatUptime(90061), "1d 1h"},
        {formatUptime(3600), "1h 0m"},
        {formatUptime(59), "0m"},
        {formatUptime(-1), "--"},
        {formatUptime(std::nullopt), "--"},
        {formatCompactUptime(90061), "1d"},
        {formatCompactUptime(1439 * 60), "23h"},
        {formatCompactUptime(59 * 60 + 59), "59m"},
        {formatBatteryTimeRemaining(125), "2:05"},
        {formatBatteryTimeRemaining(5999), "99:59"},
        {formatBatteryTimeRemaining(6000), "100h"},
        {formatBatteryTimeRemaining(1), "0:01"},
        {formatBatteryTimeRemaining(0), "--"},
        {formatBatteryTimeRemaining(std::nullopt), "--"},
    });
    EXPECT_EQ(formatCompactUptime(86400.0 * 1e6), "1000000d");
}

TEST(PerformanceFormatting, InterfaceSummaryAndMemory) {
    EXPECT_EQ(formatNetworkInterfaceSummary("en0", "192.0.2.1", false), "en0 · 192.0.2.1");
    EXPECT_EQ(formatNetworkInterfaceSummary("utun3", std::nullopt, true), "utun3 · VPN");
    EXPECT_EQ(formatNetworkInterfaceSummary(std::string(), std::nullopt, true), std::nullopt);
    EXPECT_EQ(formatNetworkInterfaceSummary(std::string(), "10.0.0.2", true), "10.0.0.2 · VPN");

    EXPECT_EQ(formatMemoryUsageSummary(4294967296, 17179869184),
              std::make_pair(std::string("25%"), std::string("4.0G / 16.0G")));
    EXPECT_EQ(formatMemoryUsageSummary(5, 0),
              std::make_pair(std::string("--"), std::string("5B / 0B")));
}

TEST(PerformanceFormatting, BluetoothLowestConsidersFiniteValuesOnly) {
    EXPECT_EQ(lowestBluetoothBatteryPercent({{"a", 78}, {"b", nan}, {"c", 64}}), 64);
    EXPECT_EQ(lowestBluetoothBatteryPercent({{"b", nan}}), std::nullopt);
    EXPECT_EQ(lowestBluetoothBatteryPercent({}), std::nullopt);
}

} // namespace

namespace {

// Counts follow the user's locale, unlike every other performance text.
TEST(PerformanceFormatting, CountUsesTheLocaleGrouping) {
    const icu::Locale previous = icu::Locale::getDefault();
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(icu::Locale::getUS(), status);
    EXPECT_EQ(formatPerformanceCount(1234.5), "1,235");
    EXPECT_EQ(formatPerformanceCount(0.4), "0");
    icu::Locale::setDefault(icu::Locale::getGermany(), status);
    EXPECT_EQ(formatPerformanceCount(1234567), "1.234.567");
    icu::Locale::setDefault(previous, status);
}

} // namespace
