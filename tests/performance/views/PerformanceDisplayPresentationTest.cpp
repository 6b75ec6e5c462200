#include "performance/views/PerformanceDisplayPresentation.h"
#include "foundation/TarvelloPalette.h"
#include "performance/sampling/configuration/PerformanceBarConfiguration.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace tarvello;
using namespace tarvello::PerformanceDisplayPresentation;
using Metric = PerformanceBarMetric;
using Options = PerformanceSamplingOptions;
using platform::Appearance;

namespace {

// Six points a character, as a fixed-advance font measures.
double fixedAdvance(std::string_view text) {
    double characters = 0;
    for (unsigned char byte : text) {
        characters += (byte & 0xC0) != 0x80 ? 1 : 0;
    }
    return characters * 6;
}

PerformanceBarConfiguration configuration(PerformanceBarLayout layout,
                                          std::vector<Metric> metrics) {
    return {layout, std::move(metrics)};
}

PerformanceAlert alert(PerformanceAlertKind kind, PerformanceAlertSeverity severity,
                       std::string detail) {
    return {kind, severity, "TITLE", std::move(detail), "cpu.fill"};
}

TEST(PerformanceDisplayPresentation, OptionsComeOnlyFromVisibleMetricsAndNeverAskForProcesses) {
    auto chosen = configuration(
        PerformanceBarLayout::twoColumns,
        {Metric::cpuPerformanceCores, Metric::uptime, Metric::gpuUsage, Metric::memorySwap});
    EXPECT_EQ(chosen.samplingOptions().rawValue, 0x1 | 0x4000 | 0x400 | 0x1000);
    chosen.layout = PerformanceBarLayout::oneColumn;
    EXPECT_EQ(chosen.samplingOptions().rawValue, 0x1 | 0x4000);
    EXPECT_TRUE(PerformanceBarConfiguration::makeDefault().samplingOptions().isEmpty());

    auto processOptions =
        Options{Options::processList, Options::processNetwork, Options::processGPU};
    for (int raw = 0; raw <= static_cast<int>(Metric::uptime); ++raw) {
        auto metric = static_cast<Metric>(raw);
        auto single =
            configuration(PerformanceBarLayout::twoColumns, {metric, metric, metric, metric});
        EXPECT_TRUE(single.samplingOptions().isDisjoint(processOptions)) << raw;
    }
}

TEST(PerformanceDisplayPresentation, TextsWithoutSnapshotAndWidthsInTheirRanges) {
    const auto& standard = PerformanceBarConfiguration::makeDefault();
    EXPECT_EQ(metricTexts(standard, nullptr),
              (std::array<std::string, 4>{"CPU --", "MEM --", "↑ --", "↓ --"}));
    EXPECT_EQ(sampleText(Metric::cpuTemperature), "CPU 199°C");
    EXPECT_EQ(sampleText(Metric::networkDownload), "↓ 99.9G/s");

    struct Case {
        PerformanceBarConfiguration configuration;
        bool alerts;
        double expected;
    };
    auto one =
        configuration(PerformanceBarLayout::oneColumn, {Metric::cpuUsage, Metric::memoryUsage,
                                                        Metric::networkDownload, Metric::uptime});
    // "CACHE 99.9G" and "BTIME 99:59" are 11 characters: 66 + 4 a column.
    auto longTexts = configuration(
        PerformanceBarLayout::twoColumns,
        {Metric::memoryCached, Metric::memoryPressure, Metric::batteryTime, Metric::memorySwap});
    auto longColumn = longTexts;
    longColumn.layout = PerformanceBarLayout::oneColumn;
    const Case cases[] = {
        {longTexts, false, 70 + 2 + 70 + 12},
        {longColumn, false, 70 + 12},
        {longColumn, true, 70 + 2 + 70 + 12},
        // Content plus padding below the minimum gives the minimum.
        {standard, false, minimumWideWidth},
        {one, false, minimumNarrowWidth},
        {one, true, minimumWideWidth},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(preferredWidth(c.configuration, c.alerts, fixedAdvance), c.expected);
    }
    auto wide = [](std::string_view text) { return fixedAdvance(text) * 10; };
    EXPECT_EQ(preferredWidth(standard, false, wide), maximumWideWidth);
    EXPECT_EQ(preferredWidth(one, false, wide), maximumNarrowWidth);
    EXPECT_FALSE(isReportableWidthChange(100, 100.49));
    EXPECT_TRUE(isReportableWidthChange(100, 99.5));
}

TEST(PerformanceDisplayPresentation, NarrowBoundsShrinkTheLeftColumnThenTheRight) {
    struct Case {
        double width;
        double left;
        double right;
    };
    // Columns of 60 and 50 with a gap of 2 need 112 of the width less 4.
    const Case cases[] = {
        {116, 60, 50}, // fits
        {106, 55, 45}, // excess 10: half from the left, the rest from the right
        {50, 27, 17},  // excess 66
        {4, 0, 0},     // nothing left: both at 0
    };
    // A narrow left column gives what it has; the right takes the rest, then the left again.
    auto lopsided = makeDisplayLayout(
        {QSizeF(30, 22), PerformanceBarLayout::twoColumns, 10, 50, std::nullopt, {}});
    EXPECT_EQ(lopsided.metricFrames[0].width(), 0);
    EXPECT_EQ(lopsided.metricFrames[2].width(), 24);
    for (const auto& c : cases) {
        auto layout = makeDisplayLayout(
            {QSizeF(c.width, 22), PerformanceBarLayout::twoColumns, 60, 50, std::nullopt, {}});
        EXPECT_EQ(layout.metricFrames[0].width(), c.left) << c.width;
        EXPECT_EQ(layout.metricFrames[2].width(), c.right) << c.width;
        EXPECT_EQ(layout.metricFrames[0].width(), layout.metricFrames[1].width());
    }
    auto wide = makeDisplayLayout(
        {QSizeF(150, 22), PerformanceBarLayout::twoColumns, 60, 50, std::nullopt, {}});
    EXPECT_EQ(wide.highlightFrame, QRectF(150 - 124, 0, 124, 22));
    EXPECT_EQ(wide.metricFrames[0], QRectF(150 - 2 - 112, 0, 60, 10));
    EXPECT_EQ(wide.metricFrames[1], QRectF(36, 12, 60, 10));
    EXPECT_EQ(wide.metricFrames[3], QRectF(36 + 62, 12, 50, 10));

    // One column with an alert: the highlight takes the alert's width, the labels keep theirs.
    auto alerting = makeDisplayLayout({QSizeF(150, 22), PerformanceBarLayout::oneColumn, 60, 50,
                                       PerformanceAlertKind::highCPU, QSizeF(40, 12)});
    EXPECT_EQ(alerting.highlightFrame.width(), 124);
    EXPECT_EQ(alerting.metricFrames[0].width(), 60);
    EXPECT_EQ(alerting.metricFrames[2].width(), 0);
    // Icon 13, gap 5, text 40, centred in the highlight less 6 on each side.
    EXPECT_EQ(alerting.alertIconFrame, QRectF(26 + 6 + (112 - 58) / 2.0, 11 - 6.5 - 0.5, 13, 13));
    EXPECT_EQ(alerting.alertTextFrame, QRectF(alerting.alertIconFrame.right() + 5, 5, 40, 12));
}

TEST(PerformanceDisplayPresentation, HighlightAndAlertLooks) {
    tarvello::testing::TestEnvironment env;
    auto critical = alert(PerformanceAlertKind::lowBattery, PerformanceAlertSeverity::critical,
                          "Battery 8% and not connected to power.");
    auto warning = alert(PerformanceAlertKind::highCPU, PerformanceAlertSeverity::warning,
                         "CPU has stayed above 90% for about 10 seconds.");
    auto red = TarvelloPalette::systemRedColor().light;
    auto orange = TarvelloPalette::systemOrangeColor().light;
    auto alpha = [](platform::RGBAColor color, double a) {
        color.alpha = a;
        return color;
    };
    for (auto appearance : {Appearance::light, Appearance::dark}) {
        EXPECT_EQ(highlightColors({critical, warning}, true, true, appearance, appearance),
                  (HighlightColors{alpha(red, 0.24), alpha(red, 0.74)}));
        EXPECT_EQ(highlightColors({warning}, false, false, appearance, appearance),
                  (HighlightColors{alpha(orange, 0.2), alpha(orange, 0.66)}));
        HighlightColors hover{TarvelloPalette::itemBackgroundColor().resolved(appearance),
                              TarvelloPalette::strongBorderColor().resolved(appearance)};
        EXPECT_EQ(highlightColors({}, true, false, Appearance::light, appearance), hover);
        EXPECT_EQ(highlightColors({}, false, true, Appearance::light, appearance), hover);
    }
    EXPECT_EQ(highlightColors({}, false, false, Appearance::dark, Appearance::dark).fill.alpha, 0);

    auto shown = alertPresentation({critical, warning});
    EXPECT_TRUE(shown.showsAlert);
    EXPECT_EQ(shown.symbolTint, red);
    EXPECT_EQ(shown.toolTip, critical.detail + "\n" + warning.detail);
    EXPECT_EQ(alertPresentation({warning}).symbolTint, orange);
    EXPECT_EQ(alertPresentation({}), AlertPresentation{});
    EXPECT_EQ(AlertPresentation{}.toolTip, "Performance Monitor");
}

} // namespace
