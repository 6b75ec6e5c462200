#pragma once

#include "performance/sampling/PerformanceSnapshot.h"
#include "performance/views/PerformanceBreakdownItem.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tarvello {

// What the performance pages show, worked out from the snapshots without the toolkit. A
// snapshot passed by pointer is the newest one, null before the first sample.

// The value and detail line of a summary card.
struct PerformanceCardTexts {
    std::string value;
    std::string detail;

    bool operator==(const PerformanceCardTexts&) const = default;
};

// What a history card shows: one series element per snapshot, an absent element a gap; a label
// that is none is hidden. The graph leaves room at its top while an annotation shows.
struct PerformanceHistoryContent {
    static constexpr double annotationTopInset = 18;

    std::vector<std::optional<double>> primary;
    std::vector<std::optional<double>> secondary;
    std::vector<std::optional<double>> tertiary;
    std::string value;
    std::optional<std::string> secondaryValue;
    std::optional<std::string> tertiaryValue;
    std::optional<std::string> annotation;
    // None: the scale follows the data.
    std::optional<double> fixedMaximum;

    double topInset() const { return annotation ? annotationTopInset : 0; }
};

std::string cpuSummaryDetailText(const PerformanceSnapshot* snapshot, bool showsCoreCount);
// "10.2/16G": both sizes without ".0", the unit once when they share it.
std::string compactMemoryUsageText(std::uint64_t usedBytes, std::uint64_t totalBytes);
// Present parts joined with " / "; none without a snapshot or parts.
std::optional<std::string> gpuHistoryDetailLine(const PerformanceSnapshot* snapshot);
std::optional<std::string> memoryHistoryDetailLine(const PerformanceSnapshot* snapshot);
std::optional<std::string> cpuHistoryDetailLine(const PerformanceSnapshot* snapshot);
// The device count decides first: cores with no device read "Unavailable".
std::string gpuCoreSummaryText(const PerformanceSnapshot& snapshot);
// "App", "Wired", "Comp", "Cache", "Free", each with its share of the total when it has one.
std::vector<PerformanceBreakdownItem> makeMemoryBreakdownItems(const PerformanceSnapshot* snapshot);

PerformanceCardTexts cpuCardTexts(const PerformanceSnapshot* snapshot, bool showsCoreCount);
PerformanceCardTexts gpuCardTexts(const PerformanceSnapshot* snapshot);
PerformanceCardTexts memoryCardTexts(const PerformanceSnapshot* snapshot);
PerformanceCardTexts unifiedMemoryCardTexts(const PerformanceSnapshot* snapshot);
PerformanceCardTexts memoryBreakdownCardTexts(const PerformanceSnapshot* snapshot);
// The Down and Up cards: the rate, and "Network" once there is a snapshot.
PerformanceCardTexts networkRateCardTexts(const PerformanceSnapshot* snapshot, bool received);

using PerformanceSnapshots = std::vector<PerformanceSnapshot>;
// The newest snapshot of a list, null for none.
const PerformanceSnapshot* newestSnapshot(const PerformanceSnapshots& snapshots);
// One element per snapshot, in order.
std::vector<std::optional<double>>
performanceSeries(const PerformanceSnapshots& snapshots,
                  const std::function<std::optional<double>(const PerformanceSnapshot&)>& value);
std::optional<double> newestSeriesElement(const std::vector<std::optional<double>>& series);
// A detail line's parts joined with " / "; none without parts.
std::optional<std::string> joinedDetailParts(const std::vector<std::string>& parts);

PerformanceHistoryContent cpuHistoryContent(const PerformanceSnapshots& snapshots);
PerformanceHistoryContent cpuCoresHistoryContent(const PerformanceSnapshots& snapshots);
PerformanceHistoryContent gpuHistoryContent(const PerformanceSnapshots& snapshots);
PerformanceHistoryContent memoryHistoryContent(const PerformanceSnapshots& snapshots);
PerformanceHistoryContent diskIOHistoryContent(const PerformanceSnapshots& snapshots);
PerformanceHistoryContent networkHistoryContent(const PerformanceSnapshots& snapshots);
// The rates of one disk, found by registry entry in each snapshot; gaps where it is absent.
PerformanceHistoryContent diskDeviceHistoryContent(const PerformanceSnapshots& snapshots,
                                                   std::optional<std::uint64_t> registryEntryID);

} // namespace tarvello
