#include "performance/sampling/PerformanceAlertEvaluator.h"

#include <gtest/gtest.h>

using namespace tarvello;

namespace {

PerformanceSnapshot cpuAt(std::optional<double> percent) {
    PerformanceSnapshot snapshot;
    snapshot.cpuUsagePercent = percent;
    return snapshot;
}

PerformanceSnapshot batteryAt(std::optional<double> percentage, bool onPower = false,
                              bool full = false) {
    PerformanceSnapshot snapshot;
    PerformanceBatterySnapshot battery;
    battery.percentage = percentage;
    battery.isConnectedToPower = onPower;
    battery.isFullyCharged = full;
    snapshot.battery = battery;
    return snapshot;
}

std::vector<std::string> titles(const std::vector<PerformanceAlert>& alerts) {
    std::vector<std::string> result;
    for (const auto& alert : alerts) {
        result.push_back(alert.title);
    }
    return result;
}

// Feeds the snapshots in turn and returns the titles shown after each ("" for none).
template <class Make, class Value>
std::vector<std::string> run(PerformanceAlertEvaluator& evaluator, Make make,
                             const std::vector<Value>& values) {
    std::vector<std::string> shown;
    for (const auto& value : values) {
        auto alerts = evaluator.evaluate(make(value));
        shown.push_back(alerts.empty() ? "" : alerts.front().title);
    }
    return shown;
}

TEST(PerformanceAlertEvaluator, HighCPUNeedsThreeSamplesAndClearsBelowSeventyFive) {
    using V = std::vector<std::optional<double>>;
    struct Case {
        V samples;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {{95, 95, 95}, {"", "", "CPU HIGH 95%"}},
        {{95, 80, 95, 80, 95}, {"", "", "", "", "CPU HIGH 95%"}},
        {{95, 74, 95, 95}, {"", "", "", ""}},
        {{95, std::nullopt, 95, 95}, {"", "", "", ""}},
        {{90, 90, 90, 89.6, 74.9, 95}, {"", "", "CPU HIGH 90%", "CPU HIGH 90%", "", ""}},
        {{95, 95, 95, std::nullopt, 95}, {"", "", "CPU HIGH 95%", "", ""}},
        {{95, 95, 92.5, 82}, {"", "", "CPU HIGH 93%", "CPU HIGH 82%"}},
    };
    for (const auto& c : cases) {
        PerformanceAlertEvaluator evaluator;
        EXPECT_EQ(run(evaluator, cpuAt, c.samples), c.expected);
    }
}

TEST(PerformanceAlertEvaluator, HighCPUAlertTexts) {
    PerformanceAlertEvaluator evaluator;
    std::vector<PerformanceAlert> alerts;
    for (int i = 0; i < 3; ++i) {
        alerts = evaluator.evaluate(cpuAt(97.5));
    }
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0],
              (PerformanceAlert{PerformanceAlertKind::highCPU, PerformanceAlertSeverity::critical,
                                "CPU HIGH 98%", "CPU has stayed above 90% for about 10 seconds.",
                                "cpu.fill"}));
    evaluator.reset();
    EXPECT_EQ(evaluator.consecutiveHighCPUSamples(), 0);
    EXPECT_TRUE(evaluator.evaluate(cpuAt(95)).empty());
}

TEST(PerformanceAlertEvaluator, LowBatteryBandAndSeverity) {
    PerformanceAlertEvaluator evaluator;
    EXPECT_EQ(run(
                  evaluator, [](double p) { return batteryAt(p); },
                  std::vector<double>{21, 20, 25, 25.4, 25.6, 22}),
              (std::vector<std::string>{"", "BAT LOW 20%", "BAT LOW 25%", "BAT LOW 25%", "", ""}));

    auto critical = evaluator.evaluate(batteryAt(10));
    ASSERT_EQ(critical.size(), 1u);
    EXPECT_EQ(critical[0], (PerformanceAlert{PerformanceAlertKind::lowBattery,
                                             PerformanceAlertSeverity::critical, "BAT CRIT 10%",
                                             "Battery is at 10% and not connected to power.",
                                             "battery.0percent"}));
    auto warning = evaluator.evaluate(batteryAt(10.4));
    ASSERT_EQ(warning.size(), 1u);
    EXPECT_EQ(warning[0].title, "BAT LOW 10%");
    EXPECT_EQ(warning[0].severity, PerformanceAlertSeverity::warning);
    EXPECT_EQ(warning[0].symbolName, "battery.25percent");
}

TEST(PerformanceAlertEvaluator, PowerOrAFullBatteryClearsAtOnce) {
    PerformanceAlertEvaluator evaluator;
    ASSERT_FALSE(evaluator.evaluate(batteryAt(5)).empty());
    EXPECT_TRUE(evaluator.evaluate(batteryAt(5, true)).empty());
    EXPECT_FALSE(evaluator.isLowBatteryAlertActive());
    EXPECT_TRUE(evaluator.evaluate(batteryAt(22.5)).empty());
    ASSERT_FALSE(evaluator.evaluate(batteryAt(15)).empty());
    EXPECT_TRUE(evaluator.evaluate(batteryAt(15, false, true)).empty());
    EXPECT_TRUE(evaluator.evaluate(batteryAt(std::nullopt)).empty());
    EXPECT_TRUE(evaluator.evaluate(PerformanceSnapshot{}).empty());
}

TEST(PerformanceAlertEvaluator, CriticalBatteryOutranksHighCPUWhichOutranksAWarning) {
    PerformanceAlertEvaluator evaluator;
    auto both = [](double battery) {
        auto snapshot = batteryAt(battery);
        snapshot.cpuUsagePercent = 95;
        return snapshot;
    };
    evaluator.evaluate(both(15));
    evaluator.evaluate(both(15));
    EXPECT_EQ(titles(evaluator.evaluate(both(15))),
              (std::vector<std::string>{"CPU HIGH 95%", "BAT LOW 15%"}));
    EXPECT_EQ(titles(evaluator.evaluate(both(8))),
              (std::vector<std::string>{"BAT CRIT 8%", "CPU HIGH 95%"}));
}

} // namespace
