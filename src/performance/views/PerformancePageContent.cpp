#include "performance/views/PerformancePageContent.h"

#include "performance/sampling/PerformanceFormatting.h"
#include "performance/views/PerformancePalette.h"

#include <cctype>
#include <cmath>
#include <functional>

namespace tarvello {

namespace {

namespace Palette = PerformancePalette;
constexpr const char* waiting = "Waiting";

std::optional<double> memoryUsedShare(const PerformanceSnapshot& snapshot) {
    if (snapshot.memoryTotalBytes == 0) {
        return std::nullopt;
    }
    auto share = static_cast<double>(snapshot.memoryUsedBytes) /
                 static_cast<double>(snapshot.memoryTotalBytes) * 100;
    return std::isfinite(share) ? std::optional(share) : std::nullopt;
}

std::string withoutPointZero(std::string text) {
    for (auto found = text.find(".0"); found != std::string::npos; found = text.find(".0")) {
        text.erase(found, 2);
    }
    return text;
}

// Read and write, or received and sent: two rates, the second always shown.
PerformanceHistoryContent
rateHistory(const PerformanceSnapshots& snapshots, const char* primaryPrefix,
            const char* secondaryPrefix,
            const std::function<std::optional<double>(const PerformanceSnapshot&)>& primary,
            const std::function<std::optional<double>(const PerformanceSnapshot&)>& secondary) {
    PerformanceHistoryContent content;
    content.primary = performanceSeries(snapshots, primary);
    content.secondary = performanceSeries(snapshots, secondary);
    content.value = primaryPrefix + formatPerformanceByteRate(newestSeriesElement(content.primary));
    content.secondaryValue =
        secondaryPrefix + formatPerformanceByteRate(newestSeriesElement(content.secondary));
    return content;
}

} // namespace

const PerformanceSnapshot* newestSnapshot(const PerformanceSnapshots& snapshots) {
    return snapshots.empty() ? nullptr : &snapshots.back();
}

std::vector<std::optional<double>>
performanceSeries(const PerformanceSnapshots& snapshots,
                  const std::function<std::optional<double>(const PerformanceSnapshot&)>& value) {
    std::vector<std::optional<double>> series;
    series.reserve(snapshots.size());
    for (const auto& snapshot : snapshots) {
        series.push_back(value(snapshot));
    }
    return series;
}

std::optional<double> newestSeriesElement(const std::vector<std::optional<double>>& series) {
    return series.empty() ? std::nullopt : series.back();
}

std::optional<std::string> joinedDetailParts(const std::vector<std::string>& parts) {
    if (parts.empty()) {
        return std::nullopt;
    }
    std::string line;
    for (const auto& part : parts) {
        line += (line.empty() ? "" : " / ") + part;
    }
    return line;
}

std::string cpuSummaryDetailText(const PerformanceSnapshot* snapshot, bool showsCoreCount) {
    if (!snapshot) {
        return waiting;
    }
    auto performance = snapshot->performanceCoreCount();
    auto efficiency = snapshot->efficiencyCoreCount();
    if (performance >= 1 || efficiency >= 1) {
        return std::to_string(performance) + "P " + std::to_string(efficiency) + "E";
    }
    if (showsCoreCount && !snapshot->cpuCoreUsagePercents.empty()) {
        return std::to_string(snapshot->cpuCoreUsagePercents.size()) + " cores";
    }
    return "Active";
}

std::string compactMemoryUsageText(std::uint64_t usedBytes, std::uint64_t totalBytes) {
    auto used = withoutPointZero(formatPerformanceBytes(static_cast<double>(usedBytes)));
    auto total = withoutPointZero(formatPerformanceBytes(static_cast<double>(totalBytes)));
    if (!used.empty() && !total.empty() && used.back() == total.back() &&
        std::isalpha(static_cast<unsigned char>(used.back()))) {
        used.pop_back();
    }
    return used + "/" + total;
}

std::optional<std::string> gpuHistoryDetailLine(const PerformanceSnapshot* snapshot) {
    if (!snapshot) {
        return std::nullopt;
    }
    std::vector<std::string> parts;
    if (snapshot->gpuFrequencyMHz) {
        parts.push_back(formatPerformanceFrequency(snapshot->gpuFrequencyMHz));
    }
    if (snapshot->gpuPowerWatts) {
        parts.push_back(formatPerformancePower(snapshot->gpuPowerWatts));
    }
    if (snapshot->gpuTemperatureCelsius) {
        parts.push_back("Temp " + formatPerformanceTemperature(snapshot->gpuTemperatureCelsius));
    }
    return joinedDetailParts(parts);
}

std::optional<std::string> memoryHistoryDetailLine(const PerformanceSnapshot* snapshot) {
    if (!snapshot) {
        return std::nullopt;
    }
    std::vector<std::string> parts;
    switch (snapshot->memoryPressureLevel) {
    case PerformanceMemoryPressureLevel::normal:
        parts.push_back("Pressure Normal");
        break;
    case PerformanceMemoryPressureLevel::warning:
        parts.push_back("Pressure Warning");
        break;
    case PerformanceMemoryPressureLevel::critical:
        parts.push_back("Pressure Critical");
        break;
    case PerformanceMemoryPressureLevel::unknown:
        break;
    }
    parts.push_back("Swap " +
                    formatPerformanceBytes(static_cast<double>(snapshot->memorySwapUsedBytes)));
    return joinedDetailParts(parts);
}

std::optional<std::string> cpuHistoryDetailLine(const PerformanceSnapshot* snapshot) {
    if (!snapshot) {
        return std::nullopt;
    }
    std::vector<std::string> parts;
    if (snapshot->loadAverage) {
        parts.push_back("Load " + formatLoadAverages(snapshot->loadAverage));
    }
    if (auto frequency = snapshot->cpuPerformanceCoreFrequencyMHz
                             ? snapshot->cpuPerformanceCoreFrequencyMHz
                             : snapshot->cpuEfficiencyCoreFrequencyMHz) {
        parts.push_back(formatPerformanceFrequency(frequency));
    }
    if (snapshot->cpuPowerWatts) {
        parts.push_back(formatPerformancePower(snapshot->cpuPowerWatts));
    }
    if (snapshot->uptimeSeconds) {
        parts.push_back("Up " + formatUptime(snapshot->uptimeSeconds));
    }
    if (snapshot->cpuTemperatureCelsius) {
        parts.push_back("Temp " + formatPerformanceTemperature(snapshot->cpuTemperatureCelsius));
    }
    return joinedDetailParts(parts);
}

std::string gpuCoreSummaryText(const PerformanceSnapshot& snapshot) {
    if (snapshot.gpuDeviceCount <= 0) {
        return "Unavailable";
    }
    if (snapshot.gpuCoreCount && *snapshot.gpuCoreCount >= 1) {
        return std::to_string(*snapshot.gpuCoreCount) + " cores";
    }
    return "Available";
}

std::vector<PerformanceBreakdownItem>
makeMemoryBreakdownItems(const PerformanceSnapshot* snapshot) {
    struct Part {
        const char* title;
        std::uint64_t PerformanceSnapshot::*bytes;
        const platform::DynamicColor& color;
    };
    const Part parts[] = {
        {"App", &PerformanceSnapshot::memoryAppBytes, Palette::performanceBlueColor()},
        {"Wired", &PerformanceSnapshot::memoryWiredBytes, Palette::performanceCoralColor()},
        {"Comp", &PerformanceSnapshot::memoryCompressedBytes, Palette::performanceVioletColor()},
        {"Cache", &PerformanceSnapshot::memoryCachedBytes, Palette::performanceGreenColor()},
        {"Free", &PerformanceSnapshot::memoryFreeBytes, Palette::performanceSecondaryLabelColor()},
    };
    std::vector<PerformanceBreakdownItem> items;
    for (const auto& part : parts) {
        PerformanceBreakdownItem item{part.title, "--", std::nullopt, part.color};
        if (snapshot) {
            auto bytes = static_cast<double>(snapshot->*part.bytes);
            item.value = formatPerformanceBytes(bytes);
            if (snapshot->memoryTotalBytes > 0) {
                item.fraction = bytes / static_cast<double>(snapshot->memoryTotalBytes);
            }
        }
        items.push_back(std::move(item));
    }
    return items;
}

PerformanceCardTexts cpuCardTexts(const PerformanceSnapshot* snapshot, bool showsCoreCount) {
    return {formatPerformancePercent(snapshot ? snapshot->cpuUsagePercent : std::nullopt),
            cpuSummaryDetailText(snapshot, showsCoreCount)};
}

PerformanceCardTexts gpuCardTexts(const PerformanceSnapshot* snapshot) {
    PerformanceCardTexts texts{
        formatPerformancePercent(snapshot ? snapshot->gpuUsagePercent : std::nullopt), ""};
    if (snapshot && snapshot->gpuCoreCount && *snapshot->gpuCoreCount >= 1) {
        texts.detail = std::to_string(*snapshot->gpuCoreCount) + " cores";
    } else if (snapshot && snapshot->gpuDeviceCount >= 1) {
        texts.detail = "Available";
    } else {
        texts.detail = snapshot ? "Unavailable" : waiting;
    }
    return texts;
}

PerformanceCardTexts memoryCardTexts(const PerformanceSnapshot* snapshot) {
    if (!snapshot) {
        return {"--", waiting};
    }
    return {formatPerformancePercent(memoryUsedShare(*snapshot)),
            compactMemoryUsageText(snapshot->memoryUsedBytes, snapshot->memoryTotalBytes)};
}

PerformanceCardTexts unifiedMemoryCardTexts(const PerformanceSnapshot* snapshot) {
    PerformanceCardTexts texts{"--", waiting};
    if (snapshot && snapshot->gpuMemoryUsedBytes) {
        texts.value = formatPerformanceBytes(static_cast<double>(*snapshot->gpuMemoryUsedBytes));
    }
    if (snapshot && snapshot->gpuMemoryAllocatedBytes) {
        texts.detail = "Alloc " + formatPerformanceBytes(
                                      static_cast<double>(*snapshot->gpuMemoryAllocatedBytes));
    } else if (snapshot) {
        texts.detail = gpuCoreSummaryText(*snapshot);
    }
    return texts;
}

PerformanceCardTexts memoryBreakdownCardTexts(const PerformanceSnapshot* snapshot) {
    if (!snapshot) {
        return {"--", waiting};
    }
    auto [percent, usage] =
        formatMemoryUsageSummary(snapshot->memoryUsedBytes, snapshot->memoryTotalBytes);
    return {percent, usage};
}

PerformanceCardTexts networkRateCardTexts(const PerformanceSnapshot* snapshot, bool received) {
    if (!snapshot) {
        return {"--", waiting};
    }
    return {formatPerformanceByteRate(received ? snapshot->receivedBytesPerSecond
                                               : snapshot->sentBytesPerSecond),
            "Network"};
}

PerformanceHistoryContent cpuHistoryContent(const PerformanceSnapshots& snapshots) {
    PerformanceHistoryContent content;
    content.primary = performanceSeries(snapshots, [](const auto& s) { return s.cpuUsagePercent; });
    content.value = formatPerformancePercent(newestSeriesElement(content.primary));
    content.fixedMaximum = 100;
    return content;
}

PerformanceHistoryContent cpuCoresHistoryContent(const PerformanceSnapshots& snapshots) {
    auto content = cpuHistoryContent(snapshots);
    content.secondary = performanceSeries(
        snapshots, [](const auto& s) { return s.cpuPerformanceCoreUsagePercent; });
    content.tertiary =
        performanceSeries(snapshots, [](const auto& s) { return s.cpuEfficiencyCoreUsagePercent; });
    content.value = "CPU " + content.value;
    content.secondaryValue =
        "P " + formatPerformancePercent(newestSeriesElement(content.secondary));
    content.tertiaryValue = "E " + formatPerformancePercent(newestSeriesElement(content.tertiary));
    content.annotation = cpuHistoryDetailLine(newestSnapshot(snapshots));
    return content;
}

PerformanceHistoryContent gpuHistoryContent(const PerformanceSnapshots& snapshots) {
    PerformanceHistoryContent content;
    content.primary = performanceSeries(snapshots, [](const auto& s) { return s.gpuUsagePercent; });
    content.value = formatPerformancePercent(newestSeriesElement(content.primary));
    content.annotation = gpuHistoryDetailLine(newestSnapshot(snapshots));
    content.fixedMaximum = 100;
    return content;
}

PerformanceHistoryContent memoryHistoryContent(const PerformanceSnapshots& snapshots) {
    PerformanceHistoryContent content;
    content.primary = performanceSeries(snapshots, memoryUsedShare);
    content.value = formatPerformancePercent(newestSeriesElement(content.primary));
    content.annotation = memoryHistoryDetailLine(newestSnapshot(snapshots));
    content.fixedMaximum = 100;
    return content;
}

PerformanceHistoryContent diskIOHistoryContent(const PerformanceSnapshots& snapshots) {
    auto content = rateHistory(
        snapshots, "R ", "W ", [](const auto& s) { return s.diskReadBytesPerSecond; },
        [](const auto& s) { return s.diskWrittenBytesPerSecond; });
    if (const auto* last = newestSnapshot(snapshots); last && last->diskTemperatureCelsius) {
        content.annotation = "Temp " + formatPerformanceTemperature(last->diskTemperatureCelsius);
    }
    return content;
}

PerformanceHistoryContent networkHistoryContent(const PerformanceSnapshots& snapshots) {
    auto content = rateHistory(
        snapshots, "D ", "U ", [](const auto& s) { return s.receivedBytesPerSecond; },
        [](const auto& s) { return s.sentBytesPerSecond; });
    if (const auto* last = newestSnapshot(snapshots); last && last->networkInterface) {
        const auto& interface = *last->networkInterface;
        content.annotation =
            formatNetworkInterfaceSummary(interface.name, interface.ipv4, interface.isVPNActive);
    }
    return content;
}

PerformanceHistoryContent diskDeviceHistoryContent(const PerformanceSnapshots& snapshots,
                                                   std::optional<std::uint64_t> registryEntryID) {
    auto device = [registryEntryID](
                      const PerformanceSnapshot& snapshot) -> const PerformanceDiskDeviceSnapshot* {
        if (!registryEntryID) {
            return nullptr;
        }
        for (const auto& candidate : snapshot.diskDevices) {
            if (candidate.registryEntryID == *registryEntryID) {
                return &candidate;
            }
        }
        return nullptr;
    };
    return rateHistory(
        snapshots, "R ", "W ",
        [&](const auto& s) {
            const auto* found = device(s);
            return found ? found->readBytesPerSecond : std::nullopt;
        },
        [&](const auto& s) {
            const auto* found = device(s);
            return found ? found->writtenBytesPerSecond : std::nullopt;
        });
}

} // namespace tarvello
