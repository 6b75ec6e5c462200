#pragma once

namespace tarvello {

// Posted on the default centre, with no object, after the bar asked for the Accessibility trust
// and opened its settings; the application then watches for the permission.
inline constexpr const char* tarvelloAccessibilitySettingsDidOpen =
    "tarvelloAccessibilitySettingsDidOpen";

} // namespace tarvello
