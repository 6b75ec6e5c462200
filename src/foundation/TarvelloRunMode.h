#pragma once

#include <optional>
#include <span>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace tarvello {

// How the program presents itself: a bar on every display, or only the Launcher from its Dock
// icon. Stored by raw value.
enum class TarvelloRunMode { bar, dockLauncher };

std::span<const TarvelloRunMode> allTarvelloRunModes();
std::string_view rawValue(TarvelloRunMode mode);
// Exact and case-sensitive.
std::optional<TarvelloRunMode> tarvelloRunModeFromRawValue(std::string_view raw);

// A JSON string of the raw value. Decoding never fails: anything else reads as `bar`.
nlohmann::json toJSON(TarvelloRunMode mode);
TarvelloRunMode tarvelloRunModeFromJSON(const nlohmann::json& json);

} // namespace tarvello
