#include "foundation/TarvelloRunMode.h"

#include <array>

#include <nlohmann/json.hpp>

namespace tarvello {

namespace {
constexpr std::array modes{TarvelloRunMode::bar, TarvelloRunMode::dockLauncher};
} // namespace

std::span<const TarvelloRunMode> allTarvelloRunModes() {
    return modes;
}

std::string_view rawValue(TarvelloRunMode mode) {
    return mode == TarvelloRunMode::dockLauncher ? "dockLauncher" : "bar";
}

std::optional<TarvelloRunMode> tarvelloRunModeFromRawValue(std::string_view raw) {
    for (auto mode : modes) {
        if (rawValue(mode) == raw) {
            return mode;
        }
    }
    return std::nullopt;
}

nlohmann::json toJSON(TarvelloRunMode mode) {
    return std::string(rawValue(mode));
}

TarvelloRunMode tarvelloRunModeFromJSON(const nlohmann::json& json) {
    if (const auto* text = json.get_ptr<const std::string*>()) {
        return tarvelloRunModeFromRawValue(*text).value_or(TarvelloRunMode::bar);
    }
    return TarvelloRunMode::bar;
}

} // namespace tarvello
