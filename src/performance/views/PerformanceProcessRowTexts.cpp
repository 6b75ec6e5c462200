#include "performance/views/PerformanceProcessRowTexts.h"

#include "performance/sampling/PerformanceFormatting.h"
#include "performance/views/PerformancePalette.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tarvello {

namespace {

namespace Palette = PerformancePalette;
using Style = PerformanceProcessMetricStyle;

std::string percentText(std::optional<double> percent) {
    if (!percent || !std::isfinite(*percent)) {
        return "--";
    }
    auto value = std::max(*percent, 0.0);
    // One decimal below 100, even where it rounds up to "100.0%".
    char text[64];
    std::snprintf(text, sizeof text, value >= 100 ? "%.0f%%" : "%.1f%%", value);
    return text;
}

std::string rateText(std::optional<double> rate) {
    if (!rate || !std::isfinite(*rate)) {
        return "--";
    }
    return formatPerformanceBytes(std::max(*rate, 0.0)) + "/s";
}

std::string totalText(std::optional<std::uint64_t> bytes) {
    return bytes ? formatPerformanceBytes(static_cast<double>(*bytes)) : "--";
}

std::string diskTotalLine(std::uint64_t bytes) {
    return "Total " + formatPerformanceBytes(static_cast<double>(bytes));
}

bool isPresent(const std::optional<std::string>& text) {
    return text && !text->empty();
}

} // namespace

PerformanceProcessColumnTexts processPrimaryColumnTexts(const PerformanceProcessSnapshot& process,
                                                        PerformanceProcessMetricStyle style) {
    switch (style) {
    case Style::resources:
        return {percentText(process.cpuUsagePercent), {}};
    case Style::gpu:
        return {percentText(process.gpuUsagePercent), {}};
    case Style::diskRate:
        return {formatPerformanceByteRate(process.diskReadBytesPerSecond),
                diskTotalLine(process.diskReadBytes)};
    case Style::networkRate:
        return {rateText(process.receivedBytesPerSecond), {}};
    case Style::networkTotal:
        return {totalText(process.receivedBytes), {}};
    }
    return {};
}

PerformanceProcessColumnTexts processSecondaryColumnTexts(const PerformanceProcessSnapshot& process,
                                                          PerformanceProcessMetricStyle style) {
    switch (style) {
    case Style::resources:
    case Style::gpu:
        return {formatPerformanceBytes(static_cast<double>(process.memoryFootprintBytes)), {}};
    case Style::diskRate:
        return {formatPerformanceByteRate(process.diskWrittenBytesPerSecond),
                diskTotalLine(process.diskWrittenBytes)};
    case Style::networkRate:
        return {rateText(process.sentBytesPerSecond), {}};
    case Style::networkTotal:
        return {totalText(process.sentBytes), {}};
    }
    return {};
}

std::string_view processKindText(PerformanceProcessKind kind) {
    switch (kind) {
    case PerformanceProcessKind::application:
        return "App";
    case PerformanceProcessKind::agent:
        return "Agent";
    case PerformanceProcessKind::background:
        return "BG";
    case PerformanceProcessKind::system:
        return "Sys";
    case PerformanceProcessKind::process:
        return "Proc";
    }
    return "Proc";
}

PerformanceProcessStyleLook processStyleLook(PerformanceProcessMetricStyle style) {
    switch (style) {
    case Style::resources:
        return {"CPU", "Memory", Palette::performanceCoralColor(), Palette::performanceBlueColor(),
                56,    31};
    case Style::gpu:
        return {"GPU", "Memory", Palette::performanceAmberColor(), Palette::performanceBlueColor(),
                56,    31};
    case Style::diskRate:
        return {"Read", "Write", Palette::performanceCyanColor(), Palette::performanceCopperColor(),
                72,     40};
    case Style::networkRate:
    case Style::networkTotal:
        break;
    }
    return {"Down", "Up", Palette::performanceGreenColor(), Palette::performanceVioletColor(),
            72,     31};
}

std::string processIconIdentity(const PerformanceProcessSnapshot& process) {
    for (const auto* candidate :
         {&process.bundlePath, &process.executablePath, &process.bundleIdentifier}) {
        if (isPresent(*candidate)) {
            return **candidate;
        }
    }
    return "pid:" + std::to_string(process.processIdentifier);
}

std::string processIconCacheKey(const PerformanceProcessSnapshot& process, double size) {
    return processIconIdentity(process) + "|" +
           std::to_string(static_cast<long long>(std::round(size)));
}

double clampedListScrollOffset(double savedOffset, double contentHeight, double clipHeight) {
    auto maximum = std::max(std::max(contentHeight, clipHeight) - clipHeight, 0.0);
    return std::clamp(savedOffset, 0.0, maximum);
}

} // namespace tarvello
