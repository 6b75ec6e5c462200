#include "performance/sampling/PerformanceDetailTab.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace tarvello {

namespace {
using Tab = PerformanceDetailTab;
using O = PerformanceSamplingOptions;

constexpr std::array<Tab, 8> allTabs{Tab::overview, Tab::cpu,     Tab::gpu,     Tab::memory,
                                     Tab::disk,     Tab::network, Tab::thermal, Tab::battery};
} // namespace

std::span<const PerformanceDetailTab> allPerformanceDetailTabs() {
    return allTabs;
}

std::optional<PerformanceDetailTab> performanceDetailTabFromRawValue(std::int64_t raw) {
    if (raw < 0 || raw >= static_cast<std::int64_t>(allTabs.size())) {
        return std::nullopt;
    }
    return static_cast<PerformanceDetailTab>(raw);
}

std::optional<PerformanceDetailTab> performanceDetailTabNamed(std::string_view name) {
    constexpr std::array<std::string_view, 8> names{"overview", "cpu",     "gpu",     "memory",
                                                    "disk",     "network", "thermal", "battery"};
    for (std::size_t index = 0; index < names.size(); ++index) {
        if (std::equal(
                name.begin(), name.end(), names[index].begin(), names[index].end(),
                [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; })) {
            return allTabs[index];
        }
    }
    return std::nullopt;
}

PerformanceSamplingOptions samplingOptions(PerformanceDetailTab tab) {
    switch (tab) {
    case Tab::overview:
        // Swap and pressure too: the Memory History line always shows the swap.
        return {O::frequencyAndPower, O::networkInterface, O::thermal, O::gpu,
                O::diskDevices,       O::swapAndPressure};
    case Tab::cpu:
        return {O::perCoreCPU, O::processList, O::frequencyAndPower,
                O::thermal,    O::loadAverage, O::uptime};
    case Tab::gpu:
        return {O::frequencyAndPower, O::thermal, O::processGPU, O::gpu};
    case Tab::memory:
        return {O::processList, O::swapAndPressure};
    case Tab::disk:
        return {O::processList, O::volumes, O::thermal, O::diskDevices};
    case Tab::network:
        return {O::processList, O::processNetwork, O::networkInterface};
    case Tab::thermal:
        return O::thermal;
    case Tab::battery:
        return O::bluetoothBatteries;
    }
    return {};
}

} // namespace tarvello
