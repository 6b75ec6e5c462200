#include "performance/views/PerformanceDetailTabs.h"
#include "platform/desktop/KeyNames.h"

#include "keyboard/KeyShortcuts.h"

#include <algorithm>

namespace tarvello::PerformanceDetailTabs {

namespace {

using Tab = PerformanceDetailTab;

} // namespace

std::vector<PerformanceDetailTab> availableTabs(bool isBatteryInstalled) {
    std::vector<Tab> tabs;
    for (auto tab : allPerformanceDetailTabs()) {
        if (tab != Tab::battery || isBatteryInstalled) {
            tabs.push_back(tab);
        }
    }
    return tabs;
}

std::string_view label(PerformanceDetailTab tab) {
    switch (tab) {
    case Tab::overview:
        return "Overview";
    case Tab::cpu:
        return "CPU";
    case Tab::gpu:
        return "GPU";
    case Tab::memory:
        return "Memory";
    case Tab::disk:
        return "Disk";
    case Tab::network:
        return "Network";
    case Tab::thermal:
        return "Thermal";
    case Tab::battery:
        return "Battery";
    }
    return "";
}

std::string_view symbolName(PerformanceDetailTab tab) {
    switch (tab) {
    case Tab::overview:
        return "gauge.with.dots.needle.67percent";
    case Tab::cpu:
        return "cpu.fill";
    case Tab::gpu:
        return "display";
    case Tab::memory:
        return "memorychip.fill";
    case Tab::disk:
        return "internaldrive.fill";
    case Tab::network:
        return "arrow.up.arrow.down";
    case Tab::thermal:
        return "thermometer";
    case Tab::battery:
        return "battery.100percent";
    }
    return "";
}

int keyboardNumber(PerformanceDetailTab tab) {
    return static_cast<int>(tab) + 1;
}

std::string toolTip(PerformanceDetailTab tab) {
    return platform::keyText(std::string(label(tab)) + " (⌘" + std::to_string(keyboardNumber(tab)) +
                             ", ⌘⇧[ / ])");
}

std::optional<PerformanceDetailTab>
tabForKeyEquivalent(std::uint16_t keyCode, platform::ModifierFlags flags,
                    std::optional<std::string_view> characters, PerformanceDetailTab activeTab,
                    const std::vector<PerformanceDetailTab>& available) {
    std::optional<int> current;
    if (auto it = std::find(available.begin(), available.end(), activeTab); it != available.end()) {
        current = static_cast<int>(it - available.begin());
    }
    auto index = tabIndexForKeyEquivalent(keyCode, flags, characters, current,
                                          static_cast<int>(available.size()));
    if (!index) {
        return std::nullopt;
    }
    return available[static_cast<std::size_t>(*index)];
}

} // namespace tarvello::PerformanceDetailTabs
