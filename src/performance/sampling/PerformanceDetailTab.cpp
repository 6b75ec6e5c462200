#include "performance/sampling/PerformanceDetailTab.h"

#include <array>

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

PerformanceSamplingOptions samplingOptions(PerformanceDetailTab tab) {
    switch (tab) {
    case Tab::overview:
        return {O::frequencyAndPower, O::networkInterface, O::thermal, O::gpu, O::diskDevices};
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
