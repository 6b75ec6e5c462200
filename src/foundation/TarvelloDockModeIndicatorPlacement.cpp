#include "foundation/TarvelloDockModeIndicatorPlacement.h"

#include <array>

#include <nlohmann/json.hpp>

namespace tarvello {

namespace {
constexpr std::array placements{TarvelloDockModeIndicatorPlacement::dockIcon,
                                TarvelloDockModeIndicatorPlacement::menuBar};
} // namespace

std::span<const TarvelloDockModeIndicatorPlacement> allTarvelloDockModeIndicatorPlacements() {
    return placements;
}

std::string_view rawValue(TarvelloDockModeIndicatorPlacement placement) {
    return placement == TarvelloDockModeIndicatorPlacement::menuBar ? "menuBar" : "dockIcon";
}

std::optional<TarvelloDockModeIndicatorPlacement>
tarvelloDockModeIndicatorPlacementFromRawValue(std::string_view raw) {
    for (auto placement : placements) {
        if (rawValue(placement) == raw) {
            return placement;
        }
    }
    return std::nullopt;
}

nlohmann::json toJSON(TarvelloDockModeIndicatorPlacement placement) {
    return std::string(rawValue(placement));
}

TarvelloDockModeIndicatorPlacement
tarvelloDockModeIndicatorPlacementFromJSON(const nlohmann::json& json) {
    if (const auto* text = json.get_ptr<const std::string*>()) {
        return tarvelloDockModeIndicatorPlacementFromRawValue(*text).value_or(
            TarvelloDockModeIndicatorPlacement::dockIcon);
    }
    return TarvelloDockModeIndicatorPlacement::dockIcon;
}

} // namespace tarvello
