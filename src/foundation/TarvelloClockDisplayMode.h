#pragma once

#include <optional>
#include <string_view>

namespace tarvello {

// The style of the bar's clock item.
enum class TarvelloClockDisplayMode { digital, analog };

std::string_view rawValue(TarvelloClockDisplayMode mode);
// Exact and case-sensitive.
std::optional<TarvelloClockDisplayMode> tarvelloClockDisplayModeFromRawValue(std::string_view raw);

} // namespace tarvello
