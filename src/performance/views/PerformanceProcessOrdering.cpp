#include "performance/views/PerformanceProcessOrdering.h"

#include "platform/text/StringComparison.h"

#include <algorithm>
#include <cmath>

namespace tarvello {

namespace {

using Processes = std::vector<PerformanceProcessSnapshot>;

double clean(std::optional<double> value) {
    return value && std::isfinite(*value) && *value >= 0 ? *value : 0;
}

double cleanRateSum(const PerformanceProcessSnapshot& process) {
    return clean(process.receivedBytesPerSecond) + clean(process.sentBytesPerSecond);
}

double total(std::optional<std::uint64_t> bytes) {
    return static_cast<double>(bytes.value_or(0));
}

bool nameGoesBefore(const PerformanceProcessSnapshot& lhs, const PerformanceProcessSnapshot& rhs) {
    return platform::localizedCaseInsensitiveCompare(lhs.name, rhs.name) < 0;
}

// Decides on the first pair of keys that differ, larger first; names decide a full tie.
template <class... Keys>
bool descendingThenName(const PerformanceProcessSnapshot& lhs,
                        const PerformanceProcessSnapshot& rhs, Keys... keys) {
    std::optional<bool> decided;
    auto compare = [&](auto key) {
        if (!decided && key(lhs) != key(rhs)) {
            decided = key(lhs) > key(rhs);
        }
    };
    (compare(keys), ...);
    return decided ? *decided : nameGoesBefore(lhs, rhs);
}

const Processes& newestProcesses(const std::vector<PerformanceSnapshot>& snapshots) {
    static const Processes none;
    return snapshots.empty() ? none : snapshots.back().processes;
}

Processes firstOf(Processes processes, std::int64_t limit) {
    auto count = static_cast<std::size_t>(std::max<std::int64_t>(limit, 0));
    if (processes.size() > count) {
        processes.resize(count);
    }
    return processes;
}

template <class Keep>
Processes kept(const Processes& processes, Keep keep) {
    Processes result;
    std::copy_if(processes.begin(), processes.end(), std::back_inserter(result), keep);
    return result;
}

} // namespace

bool comparePerformanceProcessesByGPU(const PerformanceProcessSnapshot& lhs,
                                      const PerformanceProcessSnapshot& rhs) {
    return descendingThenName(
        lhs, rhs, [](const auto& p) { return clean(p.gpuUsagePercent); },
        [](const auto& p) { return p.memoryFootprintBytes; });
}

bool comparePerformanceProcessesByMemory(const PerformanceProcessSnapshot& lhs,
                                         const PerformanceProcessSnapshot& rhs) {
    // A missing CPU figure stands after 0 %. NaN counts as missing: it would leave the order
    // inconsistent, which a sort must never see.
    return descendingThenName(
        lhs, rhs, [](const auto& p) { return p.memoryFootprintBytes; },
        [](const auto& p) {
            auto cpu = p.cpuUsagePercent.value_or(-1);
            return std::isnan(cpu) ? -1 : cpu;
        });
}

bool comparePerformanceProcessesByNetwork(const PerformanceProcessSnapshot& lhs,
                                          const PerformanceProcessSnapshot& rhs, bool byRate) {
    if (byRate) {
        return descendingThenName(
            lhs, rhs, [](const auto& p) { return cleanRateSum(p); },
            [](const auto& p) { return clean(p.receivedBytesPerSecond); },
            [](const auto& p) { return clean(p.sentBytesPerSecond); });
    }
    return descendingThenName(
        lhs, rhs, [](const auto& p) { return total(p.receivedBytes) + total(p.sentBytes); },
        [](const auto& p) { return total(p.receivedBytes); },
        [](const auto& p) { return total(p.sentBytes); });
}

void sortPerformanceProcessesByGPU(Processes& processes) {
    std::stable_sort(processes.begin(), processes.end(), comparePerformanceProcessesByGPU);
}

void sortPerformanceProcessesByMemory(Processes& processes) {
    std::stable_sort(processes.begin(), processes.end(), comparePerformanceProcessesByMemory);
}

void sortPerformanceProcessesByNetwork(Processes& processes, bool byRate) {
    std::stable_sort(processes.begin(), processes.end(), [byRate](const auto& a, const auto& b) {
        return comparePerformanceProcessesByNetwork(a, b, byRate);
    });
}

bool hasProcessNetworkRates(const Processes& processes) {
    return std::any_of(processes.begin(), processes.end(),
                       [](const auto& process) { return cleanRateSum(process) > 0; });
}

Processes topProcesses(const std::vector<PerformanceSnapshot>& snapshots, std::int64_t limit) {
    return firstOf(newestProcesses(snapshots), limit);
}

Processes topMemoryProcesses(const std::vector<PerformanceSnapshot>& snapshots,
                             std::int64_t limit) {
    auto processes = newestProcesses(snapshots);
    sortPerformanceProcessesByMemory(processes);
    return firstOf(std::move(processes), limit);
}

Processes topGPUProcesses(const std::vector<PerformanceSnapshot>& snapshots, std::int64_t limit) {
    auto processes = kept(newestProcesses(snapshots), [](const auto& process) {
        return process.gpuUsagePercent && std::isfinite(*process.gpuUsagePercent) &&
               *process.gpuUsagePercent > 0;
    });
    sortPerformanceProcessesByGPU(processes);
    return firstOf(std::move(processes), limit);
}

Processes topNetworkProcesses(const std::vector<PerformanceSnapshot>& snapshots,
                              std::int64_t limit) {
    const auto& all = newestProcesses(snapshots);
    bool byRate = hasProcessNetworkRates(all);
    auto processes = kept(all, [byRate](const auto& process) {
        if (byRate) {
            return cleanRateSum(process) > 0;
        }
        return total(process.receivedBytes) + total(process.sentBytes) != 0;
    });
    sortPerformanceProcessesByNetwork(processes, byRate);
    return firstOf(std::move(processes), limit);
}

} // namespace tarvello
