#include "foundation/TarvelloClockDisplayMode.h"

namespace tarvello {

std::string_view rawValue(TarvelloClockDisplayMode mode) {
    return mode == TarvelloClockDisplayMode::analog ? "analog" : "digital";
}

std::optional<TarvelloClockDisplayMode> tarvelloClockDisplayModeFromRawValue(std::string_view raw) {
    if (raw == "digital") {
        return TarvelloClockDisplayMode::digital;
    }
    if (raw == "analog") {
        return TarvelloClockDisplayMode::analog;
    }
    return std::nullopt;
}

} // namespace tarvello
