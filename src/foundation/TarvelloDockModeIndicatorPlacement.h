#pragma once

#include <optional>
#include <span>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace tarvello {

// The stored choice of where the keyboard-layer indicator shows in Dock Launcher Only mode.
enum class TarvelloDockModeIndicatorPlacement { dockIcon, menuBar };

std::span<const TarvelloDockModeIndicatorPlacement> allTarvelloDockModeIndicatorPlacements();
std::string_view rawValue(TarvelloDockModeIndicatorPlacement placement);
// Exact and case-sensitive.
std::optional<TarvelloDockModeIndicatorPlacement>
tarvelloDockModeIndicatorPlacementFromRawValue(std::string_view raw);

// A JSON string of the raw value. Decoding never fails: anything else reads as `dockIcon`.
nlohmann::json toJSON(TarvelloDockModeIndicatorPlacement placement);
TarvelloDockModeIndicatorPlacement
tarvelloDockModeIndicatorPlacementFromJSON(const nlohmann::json& json);

} // namespace tarvello
