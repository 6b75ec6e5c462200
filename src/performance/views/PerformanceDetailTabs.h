#pragma once

#include "performance/sampling/PerformanceDetailTab.h"
#include "platform/desktop/ModifierFlags.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The tab row of the performance detail: which tabs there are, how they look and which keys
// select them.
namespace tarvello::PerformanceDetailTabs {

inline constexpr double tabWidth = 44;

// Every tab in order; the battery tab only on a machine with a battery.
std::vector<PerformanceDetailTab> availableTabs(bool isBatteryInstalled);

std::string_view label(PerformanceDetailTab tab);
std::string_view symbolName(PerformanceDetailTab tab);
// The tab's place in the full order, from 1.
int keyboardNumber(PerformanceDetailTab tab);
// "CPU (⌘2, ⌘⇧[ / ])".
std::string toolTip(PerformanceDetailTab tab);

// Command and a digit picks a tab by its place; Command, Shift and a bracket steps to the
// previous or next one, wrapping. Any other modifier picks nothing.
std::optional<PerformanceDetailTab>
tabForKeyEquivalent(std::uint16_t keyCode, platform::ModifierFlags flags,
                    std::optional<std::string_view> characters, PerformanceDetailTab activeTab,
                    const std::vector<PerformanceDetailTab>& available);

} // namespace tarvello::PerformanceDetailTabs
