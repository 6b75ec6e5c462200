#include "performance/views/PerformanceDisplayPresentation.h"

#include "foundation/TarvelloPalette.h"
#include "foundation/TarvelloSettingsInterfaceStyle.h"
#include "performance/sampling/PerformanceBarMetricText.h"
#include "performance/views/PerformancePalette.h"

#include <algorithm>
#include <cmath>

namespace tarvello::PerformanceDisplayPresentation {

namespace {

using Metric = PerformanceBarMetric;

std::string_view sampleValue(Metric metric) {
    switch (metric) {
    case Metric::memoryApp:
    case Metric::memoryWired:
    case Metric::memoryCompressed:
    case Metric::memoryCached:
    case Metric::memoryFree:
    case Metric::memorySwap:
        return "99.9G";
    case Metric::memoryPressure:
        return "CRIT";
    case Metric::networkDownload:
    case Metric::networkUpload:
    case Metric::diskRead:
    case Metric::diskWrite:
        return "99.9G/s";
    case Metric::networkDownloadPackets:
    case Metric::networkUploadPackets:
    case Metric::diskReadOperations:
    case Metric::diskWriteOperations:
        return "99.9K/s";
    case Metric::cpuPower:
    case Metric::gpuPower:
    case Metric::batteryPower:
        return "99.9W";
    case Metric::cpuPerformanceFrequency:
    case Metric::cpuEfficiencyFrequency:
    case Metric::gpuFrequency:
        return "9.9G";
    case Metric::batteryStatus:
        return "CHARGE";
    case Metric::batteryTime:
        return "99:59";
    case Metric::cpuTemperature:
    case Metric::gpuTemperature:
    case Metric::diskTemperature:
    case Metric::maximumTemperature:
    case Metric::averageTemperature:
    case Metric::batteryTemperature:
        return "199°C";
    case Metric::fanSpeed:
        return "9999";
    case Metric::loadOneMinute:
    case Metric::loadFiveMinutes:
    case Metric::loadFifteenMinutes:
        return "99.9";
    case Metric::processCount:
    case Metric::threadCount:
        return "99.9K";
    case Metric::uptime:
        return "999d";
    default:
        return "100%";
    }
}

struct Columns {
    double left = 0;
    double right = 0;
};

// Takes the excess from the left column (at most half of it), then the right, then the left.
Columns shrunkToFit(double left, double right, double available) {
    auto excess = left + columnGap + right - available;
    if (excess > 0) {
        auto fromLeft = std::min(excess / 2, left);
        left -= fromLeft;
        auto rest = excess - fromLeft;
        auto fromRight = std::min(rest, right);
        right -= fromRight;
        rest -= fromRight;
        left = std::max(left - rest, 0.0);
    }
    return {left, right};
}

double highlightWidth(double content, double width) {
    return std::min(content + padding, width);
}

platform::RGBAColor withAlpha(const platform::DynamicColor& color, double alpha,
                              platform::Appearance appearance) {
    return TarvelloSettings::resolvedCGColor(PerformancePalette::withAlphaComponent(color, alpha),
                                             appearance);
}

} // namespace

int visibleMetricCount(PerformanceBarLayout layout) {
    return layout == PerformanceBarLayout::oneColumn ? 2 : 4;
}

std::string sampleText(PerformanceBarMetric metric) {
    return std::string(barLabel(metric)) + " " + std::string(sampleValue(metric));
}

std::array<std::string, 4> metricTexts(const PerformanceBarConfiguration& configuration,
                                       const PerformanceSnapshot* snapshot) {
    std::array<std::string, 4> texts;
    for (std::size_t slot = 0; slot < texts.size() && slot < configuration.metrics.size(); ++slot) {
        auto metric = configuration.metrics[slot];
        texts[slot] =
            snapshot ? formattedValue(metric, *snapshot) : std::string(barLabel(metric)) + " --";
    }
    return texts;
}

double measureSampleColumnWidth(const PerformanceBarConfiguration& configuration,
                                std::initializer_list<int> slotIndices, const TextWidth& width) {
    double widest = 0;
    for (auto slot : slotIndices) {
        if (slot >= 0 && static_cast<std::size_t>(slot) < configuration.metrics.size()) {
            auto text = sampleText(configuration.metrics[static_cast<std::size_t>(slot)]);
            widest = std::max(widest, std::ceil(width(text)) + textAllowance);
        }
    }
    return widest;
}

double leftColumnWidth(const PerformanceBarConfiguration& configuration, const TextWidth& width) {
    return measureSampleColumnWidth(configuration, {0, 1}, width);
}

double rightColumnWidth(const PerformanceBarConfiguration& configuration, const TextWidth& width) {
    return measureSampleColumnWidth(configuration, {2, 3}, width);
}

double preferredWidth(const PerformanceBarConfiguration& configuration, bool hasAlerts,
                      const TextWidth& width) {
    bool wide = hasAlerts || configuration.layout == PerformanceBarLayout::twoColumns;
    auto left = leftColumnWidth(configuration, width);
    auto content = wide ? left + columnGap + rightColumnWidth(configuration, width) : left;
    auto minimum = wide ? minimumWideWidth : minimumNarrowWidth;
    auto maximum = wide ? maximumWideWidth : maximumNarrowWidth;
    if (content + padding >= minimum) {
        return std::ceil(std::min(content + padding, maximum));
    }
    return minimum;
}

DisplayLayout makeDisplayLayout(const DisplayLayoutInput& input) {
    auto width = input.bounds.width();
    auto height = input.bounds.height();
    auto available = std::max(width - 4, 0.0);
    bool twoColumns = input.layout == PerformanceBarLayout::twoColumns;

    Columns columns{std::min(input.leftColumnWidth, available), 0};
    if (twoColumns) {
        columns = shrunkToFit(input.leftColumnWidth, input.rightColumnWidth, available);
    }
    auto gap = twoColumns ? columnGap : 0;
    auto content = std::min(columns.left + gap + columns.right, available);

    auto highlightContent = content;
    if (input.alertKind && !twoColumns) {
        auto wide = shrunkToFit(input.leftColumnWidth, input.rightColumnWidth, available);
        highlightContent = std::min(wide.left + columnGap + wide.right, available);
    }
    DisplayLayout result;
    auto highlight = highlightWidth(highlightContent, width);
    result.highlightFrame = QRectF(std::max(width - highlight, 0.0), 0, highlight, height);

    auto rowHeight = std::max(std::floor((height - 1) / 2), 10.0);
    auto lowerY = std::max(height - rowHeight, 0.0);
    auto leftX = std::max(width - 2 - content, 2.0);
    auto rightX = leftX + columns.left + gap;
    result.metricFrames = {QRectF(leftX, 0, columns.left, rowHeight),
                           QRectF(leftX, lowerY, columns.left, rowHeight),
                           QRectF(rightX, 0, columns.right, rowHeight),
                           QRectF(rightX, lowerY, columns.right, rowHeight)};

    const auto& frame = result.highlightFrame;
    auto inset = frame.width() < 0 ? 0 : std::min(frame.width() / 2, 6.0);
    auto innerLeft = std::min(frame.left() + inset, frame.right());
    auto innerWidth = std::max(std::max(frame.right() - inset, innerLeft) - innerLeft, 0.0);
    auto innerHeight = std::max(height, 0.0);
    auto icon = std::min({13.0, innerWidth, innerHeight});
    auto text = std::max(std::ceil(input.alertTextSize.width()), 0.0);
    auto iconGap =
        icon > 0 && text > 0 && innerWidth - icon >= 0 ? std::min(innerWidth - icon, 5.0) : 0.0;
    auto textWidth = std::min(std::max(innerWidth - icon - iconGap, 0.0), text);
    auto iconX = innerLeft + (innerWidth - (iconGap + icon + textWidth)) / 2;
    auto middle = frame.center().y();
    // The CPU glyph sits a little low in its box.
    auto nudge = input.alertKind == PerformanceAlertKind::highCPU ? -0.5 : 0.0;
    result.alertIconFrame = QRectF(iconX, middle - icon / 2 + nudge, icon, icon);
    auto textHeight = std::min(innerHeight, std::max(std::ceil(input.alertTextSize.height()), 0.0));
    result.alertTextFrame =
        QRectF(iconX + icon + iconGap, middle - textHeight / 2, textWidth, textHeight);
    return result;
}

HighlightColors highlightColors(const std::vector<PerformanceAlert>& alerts, bool isHovered,
                                bool isDetailPresented, platform::Appearance widgetAppearance,
                                platform::Appearance interfaceAppearance) {
    if (!alerts.empty()) {
        bool critical = alerts.front().severity == PerformanceAlertSeverity::critical;
        const auto& color =
            critical ? TarvelloPalette::systemRedColor() : TarvelloPalette::systemOrangeColor();
        return {withAlpha(color, critical ? 0.24 : 0.2, widgetAppearance),
                withAlpha(color, critical ? 0.74 : 0.66, widgetAppearance)};
    }
    if (isHovered || isDetailPresented) {
        return {TarvelloSettings::resolvedCGColor(TarvelloPalette::itemBackgroundColor(),
                                                  interfaceAppearance),
                TarvelloSettings::resolvedCGColor(TarvelloPalette::strongBorderColor(),
                                                  interfaceAppearance)};
    }
    platform::RGBAColor clear{0, 0, 0, 0};
    return {clear, clear};
}

AlertPresentation alertPresentation(const std::vector<PerformanceAlert>& alerts) {
    AlertPresentation result;
    if (alerts.empty()) {
        return result;
    }
    const auto& first = alerts.front();
    result.showsAlert = true;
    result.title = first.title;
    result.symbolName = first.symbolName;
    result.symbolTint = (first.severity == PerformanceAlertSeverity::critical
                             ? TarvelloPalette::systemRedColor()
                             : TarvelloPalette::systemOrangeColor())
                            .light;
    result.toolTip.clear();
    for (std::size_t index = 0; index < alerts.size(); ++index) {
        result.toolTip += (index == 0 ? "" : "\n") + alerts[index].detail;
    }
    return result;
}

bool haveSameLook(const std::vector<PerformanceAlert>& a, const std::vector<PerformanceAlert>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
        return x.kind == y.kind && x.severity == y.severity && x.title == y.title &&
               x.symbolName == y.symbolName;
    });
}

bool isReportableWidthChange(double before, double after) {
    return std::abs(after - before) >= widthReportThreshold;
}

} // namespace tarvello::PerformanceDisplayPresentation
